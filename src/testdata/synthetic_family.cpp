/*
 * Builds a reproducible family graph from a set of options: founder couples first, then each
 * generation's births followed by its marriages, then cousin marriages, extra links, and last the
 * patient and the pinned nodes. Persons and couples refer to each other by index into two vectors,
 * while the nodes and edges of the result are appended alongside. All draws come from one seeded
 * generator, so adding, removing or reordering a draw changes everything built after it. Two
 * presets supply options, and a separate pass adds clinical data without any randomness.
 */
#include "testdata/synthetic_family.h"

#include <algorithm>
#include <string>

#include "core/document/graph.h"

namespace geno::testdata {

namespace {

// splitmix64: small, and the same on every platform and library.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // A bound of zero or less gives 0 without a draw; any other consumes exactly one. So
  // `percent(0)` is never true, yet still advances the generator.
  int below(int n) { return n <= 0 ? 0 : static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
  bool percent(int p) { return below(100) < p; }

 private:
  std::uint64_t state_;
};

// Known elsewhere by its index in `persons_`, which is one less than the number in its id: index 0
// is "p1".
struct Person {
  std::string id;
  int generation = 0;
  int birthYear = 0;
  int parents = -1;  // index of the parents' couple, -1 for persons married in
  int line = -1;     // the founder couple this person descends from
  bool married = false;
  std::string gender;
};

// `a` and `b` are indexes into `persons_`. Children take their line and birth years from `a`, and
// the cousin search climbs through `a` alone, so the order of the two matters.
struct Couple {
  std::string unionId;
  int a = -1;
  int b = -1;
};

class Builder {
 public:
  explicit Builder(const FamilyOptions& options) : o_(options), random_(options.seed) {}

  Family build() {
    // Three nodes: two founders and their union.
    for (int f = 0; f < o_.founders && room(3); ++f) {
      const int a = addPerson(0, 1900 + random_.below(10), -1);
      const int b = addPerson(0, 1900 + random_.below(10), -1);
      persons_[a].line = f;
      persons_[b].line = f;
      addCouple(a, b);
    }
    for (int g = 0; g + 1 < o_.generations; ++g) {
      const std::size_t couplesBefore = couples_.size();
      for (std::size_t c = 0; c < couplesBefore; ++c) {
        // Couples of earlier generations are still in the list; this test lets each couple have
        // children in one pass only.
        if (persons_[couples_[c].a].generation != g) continue;
        addChildren(static_cast<int>(c), g + 1);
      }
      marryGeneration(g + 1);
    }
    // Runs after the last births, so these couples stay childless.
    cousinMarriages();
    extraLinks();
    pinSome();
    return std::move(family_);
  }

 private:
  // With a limit of 60 and 58 nodes present, `room(2)` holds and `room(3)` does not.
  bool room(int nodes) const { return static_cast<int>(family_.nodes.size()) + nodes <= o_.nodes; }
  bool edgeRoom(int edges) const { return static_cast<int>(family_.edges.size()) + edges <= o_.maxEdges; }

  std::string edgeId() { return "e" + std::to_string(++edgeCount_); }

  int addPerson(int generation, int birthYear, int parents) {
    Person p;
    p.id = "p" + std::to_string(persons_.size() + 1);
    p.generation = generation;
    p.birthYear = birthYear;
    p.parents = parents;
    p.gender = random_.below(2) == 0 ? std::string(doc::gender::kHomme) : std::string(doc::gender::kFemme);
    doc::Node node = doc::makePersonNode(p.id, {"P" + std::to_string(persons_.size() + 1), "Famille", p.gender,
                                                std::to_string(birthYear), ""});
    family_.nodes.push_back(std::move(node));
    persons_.push_back(std::move(p));
    return static_cast<int>(persons_.size()) - 1;
  }

  // Adds one node and two edges and checks no limit itself. It never grows `persons_`, so
  // references to persons survive the call.
  int addCouple(int a, int b) {
    Couple c;
    c.unionId = "u" + std::to_string(couples_.size() + 1);
    c.a = a;
    c.b = b;
    persons_[a].married = true;
    persons_[b].married = true;
    family_.nodes.push_back(doc::makeUnionNode(c.unionId));
    family_.edges.push_back(doc::makeCoupleEdge(edgeId(), persons_[a].id, doc::handle::kRight, c.unionId,
                                                doc::handle::kUnionLeft));
    family_.edges.push_back(doc::makeCoupleEdge(edgeId(), persons_[b].id, doc::handle::kLeft, c.unionId,
                                                doc::handle::kUnionRight));
    if (random_.percent(20)) {
      const std::string year = std::to_string(persons_[a].birthYear + 20 + random_.below(10));
      // The last two edges are the pair just added, and both must carry the same year; nothing may
      // be appended in between. With `a` born in 1905 the year falls between 1925 and 1934.
      family_.edges[family_.edges.size() - 1].data.dateUnion = year;
      family_.edges[family_.edges.size() - 2].data.dateUnion = year;
    }
    couples_.push_back(std::move(c));
    return static_cast<int>(couples_.size()) - 1;
  }

  // Children come two years apart, and a twin takes the year of the child before it. With a base
  // of 1930 and a twin in third place, the years are 1930, 1932, 1932, 1936.
  void addChildren(int couple, int generation) {
    const int count = 1 + random_.below(4);
    const int base = persons_[couples_[couple].a].birthYear + 22 + random_.below(8);
    int previous = -1;
    // Two edges are reserved per child: the filiation and a possible twin bracket.
    for (int k = 0; k < count && room(1) && edgeRoom(2); ++k) {
      const bool twin = previous >= 0 && random_.percent(o_.twinPercent);
      const int year = twin ? persons_[previous].birthYear : base + 2 * k;
      const int child = addPerson(generation, year, couple);
      persons_[child].line = persons_[couples_[couple].a].line;
      doc::Edge filiation = doc::makeFiliationEdge(edgeId(), couples_[couple].unionId, doc::handle::kUnionChildren,
                                                   persons_[child].id);
      if (random_.percent(o_.adoptionPercent)) filiation.data.filiationKind = std::string(doc::filiation::kAdoption);
      family_.edges.push_back(std::move(filiation));
      // The bracket joins a twin to the child just before it, so three in a row form a chain of
      // two brackets.
      if (twin) {
        doc::Edge bracket = doc::makeCoupleEdge(edgeId(), persons_[previous].id, doc::handle::kTop,
                                                persons_[child].id, doc::handle::kTop);
        bracket.data = doc::defaultEdgeData(random_.below(2) ? doc::structural::kJumeaux : doc::structural::kJumeauxMono);
        family_.edges.push_back(std::move(bracket));
      }
      previous = child;
    }
  }

  void marryGeneration(int generation) {
    // The count is fixed first because the loop appends spouses. Persons are reached by index
    // throughout, since appending may move the vector's storage.
    const std::size_t count = persons_.size();
    for (std::size_t i = 0; i < count; ++i) {
      if (persons_[i].generation != generation || persons_[i].parents < 0) continue;
      // The order of the tests is part of the result: a married person costs no draw, while an
      // unmarried one costs a draw even when no room is left.
      if (persons_[i].married || !random_.percent(70) || !room(2) || !edgeRoom(2)) continue;
      // No draw without intermarriage, so that the other families stay as they were.
      const bool intermarry = o_.intermarriagePercent > 0 && random_.percent(o_.intermarriagePercent);
      const int fromLine = intermarry ? spouseFromAnotherLine(static_cast<int>(i)) : -1;
      // A newly made spouse is born within two years of the partner either way and has no parents,
      // so it is not itself visited as someone to marry.
      const int spouse =
          fromLine >= 0 ? fromLine : addPerson(generation, persons_[i].birthYear + random_.below(5) - 2, -1);
      addCouple(static_cast<int>(i), spouse);
      if (random_.percent(o_.remarriagePercent) && room(2) && edgeRoom(2)) {
        const int second = addPerson(generation, persons_[i].birthYear + random_.below(5), -1);
        // The person is `a` in both couples, so both have children in the next pass, in the same
        // line.
        addCouple(static_cast<int>(i), second);
      }
    }
  }

  // An unmarried person of the same generation born in another founder's
  // line, searched from a random start; -1 when there is none.
  int spouseFromAnotherLine(int person) {
    const int count = static_cast<int>(persons_.size());
    const int start = random_.below(count);
    for (int k = 0; k < count; ++k) {
      // Wraps round the end: with 10 persons and a start of 8 the order is 8, 9, 0, up to 7.
      const int j = (start + k) % count;
      const Person& other = persons_[j];
      if (j == person || other.married || other.parents < 0 || other.line == persons_[person].line ||
          other.generation != persons_[person].generation) {
        continue;
      }
      return j;
    }
    return -1;
  }

  // Cousins: children of two siblings' couples.
  void cousinMarriages() {
    int made = 0;
    for (std::size_t i = 0; i < persons_.size() && made < o_.cousinMarriages; ++i) {
      for (std::size_t j = i + 1; j < persons_.size() && made < o_.cousinMarriages; ++j) {
        const Person& a = persons_[i];
        const Person& b = persons_[j];
        // The same parents would make them siblings, not cousins.
        if (a.parents < 0 || b.parents < 0 || a.parents == b.parents || a.generation != b.generation) continue;
        const int pa = persons_[couples_[a.parents].a].parents;
        const int pb = persons_[couples_[b.parents].a].parents;
        // Equal `pa` and `pb` mean that the two `a` parents are siblings. Children of founders
        // drop out here, because founders have no parents couple.
        if (pa < 0 || pa != pb || !room(1) || !edgeRoom(2)) continue;
        addCouple(static_cast<int>(i), static_cast<int>(j));
        ++made;
      }
    }
  }

  void extraLinks() {
    for (int k = 0; k < o_.extraLinks && edgeRoom(1) && persons_.size() > 1; ++k) {
      const int a = random_.below(static_cast<int>(persons_.size()));
      int b = random_.below(static_cast<int>(persons_.size()));
      // Moves to the next person, wrapping at the end, so that nobody is linked to themselves; the
      // loop's demand for two persons makes this sufficient.
      if (a == b) b = (b + 1) % static_cast<int>(persons_.size());
      // The first test is needed because founders and persons married in all share -1 without
      // being siblings.
      const bool siblings = persons_[a].parents >= 0 && persons_[a].parents == persons_[b].parents;
      doc::Edge link = doc::makeCoupleEdge(edgeId(), persons_[a].id, doc::handle::kRight, persons_[b].id,
                                           doc::handle::kLeft);
      link.data = doc::defaultEdgeData(siblings ? doc::structural::kGermain : doc::structural::kNormal);
      if (!siblings) link.data.emotionalType = std::string(doc::kQualities[static_cast<std::size_t>(random_.below(10))]);
      family_.edges.push_back(std::move(link));
    }
  }

  void pinSome() {
    // The patient: the first person of the middle generation.
    const int middle = std::max(0, o_.generations / 2);
    for (std::size_t i = 0; i < persons_.size(); ++i) {
      // When the middle generation is empty, the last person becomes the patient instead.
      if (persons_[i].generation == middle || i + 1 == persons_.size()) {
        doc::metadataFor(family_.nodes[nodeIndex(persons_[i].id)]).isPatient = true;
        break;
      }
    }
    // The same person may be drawn twice; the later position then wins and fewer than `pinned`
    // nodes end up pinned.
    for (int k = 0; k < o_.pinned && !persons_.empty(); ++k) {
      const int p = random_.below(static_cast<int>(persons_.size()));
      doc::Node& node = family_.nodes[nodeIndex(persons_[p].id)];
      doc::metadataFor(node).pinned = true;
      // The middle generation lies at height 0 and each generation is 230 from the next, earlier
      // ones negative: with a middle of 3, generation 1 is at -460.
      node.position = {static_cast<double>(random_.below(4000) - 2000), 230.0 * (persons_[p].generation - middle)};
    }
  }

  // Union nodes sit among the persons, so an index into `persons_` is not one into the nodes:
  // after a first couple, "p3" is person 2 but node 3.
  std::size_t nodeIndex(const std::string& id) const {
    for (std::size_t i = 0; i < family_.nodes.size(); ++i) {
      if (family_.nodes[i].id == id) return i;
    }
    return 0;
  }

  // A reference to the caller's options, which must outlive the builder.
  const FamilyOptions& o_;
  Random random_;
  Family family_;
  std::vector<Person> persons_;
  std::vector<Couple> couples_;
  int edgeCount_ = 0;
};

}  // namespace

Family syntheticFamily(const FamilyOptions& options) { return Builder(options).build(); }

// For 600 nodes this asks for 10 founder couples and 1,200 extra links; the edge limit may stop
// the links sooner.
FamilyOptions measuredFamilyOptions(int nodes) {
  FamilyOptions options;
  options.nodes = nodes;
  options.founders = std::max(2, nodes / 60);
  options.generations = 6;
  options.extraLinks = 2 * nodes;
  options.cousinMarriages = 2;
  options.pinned = 2;
  options.seed = 2026;
  return options;
}

FamilyOptions intermarriedFamilyOptions(int nodes) {
  FamilyOptions options;
  options.nodes = nodes;
  // Intermarriage needs other lines to choose from, hence at least three: 100 nodes give 3
  // couples, 400 give 10.
  options.founders = std::max(3, nodes / 40);
  options.generations = 5;
  options.intermarriagePercent = 30;
  options.remarriagePercent = 15;
  options.twinPercent = 6;
  options.cousinMarriages = 1;
  options.seed = 2027;
  return options;
}

// Values depend only on a person's rank `i`, which union nodes do not advance. Rank 0 has an empty
// birth date and the death date "?"; rank 7 has "1962-04-08" and "2001".
void addClinicalData(Family& family) {
  int i = 0;
  for (doc::Node& node : family.nodes) {
    if (!doc::isPerson(node)) continue;
    doc::Identity& identity = doc::identityFor(node);
    identity.clinical = std::vector<std::string>{std::string(doc::kConditions[static_cast<std::size_t>(i % 4)])};
    // `1 + i % 9` stays between 1 and 9, so the fixed zero before it always makes a two-digit day.
    identity.birthDate = i % 5 == 0 ? "" : i % 5 == 1 ? "vers 1950" : "1962-04-0" + std::to_string(1 + i % 9);
    if (i % 7 == 0) {
      identity.isDeceased = true;
      identity.deathDate = i % 2 ? "2001" : "?";
    }
    if (i % 3 == 0) {
      doc::metadataFor(node).timeline = std::vector<doc::PersonEvent>{{"1980", "Déménagement", "migration", {}},
                                                                      {"avant 1990", "Rupture", "autre", {}}};
    }
    ++i;
  }
  for (doc::Edge& edge : family.edges) {
    if (doc::isCoupleEdge(edge)) edge.data.timeline = std::vector<doc::EdgeEvent>{{"1975", "Rencontre", {}}};
  }
}

}  // namespace geno::testdata
