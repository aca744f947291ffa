// Kinship degrees on hand-drawn families, and the consanguinity and incest
// marks that follow from them.

#include "core/layout/kinship.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "core/i18n/messages.h"
#include "core/layout/search.h"
#include "family_builder.h"

namespace geno::layout {
namespace {

using testing::Family;

}  // namespace

// Readable failures.
void PrintTo(const Kinship& kin, std::ostream* out) {
  *out << (kin.related ? kin.degree.value_or("(related)") : "(none)");
}

namespace {

// Expected degrees are compared as French text, so the language is set to French before each test.
// It is set again afterwards because one test switches to English, and the setting would otherwise
// outlast it.
class Kin : public ::testing::Test {
 protected:
  void SetUp() override { i18n::setLanguage(i18n::kFrench); }
  void TearDown() override { i18n::setLanguage(i18n::kFrench); }
};

// Four generations around "a", with half-relatives, a single parent and a
// couple whose partners are already related.
Family extendedFamily() {
  // Passing a union id to children() gives the children both partners as parents. Passing a person
  // id, as with "r" and "single", records that person as the sole parent.
  Family f;
  f.couple("uGG", "ggp", "ggm")
      .children("uGG", {"gp", "greatUncle"})
      .couple("uG", "gp", "gm")
      .children("uG", {"father", "aunt"})
      .couple("uG2", "gp", "w2")
      .children("uG2", {"halfUncle"})
      .couple("uP", "father", "mother")
      .children("uP", {"a", "b"})
      .couple("uF2", "father", "other")
      .children("uF2", {"c"})
      .couple("uT", "aunt", "x")
      .children("uT", {"q"})
      .couple("uQ", "q", "y")
      .children("uQ", {"r"})
      .children("r", {"r1"})
      .couple("uA", "a", "z")
      .children("uA", {"a1"})
      .children("single", {"s1", "s2"})
      // "p" is the father's child by his niece q: a half-sibling of "a" and
      // also a more distant cousin; the nearer relation names the degree.
      .couple("uX", "father", "q")
      .children("uX", {"p"})
      // Two brothers married to two sisters: double first cousins.
      .couple("uB", "pb", "mb")
      .children("uB", {"bro1", "bro2"})
      .couple("uS", "ps", "ms")
      .children("uS", {"sis1", "sis2"})
      .couple("uD1", "bro1", "sis1")
      .children("uD1", {"dc1"})
      .couple("uD2", "bro2", "sis2")
      .children("uD2", {"dc2"});
  return f;
}

// The degree follows from how many generations separate each person from the nearest shared
// ancestor. "a" is 2 below gp and r is 3 below (q, aunt, gp), hence first cousins one generation
// apart; a1 and r are both at 3; a1 and r1, at 3 and 4, already fall under the distant wording.
TEST_F(Kin, NamesTheDegreeFromTheNearestCommonAncestors) {
  const Family f = extendedFamily();
  const struct {
    const char* a;
    const char* b;
    // One shared parent gives the half-sibling wording, so s1 and s2, with a single recorded
    // parent, get it too. A half-uncle, however, reads the same as a full uncle.
    const char* degree;  // nullptr: not related
  } cases[] = {
      {"a", "b", "frère/sœur"},
      {"father", "aunt", "frère/sœur"},
      {"a", "c", "demi-frère/sœur"},
      {"s1", "s2", "demi-frère/sœur"},
      {"a", "p", "demi-frère/sœur"},
      {"a", "father", "parent × enfant"},
      {"father", "a", "parent × enfant"},
      {"a", "gp", "grand-parent × petit-enfant"},
      {"gp", "a", "grand-parent × petit-enfant"},
      {"a", "ggp", "ascendant direct"},
      {"ggm", "a", "ascendant direct"},
      {"a", "aunt", "oncle/tante × neveu/nièce"},
      {"aunt", "a", "oncle/tante × neveu/nièce"},
      {"a", "halfUncle", "oncle/tante × neveu/nièce"},
      {"a", "greatUncle", "grand-oncle/tante × petit-neveu/nièce"},
      {"a", "q", "cousins germains"},
      {"dc1", "dc2", "cousins germains"},
      {"a", "r", "cousins germains, une génération d’écart"},
      {"a1", "r", "cousins issus de germains"},
      {"a1", "r1", "parenté éloignée"},
      {"a", "x", nullptr},
      {"a", "z", nullptr},
      {"father", "mother", nullptr},
      {"a", "a", nullptr},
      {"a", "", nullptr},
      {"a", "ghost", nullptr},
  };
  // Several pairs appear in both directions because the wording must not depend on which person is
  // named first. A person paired with itself, an empty id and an unknown id all have to come out
  // as not related.
  for (const auto& c : cases) {
    // A null degree stands for a default Kinship, so the comparison also checks that unrelated
    // pairs carry no degree text.
    const Kinship expected = c.degree ? Kinship{true, c.degree} : Kinship{};
    EXPECT_EQ(kinshipBetween(c.a, c.b, f.nodes, f.edges), expected) << c.a << " / " << c.b;
  }
  // The degree is worded in the language current at the call: the same pair that read "cousins
  // germains" above now reads in English, with the family unchanged.
  i18n::setLanguage(i18n::kEnglish);
  EXPECT_EQ(kinshipBetween("a", "q", f.nodes, f.edges).degree, "first cousins");
}

TEST_F(Kin, ParentsAndAncestryInOrderOfDiscovery) {
  const Family f = extendedFamily();
  // The union node between child and parents is stepped over: the result holds the partners, in
  // the order their couple was declared.
  EXPECT_EQ(parentsOf("a", f.nodes, f.edges), (std::vector<std::string>{"father", "mother"}));
  EXPECT_EQ(parentsOf("s1", f.nodes, f.edges), (std::vector<std::string>{"single"}));
  // A person without a recorded filiation gives an empty list.
  EXPECT_TRUE(parentsOf("ggp", f.nodes, f.edges).empty());

  // Nearer generations come first, and within a generation the father's side precedes the
  // mother's, as in parentsOf. The mother has no recorded parents, so generations 2 and 3 come
  // from the father alone.
  const std::vector<Ancestor> expected = {{"father", 1}, {"mother", 1}, {"gp", 2}, {"gm", 2}, {"ggp", 3}, {"ggm", 3}};
  EXPECT_EQ(ancestorsOf("a", f.nodes, f.edges).inOrder(), expected);
  // The last argument caps the generations climbed. Since the list is ordered by distance, a cap
  // of 2 leaves exactly its first four entries.
  EXPECT_EQ(ancestorsOf("a", f.nodes, f.edges, 2).inOrder(),
            std::vector<Ancestor>(expected.begin(), expected.begin() + 4));
  // "p" meets gp first through the father (2), not through q (3).
  EXPECT_EQ(ancestorsOf("p", f.nodes, f.edges).distanceTo("gp"), 2);
}

TEST_F(Kin, AncestriesStopAfterTwelveGenerations) {
  // A line of single parents: l13 is 13 generations below the root, and
  // "side" is the root's child by another line.
  Family f;
  std::string previous = "root";
  // Each person becomes the sole parent of the next, so the number in an id is its distance to the
  // root: l1 is at 1, l12 at 12, l13 at 13.
  for (int i = 1; i <= 13; ++i) {
    const std::string id = "l" + std::to_string(i);
    f.children(previous, {id});
    previous = id;
  }
  f.children("root", {"side"});
  // Distance 12 is still inside the default limit; one generation more, on the next line, and the
  // root is no longer found.
  EXPECT_EQ(kinshipBetween("l12", "root", f.nodes, f.edges).degree, "ascendant direct");
  EXPECT_FALSE(kinshipBetween("l13", "root", f.nodes, f.edges).related);
  // The shared root is 12 above l12 and 1 above side. The great-uncle wording therefore also
  // covers gaps far wider than the two generations it names.
  EXPECT_EQ(kinshipBetween("l12", "side", f.nodes, f.edges).degree, "grand-oncle/tante × petit-neveu/nièce");
  // The limit holds for each person's own climb: side reaches the root in one step, but l13 does
  // not, so no common ancestor is found.
  EXPECT_FALSE(kinshipBetween("side", "l13", f.nodes, f.edges).related);
}

TEST_F(Kin, AFiliationCycleDoesNotLoop) {
  Family f;
  f.children("a", {"b"}).children("b", {"a"});
  // The climb from "a" reaches b at 1, then "a" itself at 2, and ends there because b has already
  // been met. The starting person can thus appear in its own ancestry.
  const std::vector<Ancestor> expected = {{"b", 1}, {"a", 2}};
  EXPECT_EQ(ancestorsOf("a", f.nodes, f.edges).inOrder(), expected);
  EXPECT_EQ(kinshipBetween("a", "b", f.nodes, f.edges).degree, "parent × enfant");
}

TEST_F(Kin, ConsanguinitySettingAndMark) {
  // The match is exact and case-sensitive; an unknown, empty or absent value falls back to "auto".
  for (const auto& [stored, reads] :
       std::vector<std::pair<std::optional<std::string>, std::string>>{{"auto", "auto"},
                                                                       {"force", "force"},
                                                                       {"off", "off"},
                                                                       {"oui", "auto"},
                                                                       {"OFF", "auto"},
                                                                       {"", "auto"},
                                                                       {std::nullopt, "auto"}}) {
    EXPECT_EQ(normaliseConsanguinity(stored), reads) << stored.value_or("(absent)");
  }
  const Kinship cousins{true, "cousins germains"};
  const Kinship none;
  // "force" without kinship still gives a mark, but one with no degree to show; "off" removes the
  // mark even for related partners.
  const struct {
    const char* setting;
    Kinship kin;
    ConsanguinityMark mark;
  } cases[] = {
      {"auto", cousins, {true, "cousins germains"}},
      {"auto", none, {}},
      {"force", cousins, {true, "cousins germains"}},
      {"force", none, {true, std::nullopt}},
      {"off", cousins, {}},
      {"off", none, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(consanguinityMark(c.setting, c.kin), c.mark) << c.setting;
}

void setConsanguinity(Family& f, const std::string& unionId, const std::optional<std::string>& value) {
  for (doc::Edge& edge : f.edges) {
    // A union has one couple edge per partner, and each receives the value so that they agree.
    // Passing nullopt clears the setting.
    if (edge.target == unionId && doc::isCoupleEdge(edge)) edge.data.consanguinity = value;
  }
}

// What the display copy of each edge carries, by edge: "" when nothing.
std::map<std::string, std::string> marksOf(const std::vector<doc::Edge>& edges) {
  std::map<std::string, std::string> out;
  for (const doc::Edge& edge : edges) {
    const doc::Json& extra = edge.data.extra;
    std::string text;
    // The "-" stands for a mark without a degree, which is what a forced couple of unrelated
    // partners produces.
    if (extra.contains("consanguineous")) text += "consanguineous " + extra.value("consanguinityDegree", "-");
    if (extra.contains("incest")) text += "incest " + extra.value("incestDegree", "-");
    // Edges without marks are left out, so comparing whole maps also proves that no other edge was
    // marked.
    if (!text.empty()) out[edge.target + "<" + edge.source] = text;
  }
  return out;
}

TEST_F(Kin, MarksOnTheDisplayCopies) {
  Family f;
  f.couple("uG", "gp", "gm")
      .children("uG", {"father", "aunt"})
      .couple("uP", "father", "mother")
      .children("uP", {"c1", "sib"})
      .couple("uT", "aunt", "x")
      .children("uT", {"c2"})
      .couple("uCousins", "c1", "c2")
      .couple("uAlone", "gp")
      .children("uAlone", {"late"})
      .link("father", "c1", doc::quality::kViolenceSexuelle)
      .link("father", "mother", doc::quality::kViolenceSexuelle)
      .link("sib", "c1", doc::quality::kViolencePhysique);
  // A mark left on a copy from an earlier drawing must go when it no longer holds.
  const auto edge = [&f](std::string_view source, std::string_view target) -> doc::Edge& {
    // The result is dereferenced unchecked, so the edge asked for must exist in the family.
    return *std::find_if(f.edges.begin(), f.edges.end(),
                         [&](const doc::Edge& e) { return e.source == source && e.target == target; });
  };
  edge("father", "uP").data.extra["consanguineous"] = true;
  edge("sib", "c1").data.extra["incest"] = true;
  edge("sib", "c1").data.extra["incestDegree"] = "frère/sœur";

  // c1 and c2 share gp and gm at distance 2, so both of their couple edges are marked. The
  // father–mother link gives nothing because they are unrelated, and the sib–c1 link because its
  // quality is physical violence.
  const std::map<std::string, std::string> automatic = {
      {"uCousins<c1", "consanguineous cousins germains"},
      {"uCousins<c2", "consanguineous cousins germains"},
      {"c1<father", "incest parent × enfant"},
  };
  EXPECT_EQ(marksOf(withKinshipMarks(f.nodes, f.edges)), automatic);

  // "oui" is not a recognised setting and reads as "auto", so the marks must stay as they were.
  setConsanguinity(f, "uCousins", "oui");
  EXPECT_EQ(marksOf(withKinshipMarks(f.nodes, f.edges)), automatic);

  setConsanguinity(f, "uCousins", "off");
  setConsanguinity(f, "uP", "force");
  // This union has a single partner: forcing marks its one edge, although there is no pair to
  // compare.
  setConsanguinity(f, "uAlone", "force");
  const std::map<std::string, std::string> chosen = {
      {"uP<father", "consanguineous -"},
      {"uP<mother", "consanguineous -"},
      {"uAlone<gp", "consanguineous -"},
      {"c1<father", "incest parent × enfant"},
  };
  EXPECT_EQ(marksOf(withKinshipMarks(f.nodes, f.edges)), chosen);

  // The couple itself still reads as related, for the link inspector.
  EXPECT_EQ(coupleKinship("uCousins", f.nodes, f.edges), (Kinship{true, "cousins germains"}));
  // Forcing changes the mark, not the kinship: with one partner the couple still reads as
  // unrelated.
  EXPECT_EQ(coupleKinship("uAlone", f.nodes, f.edges), Kinship{});
}

// The layout scores the lines as they are drawn: a couple of cousins draws
// its two strokes, and each may cross another line.
TEST_F(Kin, TheLayoutScoresBothStrokesOfAConsanguineousCouple) {
  Family f;
  f.couple("uG", "gp", "gm")
      .children("uG", {"father", "aunt"})
      .couple("uP", "father", "mother")
      .children("uP", {"c1"})
      .couple("uT", "aunt", "x")
      .children("uT", {"c2"})
      .couple("uCousins", "c1", "c2");
  // The family is captured by reference, so the second call lays out and scores the edges with the
  // changed setting. They are passed without going through withKinshipMarks.
  const auto coupleStrokes = [&f] {
    const std::vector<doc::Node> placed = layoutGenogram(f.nodes, f.edges, std::nullopt).places;
    std::size_t strokes = 0;
    for (const CountedLine& line : scoredLines(placed, f.edges)) strokes += line.couple ? line.strokes.size() : 0;
    return strokes;
  };
  EXPECT_EQ(coupleStrokes(), 10u);  // four plain couple lines and the cousins' two double ones
  setConsanguinity(f, "uCousins", "off");
  // The four unions have eight couple edges, one stroke each once the mark is off; the two extra
  // strokes before came from the cousins' two edges.
  EXPECT_EQ(coupleStrokes(), 8u);
}

TEST_F(Kin, IncestMarkNeedsSexualAbuseBetweenTwoRelatedPersons) {
  Family f;
  f.couple("u", "father", "mother").children("u", {"daughter", "son"});
  // The edge under test is built apart and not added to the family, whose own edges serve to work
  // out the kinship.
  const auto edgeOf = [](std::string source, std::string target, std::string_view quality) {
    doc::Edge edge;
    edge.source = std::move(source);
    edge.target = std::move(target);
    edge.data.emotionalType = std::string(quality);
    return edge;
  };
  // Both conditions are broken in turn: partners who are unrelated, siblings linked by another
  // quality, an end that is a union rather than a person, and an id absent from the family.
  const struct {
    doc::Edge edge;
    IncestMark mark;
  } cases[] = {
      {edgeOf("father", "daughter", doc::quality::kViolenceSexuelle), {true, "parent × enfant"}},
      {edgeOf("son", "daughter", doc::quality::kViolenceSexuelle), {true, "frère/sœur"}},
      {edgeOf("father", "mother", doc::quality::kViolenceSexuelle), {}},
      {edgeOf("son", "daughter", doc::quality::kViolencePhysique), {}},
      {edgeOf("u", "daughter", doc::quality::kViolenceSexuelle), {}},
      {edgeOf("father", "nobody", doc::quality::kViolenceSexuelle), {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(incestMark(c.edge, f.nodes, f.edges), c.mark) << c.edge.source << " → " << c.edge.target;
  }
}

}  // namespace
}  // namespace geno::layout
