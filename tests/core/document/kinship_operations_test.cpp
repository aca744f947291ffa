/*
 * Exercises the operations that add relatives, form couples, link two persons, attach children and
 * draw half-sibling lines. An operation reads the node and edge lists plus an id counter and
 * yields either a refusal with a catalogue key or a change: new nodes, new edges, edge ids to
 * remove and the advanced counter. Tests that chain steps apply the change to their Family and
 * pass the returned counter on. Expected ids are written out in full, so the order in which an
 * operation draws numbers is part of what is checked.
 */
#include "core/document/kinship_operations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "family_builder.h"

namespace geno::doc {
namespace {

using test::Family;
using test::idsOf;

// Applies a change as the dossier view does.
void apply(Family& f, const StructureChange& change) {
  // Only edges are ever removed here; a union left empty stays until pruneOrphanUnions runs. The
  // counter is not stored in Family, so a test that continues from this state hands on
  // change.counter itself.
  std::erase_if(f.edges, [&](const Edge& e) {
    return std::find(change.removedEdgeIds.begin(), change.removedEdgeIds.end(), e.id) != change.removedEdgeIds.end();
  });
  f.nodes.insert(f.nodes.end(), change.newNodes.begin(), change.newNodes.end());
  f.edges.insert(f.edges.end(), change.newEdges.begin(), change.newEdges.end());
}

// One line of text covers the id, both ends with their handles and the structural type, as in
// "edge-7: node-5.right -> union-6.union-left mariage". Quality, direction, filiation kind and
// sibling class are not in it and need expectations of their own.
std::string shape(const Edge& e) {
  return e.id + ": " + e.source + "." + textOf(e.sourceHandle) + " -> " + e.target + "." + textOf(e.targetHandle) +
         " " + textOf(e.data.structuralType);
}

std::vector<std::string> shapes(const std::vector<Edge>& edges) {
  std::vector<std::string> out;
  for (const Edge& e : edges) out.push_back(shape(e));
  return out;
}

// gp + gm → f; f + m → c (the patient); u0 has a child and no partner; dc's
// origin names a node that does not exist; x and lone stand alone.
Family referenceFamily() {
  // The numbers are x coordinates, and the link tests depend on them: Camille at 60 lies left of
  // Xavier at 400, and Jean at 0 left of Marie at 130. oc and dc stay at the default 0.
  Family f;
  f.person("gp", "Henri", 0).person("gm", "Renée", 130).person("f", "Jean", 0).person("m", "Marie", 130);
  f.person("c", "Camille", 60).person("x", "Xavier", 400).person("lone", "Lou", 600).person("oc").person("dc");
  f.patient("c");
  f.couple("ug", {"gp", "gm"}).child("ug", "f").couple("u", {"f", "m"}).child("u", "c");
  f.couple("u0", {}).child("u0", "oc");
  // Written by hand because child() would give "ghost" the handle "bottom", as the id does not
  // start with u. Here the edge claims to come from a union that no node backs.
  f.edges.push_back(makeFiliationEdge("f-ghost-dc", "ghost", "union-children", "dc"));
  return f;
}

TEST(KinshipOperations, EveryRefusalCarriesItsCatalogueKey) {
  Family f = referenceFamily();
  // These two lines exist to be collided with: c and x already have the quality "proche", and c
  // and lone already have a structural sibling line.
  f.link("l-proche", "c", "x", "normal", "proche").link("l-germain", "c", "lone", "germain");
  // child() ties sk straight to sp without a union, so the cycle check has to follow direct
  // filiation as well as filiation through unions.
  f.person("sp").person("sk").child("sp", "sk");  // a single parent
  const IdCounter counter{50};
  using Run = std::function<std::optional<Refusal>()>;
  // Each helper returns a deferred call, so the table can hold four different operations behind
  // one signature. An accepted operation becomes nullopt, which the loop below reports as a
  // failure.
  auto add = [&](std::string_view kind, std::string_view person, RelativeFields fields = {}) -> Run {
    // The call runs after the helper has returned, so its arguments are copied in; the string
    // views point at literals and stay valid. f is taken by reference and must outlive the table.
    return [=, &f] {
      auto r = addRelative(kind, person, fields, f.nodes, f.edges, counter);
      return r ? std::nullopt : std::optional(r.refusal());
    };
  };
  auto link = [&](std::string_view a, std::string_view b, std::string_view quality,
                  std::string_view structuralType) -> Run {
    return [=, &f] {
      auto r = linkPersons(a, b, quality, f.nodes, f.edges, counter, structuralType);
      return r ? std::nullopt : std::optional(r.refusal());
    };
  };
  auto couple = [&](std::string_view a, std::string_view b) -> Run {
    return [=, &f] {
      auto r = makeCouple(a, b, f.nodes, f.edges, counter);
      return r ? std::nullopt : std::optional(r.refusal());
    };
  };
  auto attach = [&](std::string_view p, std::string_view c, std::optional<std::string> u = {}) -> Run {
    return [=, &f] {
      auto r = attachChild(p, c, u, f.nodes, f.edges, counter);
      return r ? std::nullopt : std::optional(r.refusal());
    };
  };

  // The refusals rest on the reference family. A mother for c is refused because u already holds f
  // and m. Making gp a child of c would close a loop, since gp leads through ug to f and through u
  // to c. c and m cannot be twins because m is one generation up. x is refused as the shared
  // parent of c because u does not list x as a partner.
  const struct {
    const char* name;
    Run run;
    const char* key;
    i18n::Params params;
  } cases[] = {
      {"unknown kind", add("oncle", "c"), "relation.err.typeInconnu", {{"type", "oncle"}}},
      {"missing person", add("pere", "nobody"), "relation.err.personneIntrouvableId", {{"id", "nobody"}}},
      {"a union is no person", add("pere", "u"), "relation.err.personneIntrouvableId", {{"id", "u"}}},
      {"third parent", add("mere", "c"), "relation.err.dejaDeuxParents", {}},
      {"parent, dangling origin", add("pere", "dc"), "relation.err.sourceFiliation", {}},
      {"sibling, dangling origin", add("frere", "dc"), "relation.err.sourceFiliation", {}},
      {"half-sibling, no origin", add("demi-frere", "lone"), "relation.err.aucunParent", {}},
      {"half-sibling, dangling origin", add("demi-soeur", "dc"), "relation.err.sourceFiliation", {}},
      {"half-sibling, union without partner", add("demi-soeur", "oc"), "relation.err.aucunParent", {}},
      {"half-sibling, stranger as shared parent",
       add("demi-frere", "c", {.sharedParentId = "x"}),
       "relation.err.parentPartage",
       {}},
      {"child, no such union", add("enfant", "f", {.unionId = "ghost"}), "relation.err.unionIntrouvable", {}},
      {"child, a person as union", add("enfant", "f", {.unionId = "m"}), "relation.err.unionIntrouvable", {}},
      {"child, someone else's union", add("enfant", "x", {.unionId = "u"}), "relation.err.unionEtrangere", {}},
      {"link to oneself", link("c", "c", "proche", "normal"), "lien.garde.memePersonne", {}},
      {"twins who are a couple", link("f", "m", "normale", "jumeaux"), "lien.garde.dejaCouple", {}},
      {"same quality again", link("x", "c", "proche", "normal"), "lien.garde.dejaQualite", {}},
      {"second sibling line", link("lone", "c", "normale", "jumeaux-mono"), "lien.garde.dejaStructurel", {}},
      {"link a missing person", link("c", "ghost", "proche", "normal"), "relation.err.personneIntrouvable", {}},
      {"twins across generations", link("c", "m", "normale", "jumeaux"), "relation.err.jumeauxGeneration", {}},
      {"couple with oneself", couple("x", "x"), "lien.garde.coupleAvecSoi", {}},
      {"couple twice", couple("m", "f"), "lien.garde.dejaEnCouple", {}},
      {"couple with a missing person", couple("x", "ghost"), "relation.err.personneIntrouvable", {}},
      {"own child", attach("c", "c"), "lien.garde.sonPropreEnfant", {}},
      {"already the child", attach("m", "c"), "lien.garde.dejaSonEnfant", {}},
      {"partners", attach("f", "m"), "lien.garde.coupleFiliation", {}},
      {"child of own grandchild", attach("c", "gp"), "lien.garde.cycle", {}},
      {"child of own child, single parent", attach("sk", "sp"), "lien.garde.cycle", {}},
      {"attach a missing person", attach("x", "ghost"), "relation.err.personneIntrouvable", {}},
      {"attach under a stranger's union", attach("x", "lone", "u"), "relation.err.unionEtrangere", {}},
  };
  // No change is applied between cases, so every run sees the same family and the order of the
  // table does not matter.
  for (const auto& c : cases) {
    const std::optional<Refusal> refusal = c.run();
    ASSERT_TRUE(refusal) << c.name;
    EXPECT_EQ(refusal->key, c.key) << c.name;
    // The size is compared too, so a refusal carrying a parameter the table does not list fails as
    // well.
    EXPECT_EQ(refusal->params.size(), c.params.size()) << c.name;
    for (const auto& [name, value] : c.params) EXPECT_EQ(refusal->params.at(name).text(), value.text()) << c.name;
  }

  // The guards ask the same rules before the user commits.
  EXPECT_EQ(relativeGuard("pere", "c", f.nodes, f.edges).blocked->key, "lien.garde.deuxParents");
  // lone has no origin at all, while oc descends from a union without partners; both get the same
  // answer, because neither has a parent to share.
  EXPECT_EQ(relativeGuard("demi-soeur", "lone", f.nodes, f.edges).blocked->key, "lien.garde.parentDabord");
  EXPECT_EQ(relativeGuard("demi-soeur", "oc", f.nodes, f.edges).blocked->key, "lien.garde.parentDabord");
  // A sibling needs no existing parent, because addRelative creates a placeholder one; a
  // half-sibling does need one.
  EXPECT_FALSE(relativeGuard("frere", "lone", f.nodes, f.edges).blocked);
  // x and c are already joined by "proche"; a different quality between them is still allowed.
  EXPECT_FALSE(transversalLinkGuard("x", "c", f.edges, "normal", "distante"));
  EXPECT_FALSE(transversalLinkGuard("f", "m", f.edges, "normal", "conflictuelle"));  // partners may be linked
  EXPECT_FALSE(coupleGuard("c", "m", f.edges));                                      // consanguinity is no obstacle
  EXPECT_EQ(Refusal({"relation.err.typeInconnu", {{"type", "oncle"}}}).text(), "Type de relation inconnu : oncle");
}

TEST(KinshipOperations, IdsAreDrawnInCreationOrder) {
  Family f;
  f.person("p", "Paul");

  // A father, then a mother who joins the same union on its right.
  auto father = addRelative("pere", "p", {.firstName = "Jean"}, f.nodes, f.edges, IdCounter{5});
  ASSERT_TRUE(father);
  EXPECT_EQ(idsOf(father->newNodes), (std::vector<std::string>{"union-6", "node-5"}));
  EXPECT_EQ(shapes(father->newEdges), (std::vector<std::string>{"edge-7: node-5.right -> union-6.union-left mariage",
                                                                "edge-8: union-6.union-children -> p.top filiation"}));
  EXPECT_EQ(father->counter.value, 9);
  EXPECT_EQ(father->newPersonId, "node-5");
  EXPECT_EQ(identityOf(father->newNodes[1]).gender, "homme");
  apply(f, father.value());
  // union-6 still has its right side free, so the mother takes node-9 and one couple edge,
  // edge-10. No filiation edge is added, because the one from union-6 to p already stands for both
  // parents.
  auto mother = addRelative("mere", "p", {.gender = "homme"}, f.nodes, f.edges, father->counter);
  ASSERT_TRUE(mother);
  EXPECT_EQ(idsOf(mother->newNodes), (std::vector<std::string>{"node-9"}));
  EXPECT_EQ(shapes(mother->newEdges),
            (std::vector<std::string>{"edge-10: node-9.left -> union-6.union-right mariage"}));
  EXPECT_EQ(identityOf(mother->newNodes[0]).gender, "femme");  // the kind says it
  EXPECT_EQ(mother->counter.value, 11);

  // A brother of someone without parents: an unnamed placeholder parent.
  Family g;
  g.person("p");
  // Luc takes node-2, the placeholder parent node-3, their union union-4, and the edges 5 to 7.
  // The placeholder gets the family name Roy but no first name or gender, and p is attached to the
  // new union along with Luc.
  auto brother = addRelative("frere", "p", {.firstName = "Luc", .lastName = "Roy"}, g.nodes, g.edges, IdCounter{2});
  ASSERT_TRUE(brother);
  EXPECT_EQ(idsOf(brother->newNodes), (std::vector<std::string>{"node-3", "union-4", "node-2"}));
  EXPECT_EQ(identityOf(brother->newNodes[0]).firstName, "");
  EXPECT_EQ(identityOf(brother->newNodes[0]).lastName, "Roy");
  EXPECT_EQ(identityOf(brother->newNodes[0]).gender, "");
  EXPECT_EQ(shapes(brother->newEdges),
            (std::vector<std::string>{"edge-5: node-3.right -> union-4.union-left mariage",
                                      "edge-6: union-4.union-children -> p.top filiation",
                                      "edge-7: union-4.union-children -> node-2.top filiation"}));

  // A second parent for a child of a single adoptive parent: the adoption stays.
  Family h;
  // k hangs directly from s, with no union a second parent could join. The mother takes node-3, a
  // new union-4 joins her to s, and k moves under it, so the direct edge f-s-k is listed for
  // removal.
  h.person("s").person("k");
  h.child("s", "k");
  // The kind sits on the edge about to be replaced, so it has to be copied to the new filiation
  // edge or the adoption would be lost.
  h.edges.back().data.filiationKind = "adoption";
  auto second = addRelative("mere", "k", {}, h.nodes, h.edges, IdCounter{3});
  ASSERT_TRUE(second);
  EXPECT_EQ(shapes(second->newEdges), (std::vector<std::string>{"edge-5: s.right -> union-4.union-left mariage",
                                                                "edge-6: node-3.left -> union-4.union-right mariage",
                                                                "edge-7: union-4.union-children -> k.top filiation"}));
  EXPECT_EQ(second->newEdges[2].data.filiationKind, "adoption");
  EXPECT_EQ(second->removedEdgeIds, (std::vector<std::string>{"f-s-k"}));

  // A couple, then a child of a person with two unions and a partner outside the genogram.
  Family k = referenceFamily();
  // No person is created, so the union draws the first number: union-20, then edges 21 and 22,
  // which leaves 23 for the next step.
  auto couple = makeCouple("f", "x", k.nodes, k.edges, IdCounter{20});
  ASSERT_TRUE(couple);
  EXPECT_EQ(idsOf(couple->newNodes), (std::vector<std::string>{"union-20"}));
  EXPECT_EQ(shapes(couple->newEdges), (std::vector<std::string>{"edge-21: f.right -> union-20.union-left mariage",
                                                                "edge-22: x.left -> union-20.union-right mariage"}));
  // Once applied, f belongs to both u and union-20, which the child and attach steps below rely
  // on.
  apply(k, couple.value());
  // "nouvelle-union" is a reserved choice and not a node id: it asks for a new union instead of u
  // or union-20. The child is node-23 and the union union-24, with f as its only partner, since
  // the other parent gets no node.
  auto child = addRelative("enfant", "f", {.unionId = "nouvelle-union"}, k.nodes, k.edges, couple->counter);
  ASSERT_TRUE(child);
  EXPECT_EQ(idsOf(child->newNodes), (std::vector<std::string>{"union-24", "node-23"}));
  EXPECT_EQ(shapes(child->newEdges),
            (std::vector<std::string>{"edge-25: f.right -> union-24.union-left mariage",
                                      "edge-26: union-24.union-children -> node-23.top filiation"}));

  // A half-sister on her mother's side.
  auto half = addRelative("demi-soeur", "c", {.sharedParentId = "m"}, k.nodes, k.edges, IdCounter{30});
  ASSERT_TRUE(half);
  EXPECT_EQ(shapes(half->newEdges),
            (std::vector<std::string>{"edge-32: m.right -> union-31.union-left mariage",
                                      "edge-33: union-31.union-children -> node-30.top filiation"}));

  // Attaching to a parent with two unions and no choice: a union of its own.
  auto attached = attachChild("f", "lone", std::nullopt, k.nodes, k.edges, IdCounter{40});
  ASSERT_TRUE(attached);
  EXPECT_EQ(shapes(attached->newEdges),
            (std::vector<std::string>{"edge-41: f.right -> union-40.union-left mariage",
                                      "edge-42: union-40.union-children -> lone.top filiation"}));
  // lone already existed, so there is no new person to report.
  EXPECT_FALSE(attached->newPersonId);
}

TEST(KinshipOperations, TheQuestionsBeforeAdding) {
  // Prompts and labels are compared as French text, so the language is set first.
  i18n::setLanguage(i18n::kFrench);
  Family f = referenceFamily();
  // Gives f a second union, one without another partner, so there is a real choice and one option
  // that cannot be labelled with a partner's name.
  f.couple("u2", {"f"});
  const RelativeGuard side = relativeGuard("demi-soeur", "c", f.nodes, f.edges);
  ASSERT_TRUE(side.question);
  EXPECT_EQ(side.question->field, "sharedParentId");
  EXPECT_EQ(side.question->prompt, "Du côté de qui ?");
  // The options are the two partners of u, the union c comes from, in partner order: f, then m.
  ASSERT_EQ(side.question->options.size(), 2u);
  EXPECT_EQ(side.question->options[1].id, "m");
  EXPECT_EQ(side.question->options[1].label, "Marie");

  const RelativeGuard with = relativeGuard("enfant", "f", f.nodes, f.edges);
  ASSERT_TRUE(with.question);
  EXPECT_EQ(with.question->prompt, "Avec qui ?");
  std::vector<std::string> labels;
  // Id and label are joined so that one comparison covers both, along with the order: existing
  // unions first, the reserved new one last.
  for (const ChoiceOption& o : with.question->options) labels.push_back(o.id + " " + o.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"u Avec Marie", "u2 Union",
                                              "nouvelle-union Avec un·e autre partenaire (hors génogramme)"}));
  // x has no union, so there is nothing to choose between and no question is asked.
  EXPECT_FALSE(relativeGuard("enfant", "x", f.nodes, f.edges).question);
}

TEST(KinshipOperations, LinesBetweenTwoPersons) {
  Family f = referenceFamily();
  // direction refers to a and b as passed in, storedDirection to the source and target of the
  // resulting edge. When the ends are swapped, aToB and bToA swap too; "mutuelle" and the empty
  // direction stay as they are.
  struct Case {
    const char* a;
    const char* b;
    const char* quality;
    const char* structural;
    const char* direction;
    const char* shape;
    const char* storedDirection;
  };
  // In the first case x acts on c, but c lies further left and becomes the source. x is then the
  // target, so "aToB" is stored as "bToA" and the same person still acts.
  const Case cases[] = {
      // Same generation: from the one further left, a being further right here.
      {"x", "c", "violence-physique", "normal", "aToB", "edge-9: c.right -> x.left normal", "bToA"},
      {"c", "x", "negligence", "normal", "mutuelle", "edge-9: c.right -> x.left normal", "mutuelle"},
      // Partners of one generation meet top to top.
      {"m", "f", "conflictuelle", "normal", "", "edge-9: f.top -> m.top normal", ""},
      // Across generations: from the earlier one downward.
      {"c", "gm", "violence-sexuelle", "normal", "bToA", "edge-9: gm.bottom -> c.top normal", "aToB"},
      // A tie on x: a is the source.
      {"gp", "f", "proche", "normal", "", "edge-9: gp.bottom -> f.top normal", ""},
  };
  for (const Case& c : cases) {
    // Every case starts at counter 9 and draws one number, for the edge. The result is not
    // applied, so earlier cases leave no line that could block later ones.
    auto r = linkPersons(c.a, c.b, c.quality, f.nodes, f.edges, IdCounter{9}, c.structural, c.direction);
    ASSERT_TRUE(r) << c.shape;
    EXPECT_EQ(shape(r->newEdges[0]), c.shape);
    EXPECT_EQ(r->newEdges[0].data.emotionalType, c.quality);
    EXPECT_EQ(r->newEdges[0].data.direction, c.storedDirection) << c.shape;
    EXPECT_EQ(r->counter.value, 10);
  }

  // Twins: top to top from the one further left, always "normale".
  f.person("t", "Théo", -100);
  // Making t a child of u puts it in the same generation as c, which a twin line requires; c and m
  // are refused in the refusal table.
  f.child("u", "t");
  // c is passed first, but t lies at -100 and c at 60, so t is the source. The quality
  // "fusionnelle" is accepted without a refusal and then replaced.
  auto twins = linkPersons("c", "t", "fusionnelle", f.nodes, f.edges, IdCounter{9}, "jumeaux-mono");
  ASSERT_TRUE(twins);
  EXPECT_EQ(shape(twins->newEdges[0]), "edge-9: t.top -> c.top jumeaux-mono");
  EXPECT_EQ(twins->newEdges[0].data.emotionalType, "normale");

  // Two qualities between the same persons are both allowed.
  auto first = linkPersons("c", "x", "proche", f.nodes, f.edges, IdCounter{9});
  ASSERT_TRUE(first);
  apply(f, first.value());
  EXPECT_TRUE(linkPersons("x", "c", "conflictuelle", f.nodes, f.edges, first->counter));
  // The persons are named in the opposite order to the stored line, so the duplicate has to be
  // recognised in both directions.
  EXPECT_FALSE(linkPersons("x", "c", "proche", f.nodes, f.edges, first->counter));
}

TEST(KinshipOperations, AttachingDetachesAndLeavesAnEmptyUnionToPrune) {
  Family f = referenceFamily();
  // k starts as the only child of uk, whose only partner is lone; taking k away leaves uk with
  // nothing that keeps a union alive.
  f.person("k", "Kim").couple("uk", {"lone"}).child("uk", "k");
  // k already has an origin, so attaching is a move: the old filiation edge is listed for removal,
  // and since x has no union, union-60 is created.
  auto r = attachChild("x", "k", std::nullopt, f.nodes, f.edges, IdCounter{60});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->removedEdgeIds, (std::vector<std::string>{"f-uk-k"}));
  apply(f, r.value());
  // attachChild reports just the filiation edge as removed. uk and its couple edge go only in this
  // separate pass, after the change has been applied.
  const PrunedLists pruned = pruneOrphanUnions(f.nodes, f.edges);
  EXPECT_EQ(pruned.removedNodeIds, (std::vector<std::string>{"uk"}));
  EXPECT_EQ(pruned.removedEdgeIds, (std::vector<std::string>{"c-uk-lone"}));
  EXPECT_EQ(originEdge(pruned.edges, "k")->source, "union-60");
}

TEST(HalfSiblingConnectors, JoinEachParentsChildrenOfSeveralUnions) {
  // p has k1 and k3 with a, k2 with b.
  auto family = [](double k2x, double k3x) {
    Family f;
    f.person("p").person("a").person("b");
    f.person("k1", "", 0).person("k2", "", k2x).person("k3", "", k3x);
    f.couple("u1", {"p", "a"}).child("u1", "k1").child("u1", "k3").couple("u2", {"p", "b"}).child("u2", "k2");
    return f;
  };

  // From left to right the children are k1, k3 and k2, so the line spans from k1 to k2. Only p has
  // children in two unions; a and b have one union each and get no line.
  Family f = family(200, 100);
  const HalfSiblingConnectors first = halfSiblingConnectors(f.nodes, f.edges, IdCounter{10});
  ASSERT_EQ(first.newEdges.size(), 1u);
  EXPECT_EQ(shape(first.newEdges[0]), "edge-10: k1.right -> k2.left germain");
  // The class holds the id of the shared parent, which ties the line to that parent.
  EXPECT_EQ(first.newEdges[0].data.siblingClass, "p");
  EXPECT_EQ(first.newEdges[0].data.emotionalType, "normale");
  EXPECT_EQ(first.counter.value, 11);
  f.edges.insert(f.edges.end(), first.newEdges.begin(), first.newEdges.end());
  // Running again with the line in place must add nothing, otherwise each pass would add another
  // copy.
  EXPECT_TRUE(halfSiblingConnectors(f.nodes, f.edges, first.counter).newEdges.empty());

  // The leftmost and rightmost children come from one union: still drawn once.
  Family g = family(100, 200);
  const HalfSiblingConnectors once = halfSiblingConnectors(g.nodes, g.edges, IdCounter{10});
  ASSERT_EQ(once.newEdges.size(), 1u);
  EXPECT_EQ(shape(once.newEdges[0]), "edge-10: k1.right -> k3.left germain");
  g.edges.insert(g.edges.end(), once.newEdges.begin(), once.newEdges.end());
  // The existing line joins two full siblings here, so it must be recognised as the connector of p
  // even though its ends are not half-siblings.
  EXPECT_TRUE(halfSiblingConnectors(g.nodes, g.edges, once.counter).newEdges.empty());

  // An old plain sibling line is replaced; one that carries data is kept and says why.
  Family plain = family(200, 100);
  // The old line runs from k2 to k1, against the direction of the new one, and is still matched.
  // Its id is returned in retirees together with the replacement edge.
  plain.link("old", "k2", "k1", "germain");
  const HalfSiblingConnectors replaced = halfSiblingConnectors(plain.nodes, plain.edges, IdCounter{10});
  EXPECT_EQ(replaced.retirees, (std::vector<std::string>{"old"}));
  EXPECT_EQ(replaced.newEdges.size(), 1u);

  Family noted = family(200, 100);
  noted.link("old", "k2", "k1", "germain");
  noted.edges.back().data.clinicalNotes = "se voient peu";
  // An empty string is enough to count as data: dateDebut appears in the motif beside the notes,
  // although it holds no text.
  noted.edges.back().data.dateDebut = "";
  const HalfSiblingConnectors kept = halfSiblingConnectors(noted.nodes, noted.edges, IdCounter{10});
  EXPECT_TRUE(kept.newEdges.empty());
  EXPECT_TRUE(kept.retirees.empty());
  ASSERT_EQ(kept.conservees.size(), 1u);
  EXPECT_EQ(kept.conservees[0].id, "old");
  EXPECT_EQ(kept.conservees[0].motif, "clinicalNotes, dateDebut (champ inconnu)");

  // Any other line between the half-siblings leaves the parent alone.
  Family linked = family(200, 100);
  // This is a relation with structural type "normal" and not a sibling line, so it is not retired,
  // yet it still keeps the connector from being drawn.
  linked.link("affect", "k1", "k2", "normal", "proche");
  const HalfSiblingConnectors skipped = halfSiblingConnectors(linked.nodes, linked.edges, IdCounter{10});
  EXPECT_TRUE(skipped.newEdges.empty());
  EXPECT_TRUE(skipped.retirees.empty());
}

}  // namespace
}  // namespace geno::doc
