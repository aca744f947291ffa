/*
 * Computes family-structure changes over plain node and edge lists, where a couple is a union node
 * joined to its partners by couple edges and a child hangs by a filiation edge from a union or
 * directly from a single parent. An operation validates first, then draws ids through one Ids
 * object, fills a StructureChange and hands back the advanced counter for the caller to store.
 * Link, couple and attach operations begin by calling their own guard, while addRelative repeats
 * its checks itself because it needs the origin and partners they look up. Lines between two
 * persons pass through placeLine, so their source and target follow layout position and generation
 * rather than argument order. The half-sibling pass at the end reads the whole document and
 * proposes connectors, replaced lines and kept lines together.
 */
#include "core/document/kinship_operations.h"

#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "core/document/model_json.h"
#include "core/layout/generations.h"

namespace geno::doc {
namespace {

bool contains(const std::vector<std::string>& list, std::string_view id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

// Gives null both for an unknown id and for an id that belongs to a union, so callers can refuse
// the two cases with one test.
const Node* findPerson(const std::vector<Node>& nodes, std::string_view id) {
  const Node* node = findNode(nodes, id);
  return node && isPerson(*node) ? node : nullptr;
}

bool isUnionNode(const std::vector<Node>& nodes, std::string_view id) {
  const Node* node = findNode(nodes, id);
  return node && isUnion(*node);
}

// Draws ids for one operation, in the order it creates records.
class Ids {
 public:
  // Keeps references to the two lists, so they must outlive this object, but works on its own copy
  // of the counter. Records created during the operation are not in these lists, so ids already
  // drawn are told apart only by the counter, which is why one operation must use a single Ids
  // throughout.
  Ids(const std::vector<Node>& nodes, const std::vector<Edge>& edges, IdCounter counter)
      : nodes_(nodes), edges_(edges), counter_(counter) {}
  std::string person() { return takeUnusedId(counter_, kPersonIdPrefix, nodes_, edges_); }
  std::string unionNode() { return takeUnusedId(counter_, kUnionIdPrefix, nodes_, edges_); }
  std::string edge() { return takeUnusedId(counter_, kEdgeIdPrefix, nodes_, edges_); }
  IdCounter counter() const { return counter_; }

 private:
  const std::vector<Node>& nodes_;
  const std::vector<Edge>& edges_;
  IdCounter counter_;
};

// Starts from the defaults of the structural type and then overwrites the quality, so the edge has
// an explicit emotionalType whatever the defaults hold. Direction and siblingClass are left to the
// callers, who set them afterwards.
Edge personLink(std::string id, const std::string& source, std::string_view sourceHandle, const std::string& target,
                std::string_view targetHandle, std::string_view structuralType, std::string_view quality) {
  Edge edge;
  edge.id = std::move(id);
  edge.source = source;
  edge.sourceHandle = std::string(sourceHandle);
  edge.target = target;
  edge.targetHandle = std::string(targetHandle);
  edge.type = kEdgeType;
  edge.data = defaultEdgeData(structuralType);
  edge.data.emotionalType = std::string(quality);
  return edge;
}

// The first patient in list order wins. The view points into the node list, so it must not be kept
// after that list changes.
std::optional<std::string_view> patientId(const std::vector<Node>& nodes) {
  for (const Node& node : nodes) {
    if (isPatient(node)) return node.id;
  }
  return std::nullopt;
}

// A person absent from the computed generations counts as generation 0, so two absent persons are
// treated as being of the same generation.
int generationOf(const layout::Generations& generations, const std::string& id) {
  const auto it = generations.find(id);
  return it == generations.end() ? 0 : it->second;
}

// Source, target and attachments of a line between two persons: from the one
// further left (a on a tie) when they share a generation, else from the
// earlier generation downward. Partners of one generation meet top to top.
struct Placement {
  const Node* source;
  std::string_view sourceHandle;
  const Node* target;
  std::string_view targetHandle;
};

// With a at x=100 and b at x=40 in one generation, b becomes the source and the line runs from its
// right side to a's left. If a is in generation 1 and b in generation 2, the line runs from a's
// bottom to b's top and x plays no part. The couple flag matters only within one generation.
Placement placeLine(const Node& a, const Node& b, int generationA, int generationB, bool couple) {
  const bool aFirst = a.position.x <= b.position.x;
  const Node* left = aFirst ? &a : &b;
  const Node* right = aFirst ? &b : &a;
  if (generationA == generationB) {
    if (couple) return {left, handle::kTop, right, handle::kTop};
    return {left, handle::kRight, right, handle::kLeft};
  }
  const bool aEarlier = generationA < generationB;
  return {aEarlier ? &a : &b, handle::kBottom, aEarlier ? &b : &a, handle::kTop};
}

// Used when the stored edge runs opposite to the caller's a and b. A value other than the two
// one-way directions has no side to exchange and passes through unchanged.
std::string_view swappedDirection(std::string_view direction) {
  if (direction == direction::kAToB) return direction::kBToA;
  if (direction == direction::kBToA) return direction::kAToB;
  return direction;
}

}  // namespace

std::string relativeKindKey(std::string_view kind) { return "lien.type." + std::string(kind); }

// An empty result means the kind says nothing about gender, and addRelative then takes the gender
// from the fields. A non-empty result overrides whatever the fields hold.
std::string_view imposedGender(std::string_view kind) {
  if (kind == relative::kPere || kind == relative::kFrere || kind == relative::kDemiFrere) return gender::kHomme;
  if (kind == relative::kMere || kind == relative::kSoeur || kind == relative::kDemiSoeur) return gender::kFemme;
  return {};
}

// A source that is not a union is returned as it stands, even when no node has that id. Callers
// that need an existing parent must look it up themselves, as halfSiblingConnectors does
// beforehand.
std::vector<std::string> personParents(const std::vector<Node>& nodes, const std::vector<Edge>& edges,
                                       std::string_view personId) {
  const Edge* origin = originEdge(edges, personId);
  if (!origin) return {};
  if (isUnionNode(nodes, origin->source)) return unionPartners(edges, origin->source);
  return {origin->source};
}

std::vector<std::string> personDescendants(const std::vector<Edge>& edges, std::string_view personId) {
  // Filiation leaves a person through its unions, or straight from the person
  // when it is a single parent: both count, or a cycle could slip through.
  std::unordered_map<std::string_view, std::vector<std::string_view>> unionsOf;
  // Keys and values are views into the edges' own strings, which stay put for the whole call. One
  // map serves both union and single-parent sources, since a filiation edge only records its
  // source id.
  std::unordered_map<std::string_view, std::vector<std::string_view>> childrenOf;
  for (const Edge& edge : edges) {
    if (isCoupleEdge(edge)) unionsOf[edge.source].push_back(edge.target);
    if (isFiliationEdge(edge)) childrenOf[edge.source].push_back(edge.target);
  }
  std::vector<std::string> found;
  // Seeding with the person keeps them out of their own result and, with the insert test below,
  // makes the walk end even if the data already holds a cycle.
  std::unordered_set<std::string_view> seen{personId};
  std::deque<std::string_view> queue{personId};
  // Collects the children hanging from one source, be it a person or a union. A child reachable
  // through two sources is reported and queued once.
  auto reach = [&](std::string_view source) {
    const auto it = childrenOf.find(source);
    if (it == childrenOf.end()) return;
    for (std::string_view child : it->second) {
      if (!seen.insert(child).second) continue;
      found.emplace_back(child);
      queue.push_back(child);
    }
  };
  while (!queue.empty()) {
    const std::string_view person = queue.front();
    queue.pop_front();
    // Breadth first: if P has a child A through union U and A has a child B directly, the result
    // is A, then B. Unions are passed through and never listed themselves.
    reach(person);
    if (const auto it = unionsOf.find(person); it != unionsOf.end()) {
      for (std::string_view u : it->second) reach(u);
    }
  }
  return found;
}

// ---------------------------------------------------------------------------
// Add a relative

RelativeGuard relativeGuard(std::string_view kind, std::string_view personId, const std::vector<Node>& nodes,
                            const std::vector<Edge>& edges) {
  RelativeGuard guard;
  const Edge* origin = originEdge(edges, personId);
  const bool fromUnion = origin && isUnionNode(nodes, origin->source);
  const std::vector<std::string> partners =
      fromUnion ? unionPartners(edges, origin->source) : std::vector<std::string>{};

  if (kind == relative::kPere || kind == relative::kMere) {
    // A union with one partner still has room for a second, and a person without an origin or with
    // a single parent can also gain one, so only two known partners block.
    if (fromUnion && partners.size() >= 2) guard.blocked = Refusal{"lien.garde.deuxParents"};
  } else if (kind == relative::kDemiFrere || kind == relative::kDemiSoeur) {
    const bool singleParent = origin && findPerson(nodes, origin->source);
    // A half-sibling needs a known parent to share: either a union with at least one partner or a
    // single parent who exists as a person.
    if (!fromUnion && !singleParent) {
      guard.blocked = Refusal{"lien.garde.parentDabord"};
    } else if (fromUnion && partners.empty()) {
      // Which parent is shared needs asking only when there are two. With a single partner or a
      // single parent, addRelative picks that one unasked.
      guard.blocked = Refusal{"lien.garde.parentDabord"};
    } else if (fromUnion && partners.size() >= 2) {
      RelativeQuestion question{"sharedParentId", i18n::translate("lien.choix.duCote"), {}};
      for (const std::string& partner : partners) {
        const Node* node = findNode(nodes, partner);
        question.options.push_back({partner, node ? personDisplayName(*node) : i18n::translate("notation.sansNom")});
      }
      guard.question = std::move(question);
    }
  } else if (kind == relative::kEnfant) {
    const std::vector<std::string> unions = personUnions(edges, personId);
    // Even one existing union raises the question, because the new-partner choice is appended to
    // the list. A person with unions U1 and U2 gets three options; a person with none gets no
    // question, and addRelative opens a union.
    if (!unions.empty()) {
      RelativeQuestion question{"unionId", i18n::translate("lien.choix.avecQui"), {}};
      for (const std::string& unionId : unions) {
        // This general label stays when the union has no partner other than the person; otherwise
        // the first other partner names the option.
        std::string label = i18n::translate("lien.choix.union");
        for (const std::string& partner : unionPartners(edges, unionId)) {
          if (partner == personId) continue;
          const Node* node = findNode(nodes, partner);
          label = i18n::translate("lien.choix.avec",
                                  {{"nom", node ? personDisplayName(*node) : i18n::translate("notation.sansNom")}});
          break;
        }
        question.options.push_back({unionId, std::move(label)});
      }
      question.options.push_back({std::string(kNewUnionChoice), i18n::translate("lien.choix.autrePartenaire")});
      guard.question = std::move(question);
    }
  }
  return guard;
}

Outcome<StructureChange> addRelative(std::string_view kind, std::string_view personId, const RelativeFields& fields,
                                     const std::vector<Node>& nodes, const std::vector<Edge>& edges,
                                     IdCounter counter) {
  // Validation, in order; nothing is drawn from the counter before it passes.
  if (!isOneOf(kind, kRelativeKinds)) return Refusal{"relation.err.typeInconnu", {{"type", std::string(kind)}}};
  if (!findPerson(nodes, personId))
    return Refusal{"relation.err.personneIntrouvableId", {{"id", std::string(personId)}}};
  const Edge* origin = originEdge(edges, personId);
  // The origin edge can name a node that is not in the list. This pointer is then null, and the
  // parent, sibling and half-sibling branches refuse instead of building on a missing source.
  const Node* originSource = origin ? findNode(nodes, origin->source) : nullptr;
  const bool fromUnion = originSource && isUnion(*originSource);
  const std::vector<std::string> partners =
      fromUnion ? unionPartners(edges, origin->source) : std::vector<std::string>{};
  const bool parentKind = kind == relative::kPere || kind == relative::kMere;
  const bool siblingKind = kind == relative::kFrere || kind == relative::kSoeur;
  const bool halfKind = kind == relative::kDemiFrere || kind == relative::kDemiSoeur;
  // The new-union choice travels in the same field as real union ids, so it has to be recognised
  // before the field is used for a lookup.
  const bool newUnionChosen = fields.unionId && *fields.unionId == kNewUnionChoice;

  std::string sharedParent;
  // A person without an origin passes here, since a first parent or a sibling can be added by
  // creating the union. Half-siblings are stricter and require an origin.
  if (parentKind && origin) {
    if (!originSource) return Refusal{"relation.err.sourceFiliation"};
    if (fromUnion && partners.size() >= 2) return Refusal{"relation.err.dejaDeuxParents"};
  }
  if (siblingKind && origin && !originSource) {
    // The sibling would hang from a node that does not exist.
    return Refusal{"relation.err.sourceFiliation"};
  }
  if (halfKind) {
    if (!origin) return Refusal{"relation.err.aucunParent"};
    if (!originSource) return Refusal{"relation.err.sourceFiliation"};
    if (fromUnion && partners.empty()) return Refusal{"relation.err.aucunParent"};
    // Never empty at this point: a union without partners was refused just above, and otherwise
    // the single parent is the one candidate. That is what allows front() below when no parent was
    // chosen.
    const std::vector<std::string> candidates = fromUnion ? partners : std::vector<std::string>{origin->source};
    if (fields.sharedParentId && !contains(candidates, *fields.sharedParentId)) {
      return Refusal{"relation.err.parentPartage"};
    }
    // Without an answer the first partner is taken, so for parents M and N the half-sibling would
    // share M.
    sharedParent = fields.sharedParentId ? *fields.sharedParentId : candidates.front();
  }
  // The unionId field is checked for a child only; the other kinds ignore it. The union must both
  // exist and have the person among its partners, or the child would be hung under another couple.
  if (kind == relative::kEnfant && fields.unionId && !newUnionChosen) {
    if (!isUnionNode(nodes, *fields.unionId)) return Refusal{"relation.err.unionIntrouvable"};
    if (!contains(unionPartners(edges, *fields.unionId), personId)) return Refusal{"relation.err.unionEtrangere"};
  }

  // Construction: the new person's id first, then the rest in creation order.
  Ids ids(nodes, edges, counter);
  StructureChange change;
  const std::string person(personId);
  const std::string newId = ids.person();
  const std::string_view imposed = imposedGender(kind);
  Node newPerson = makePersonNode(newId, {.firstName = fields.firstName,
                                          .lastName = fields.lastName,
                                          .gender = imposed.empty() ? fields.gender : std::string(imposed),
                                          .birthDate = fields.birthDate,
                                          .lifeSymbol = fields.lifeSymbol});

  // Returns a copy of the id, not a reference into newNodes. Later additions to that vector can
  // reallocate it, while the id is still needed for the edges.
  auto newUnion = [&] {
    change.newNodes.push_back(makeUnionNode(ids.unionNode()));
    return change.newNodes.back().id;
  };

  if (parentKind) {
    if (fromUnion) {
      // The new parent joins the union as its second partner.
      bool leftTaken = false;
      // The free side is read from the handles, not from the number of partners, so a lone partner
      // attached on the right leaves the left for the newcomer. If the left is taken, the new
      // parent attaches on the union's right by their own left handle, so the two ends face each
      // other.
      for (const Edge& edge : edges) {
        leftTaken = leftTaken || (edge.target == origin->source && edge.targetHandle == handle::kUnionLeft);
      }
      const std::string_view side = leftTaken ? handle::kUnionRight : handle::kUnionLeft;
      const std::string_view own = leftTaken ? handle::kLeft : handle::kRight;
      change.newEdges.push_back(makeCoupleEdge(ids.edge(), newId, own, origin->source, side));
    } else if (origin) {
      // A single parent becomes a couple with the new one.
      const std::string u = newUnion();
      change.newEdges.push_back(makeCoupleEdge(ids.edge(), origin->source, handle::kRight, u, handle::kUnionLeft));
      change.newEdges.push_back(makeCoupleEdge(ids.edge(), newId, handle::kLeft, u, handle::kUnionRight));
      // The child now has to hang from the union, so the direct edge is replaced by a new one with
      // its own id. Keeping both would give the child two origins.
      Edge filiation = makeFiliationEdge(ids.edge(), u, handle::kUnionChildren, person);
      filiation.data = origin->data;  // an adoption stays an adoption, notes stay
      change.newEdges.push_back(std::move(filiation));
      change.removedEdgeIds.push_back(origin->id);
    } else {
      // No origin at all: the new parent is the union's only partner and takes the left, which
      // leaves the right free for a second parent added later.
      const std::string u = newUnion();
      change.newEdges.push_back(makeCoupleEdge(ids.edge(), newId, handle::kRight, u, handle::kUnionLeft));
      change.newEdges.push_back(makeFiliationEdge(ids.edge(), u, handle::kUnionChildren, person));
    }
  } else if (siblingKind) {
    if (origin) {
      // The sibling shares the person's exact source, so a single parent keeps both children
      // directly, from the bottom handle, and no union is created.
      const std::string_view from = fromUnion ? handle::kUnionChildren : handle::kBottom;
      change.newEdges.push_back(makeFiliationEdge(ids.edge(), origin->source, from, newId));
    } else {
      // Siblings are related through a common source, so when the person has none, a parent known
      // only by the last name in the fields is created to hold the union. The person and the new
      // sibling then both hang from it.
      Node placeholder = makePersonNode(ids.person(), {.lastName = fields.lastName});
      const std::string placeholderId = placeholder.id;
      change.newNodes.push_back(std::move(placeholder));
      const std::string u = newUnion();
      change.newEdges.push_back(makeCoupleEdge(ids.edge(), placeholderId, handle::kRight, u, handle::kUnionLeft));
      change.newEdges.push_back(makeFiliationEdge(ids.edge(), u, handle::kUnionChildren, person));
      change.newEdges.push_back(makeFiliationEdge(ids.edge(), u, handle::kUnionChildren, newId));
    }
  } else if (halfKind) {
    // The separate union is what makes this a half-sibling: the two persons share one parent but
    // not a provenance. Hanging the newcomer from the person's own origin would make them full
    // siblings.
    const std::string u = newUnion();
    change.newEdges.push_back(makeCoupleEdge(ids.edge(), sharedParent, handle::kRight, u, handle::kUnionLeft));
    change.newEdges.push_back(makeFiliationEdge(ids.edge(), u, handle::kUnionChildren, newId));
  } else if (kind == relative::kConjoint) {
    // A partner always gets a fresh union, even if the person already has some, so earlier couples
    // and their children are not altered.
    const std::string u = newUnion();
    change.newEdges.push_back(makeCoupleEdge(ids.edge(), person, handle::kRight, u, handle::kUnionLeft));
    change.newEdges.push_back(makeCoupleEdge(ids.edge(), newId, handle::kLeft, u, handle::kUnionRight));
  } else {  // enfant
    const std::vector<std::string> unions = personUnions(edges, personId);
    std::string u;
    // The given union comes first, then the person's only one. With no answer and zero or several
    // unions, or with the new-union choice, a union is opened with the person as sole partner; two
    // unions and no answer therefore make a third rather than a guess.
    if (fields.unionId && !newUnionChosen) {
      u = *fields.unionId;
    } else if (!newUnionChosen && unions.size() == 1) {
      u = unions.front();
    } else {
      u = newUnion();
      change.newEdges.push_back(makeCoupleEdge(ids.edge(), person, handle::kRight, u, handle::kUnionLeft));
    }
    change.newEdges.push_back(makeFiliationEdge(ids.edge(), u, handle::kUnionChildren, newId));
  }

  // The new person is appended after any placeholder or union, although their id was drawn first.
  // Callers should find them through newPersonId, not by position in newNodes.
  change.newNodes.push_back(std::move(newPerson));
  change.newPersonId = newId;
  change.counter = ids.counter();
  return change;
}

// ---------------------------------------------------------------------------
// Links between two persons

std::optional<Refusal> transversalLinkGuard(std::string_view a, std::string_view b, const std::vector<Edge>& edges,
                                            std::string_view structuralType, std::optional<std::string_view> quality) {
  if (a == b) return Refusal{"lien.garde.memePersonne"};
  // Twins cannot also be partners, so a shared union rules out a twin edge. Emotional links
  // between partners remain possible.
  if (isTwinType(structuralType) && sharesUnion(edges, a, b)) return Refusal{"lien.garde.dejaCouple"};
  for (const Edge& edge : edges) {
    // Either orientation counts, because source and target come from placement and say nothing
    // about who was named first.
    const bool joins = (edge.source == a && edge.target == b) || (edge.source == b && edge.target == a);
    if (!joins) continue;
    // Several emotional links may join the same two persons as long as their qualities differ: an
    // existing "normal" link refuses a second one of the same quality and lets another through. An
    // absent quality equals only another absent quality.
    if (structuralType == structural::kNormal) {
      const std::optional<std::string_view> existing =
          edge.data.emotionalType ? std::optional<std::string_view>(*edge.data.emotionalType) : std::nullopt;
      if (structuralTypeOf(edge.data) == structural::kNormal && existing == quality) {
        return Refusal{"lien.garde.dejaQualite"};
      }
    } else if (isSiblingOrTwinType(structuralTypeOf(edge.data))) {
      return Refusal{"lien.garde.dejaStructurel"};
    }
  }
  return std::nullopt;
}

Outcome<StructureChange> linkPersons(std::string_view a, std::string_view b, std::string_view quality,
                                     const std::vector<Node>& nodes, const std::vector<Edge>& edges, IdCounter counter,
                                     std::string_view structuralType, std::string_view direction) {
  // Runs before the persons are looked up, so the same id given twice is reported as one person
  // even if that id is unknown.
  if (auto refusal = transversalLinkGuard(a, b, edges, structuralType, quality)) return *refusal;
  const Node* personA = findPerson(nodes, a);
  const Node* personB = findPerson(nodes, b);
  if (!personA || !personB) return Refusal{"relation.err.personneIntrouvable"};

  const layout::Generations generations = layout::computeGenerations(nodes, edges, patientId(nodes));
  const int generationA = generationOf(generations, personA->id);
  const int generationB = generationOf(generations, personB->id);
  const bool twins = isTwinType(structuralType);
  // Twins must share a generation, which also guarantees that placeLine takes its same-generation
  // branch for them.
  if (twins && generationA != generationB) return Refusal{"relation.err.jumeauxGeneration"};

  // Twins, like partners of one generation, are joined top to top.
  const Placement placement =
      placeLine(*personA, *personB, generationA, generationB, twins || sharesUnion(edges, a, b));
  Ids ids(nodes, edges, counter);
  Edge edge = personLink(ids.edge(), placement.source->id, placement.sourceHandle, placement.target->id,
                         placement.targetHandle, structuralType, twins ? quality::kNormale : quality);
  // The stored direction follows the edge, not the arguments. If a stands to the right of b in one
  // generation, the edge starts at b, and a caller's "aToB" is stored as "bToA" so that a still
  // acts on b.
  if (!direction.empty()) {
    edge.data.direction = std::string(placement.source == personA ? direction : swappedDirection(direction));
  }
  StructureChange change;
  change.newEdges.push_back(std::move(edge));
  change.counter = ids.counter();
  return change;
}

std::optional<Refusal> coupleGuard(std::string_view a, std::string_view b, const std::vector<Edge>& edges) {
  if (a == b) return Refusal{"lien.garde.coupleAvecSoi"};
  if (sharesUnion(edges, a, b)) return Refusal{"lien.garde.dejaEnCouple"};
  return std::nullopt;
}

Outcome<StructureChange> makeCouple(std::string_view a, std::string_view b, const std::vector<Node>& nodes,
                                    const std::vector<Edge>& edges, IdCounter counter) {
  if (auto refusal = coupleGuard(a, b, edges)) return *refusal;
  if (!findPerson(nodes, a) || !findPerson(nodes, b)) return Refusal{"relation.err.personneIntrouvable"};
  Ids ids(nodes, edges, counter);
  StructureChange change;
  change.newNodes.push_back(makeUnionNode(ids.unionNode()));
  const std::string u = change.newNodes.back().id;
  // The sides follow argument order, not position: a is joined from its right handle and b from
  // its left, so both ends face the union between them.
  change.newEdges.push_back(makeCoupleEdge(ids.edge(), std::string(a), handle::kRight, u, handle::kUnionLeft));
  change.newEdges.push_back(makeCoupleEdge(ids.edge(), std::string(b), handle::kLeft, u, handle::kUnionRight));
  change.counter = ids.counter();
  return change;
}

std::optional<Refusal> attachGuard(std::string_view parentId, std::string_view childId, const std::vector<Node>& nodes,
                                   const std::vector<Edge>& edges) {
  if (parentId == childId) return Refusal{"lien.garde.sonPropreEnfant"};
  // Tested before the cycle search, so a repeated attachment gets its own message. The child's
  // other parents do not block, since attaching replaces them.
  if (contains(personParents(nodes, edges, childId), parentId)) return Refusal{"lien.garde.dejaSonEnfant"};
  if (sharesUnion(edges, parentId, childId)) return Refusal{"lien.garde.coupleFiliation"};
  // If C already has P as a child or remoter descendant, hanging C under P would make C its own
  // ancestor. The walk starts from the child and looks for the future parent.
  if (contains(personDescendants(edges, childId), parentId)) return Refusal{"lien.garde.cycle"};
  return std::nullopt;
}

Outcome<StructureChange> attachChild(std::string_view parentId, std::string_view childId,
                                     std::optional<std::string> unionId, const std::vector<Node>& nodes,
                                     const std::vector<Edge>& edges, IdCounter counter) {
  if (auto refusal = attachGuard(parentId, childId, nodes, edges)) return *refusal;
  if (!findPerson(nodes, parentId) || !findPerson(nodes, childId)) return Refusal{"relation.err.personneIntrouvable"};
  // Three cases share this field: a real union id, the new-union choice, and nothing. The last two
  // both make this false, so the branches below test unionId again to tell them apart.
  const bool chosen = unionId && *unionId != kNewUnionChoice;
  if (chosen) {
    if (!isUnionNode(nodes, *unionId)) return Refusal{"relation.err.unionIntrouvable"};
    if (!contains(unionPartners(edges, *unionId), parentId)) return Refusal{"relation.err.unionEtrangere"};
  }

  Ids ids(nodes, edges, counter);
  StructureChange change;
  const std::vector<std::string> unions = personUnions(edges, parentId);
  std::string u;
  if (chosen) {
    u = *unionId;
  } else if (!unionId && unions.size() == 1) {
    u = unions.front();
  } else {
    change.newNodes.push_back(makeUnionNode(ids.unionNode()));
    u = change.newNodes.back().id;
    change.newEdges.push_back(makeCoupleEdge(ids.edge(), std::string(parentId), handle::kRight, u, handle::kUnionLeft));
  }
  // Both former parents are reached through this one edge, so removing it detaches the child from
  // them together. A child without an origin has nothing to remove.
  if (const Edge* origin = originEdge(edges, childId)) change.removedEdgeIds.push_back(origin->id);
  change.newEdges.push_back(makeFiliationEdge(ids.edge(), u, handle::kUnionChildren, std::string(childId)));
  change.counter = ids.counter();
  return change;
}

// ---------------------------------------------------------------------------
// Half-sibling connectors

std::vector<std::string> nonDefaultFields(const EdgeData& data) {
  std::vector<std::string> fields;
  // Must be a named variable: items() refers to the object it walks, and a temporary would be gone
  // before the loop body runs.
  const Json fieldsOfData = toJson(data);
  for (const auto& [name, value] : fieldsOfData.items()) {
    // The structural type is judged separately by the caller, so it never counts as data carried
    // by the line.
    if (name == "structuralType") continue;
    bool isDefault = false;
    if (name == "emotionalType") {
      isDefault = value == quality::kNormale;
    } else if (name == "direction" || name == "eventLabel" || name == "clinicalNotes") {
      isDefault = value == "";
    } else if (name == "timeline") {
      isDefault = value.is_array() && value.empty();
    } else if (name == "consanguinity") {
      isDefault = value == consanguinity::kAuto;
    } else {
      // A field without a known default is reported whatever its value, so a line holding one is
      // kept rather than replaced.
      fields.push_back(name + " (champ inconnu)");
      continue;
    }
    if (!isDefault) fields.push_back(name);
  }
  return fields;
}

namespace {

std::string joinMotif(const std::vector<std::string>& fields) {
  std::string motif;
  // The separator precedes every field but the first: "direction" and "clinicalNotes" give
  // "direction, clinicalNotes".
  for (const std::string& field : fields) motif += (motif.empty() ? "" : ", ") + field;
  return motif;
}

}  // namespace

HalfSiblingConnectors halfSiblingConnectors(const std::vector<Node>& nodes, const std::vector<Edge>& edges,
                                            IdCounter counter) {
  // Provenance (the origin's source) and parents of every person who has an
  // origin from an existing node; the parents in order of first appearance.
  struct Child {
    const Node* node;
    // A union id or a single parent's id. Two children of one parent with different values here
    // are half-siblings; equal values mean full siblings.
    std::string provenance;
  };
  std::vector<std::string> parentOrder;
  std::map<std::string, std::vector<Child>, std::less<>> childrenOf;
  for (const Node& node : nodes) {
    if (!isPerson(node)) continue;
    const Edge* origin = originEdge(edges, node.id);
    if (!origin || !findNode(nodes, origin->source)) continue;
    for (const std::string& parent : personParents(nodes, edges, node.id)) {
      auto& children = childrenOf[parent];
      // An empty list means this parent is met for the first time. The separate order is needed
      // because the map sorts by id, while connectors must draw their ids in document order.
      if (children.empty()) parentOrder.push_back(parent);
      children.push_back({&node, origin->source});
    }
  }

  HalfSiblingConnectors out;
  Ids ids(nodes, edges, counter);
  std::optional<layout::Generations> generations;
  std::set<std::string> retired;
  for (const std::string& parent : parentOrder) {
    const std::vector<Child>& children = childrenOf[parent];
    // With children X and Y from union U1 and Z from U2 the provenances differ and the parent goes
    // on; with only X and Y there is nothing to connect.
    const bool oneProvenance = std::all_of(children.begin(), children.end(),
                                           [&](const Child& c) { return c.provenance == children[0].provenance; });
    if (oneProvenance) continue;

    // Lines already joining two of these children of different provenances,
    // in the document or drawn by this run. A connector already drawn for
    // this parent also counts: its ends may share one provenance.
    auto provenanceOf = [&](const std::string& id) -> const std::string* {
      for (const Child& c : children) {
        if (c.node->id == id) return &c.provenance;
      }
      return nullptr;
    };
    // Pointers into edges and out.newEdges, gathered afresh for each parent. They must not be used
    // after the push_back at the end of the loop, which can move the new edges.
    std::vector<const Edge*> lines;
    bool connected = false;
    auto look = [&](const Edge& edge) {
      // The parent's id stored in siblingClass identifies its connector, so a document that
      // already has one gets no second on a later run.
      if (edge.data.siblingClass == parent && structuralTypeOf(edge.data) == structural::kGermain) connected = true;
      const std::string* from = provenanceOf(edge.source);
      const std::string* to = provenanceOf(edge.target);
      if (from && to && *from != *to) lines.push_back(&edge);
    };
    for (const Edge& edge : edges) look(edge);
    for (const Edge& edge : out.newEdges) look(edge);
    if (connected) continue;

    if (!lines.empty()) {
      // Only a plain "germain" line without a siblingClass may be replaced. Another kind of link
      // between two of these children, or a connector belonging to their other shared parent,
      // already joins them, so this parent gets no connector.
      const bool foreign = std::any_of(lines.begin(), lines.end(), [](const Edge* e) {
        return structuralTypeOf(e->data) != structural::kGermain || e->data.siblingClass.has_value();
      });
      if (foreign) continue;
      std::vector<KeptLine> kept;
      for (const Edge* line : lines) {
        const std::vector<std::string> fields = nonDefaultFields(line->data);
        if (!fields.empty()) kept.push_back({line->id, joinMotif(fields)});
      }
      // One line with data is enough to hold back the whole parent: no connector is drawn and its
      // plain lines are not retired on this parent's account either.
      if (!kept.empty()) {
        out.conservees.insert(out.conservees.end(), kept.begin(), kept.end());
        continue;
      }
      for (const Edge* line : lines) {
        // Two children can share both parents through different unions, so the same line may come
        // up for each parent; the set lists it once.
        if (retired.insert(line->id).second) out.retirees.push_back(line->id);
      }
    }

    std::vector<const Node*> sorted;
    for (const Child& c : children) sorted.push_back(c.node);
    // Equal x keeps document order, so the choice of the two ends does not vary between runs.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Node* l, const Node* r) { return l->position.x < r->position.x; });
    if (sorted.size() < 2) continue;
    // Computed at the first connector that needs it and reused, since neither list changes during
    // the pass.
    if (!generations) generations = layout::computeGenerations(nodes, edges, patientId(nodes));
    const Node& first = *sorted.front();
    const Node& last = *sorted.back();
    // The line goes from the leftmost to the rightmost child when they share a generation.
    // Otherwise it starts at the earlier generation, wherever that child stands.
    const Placement placement = placeLine(first, last, generationOf(*generations, first.id),
                                          generationOf(*generations, last.id), /*couple=*/false);
    Edge connector = personLink(ids.edge(), placement.source->id, placement.sourceHandle, placement.target->id,
                                placement.targetHandle, structural::kGermain, quality::kNormale);
    connector.data.siblingClass = parent;
    out.newEdges.push_back(std::move(connector));
  }
  out.counter = ids.counter();
  return out;
}

}  // namespace geno::doc
