/*
 * Builds the example genogram in two passes over one working graph. Script first replays fixed
 * steps through the kinship operations: each step turns first names into ids, calls an operation
 * on the current lists and folds the change back in, so the next step sees the result and the
 * advanced counter. Once the structure is complete, tables of attributes are written straight onto
 * the finished nodes and edges, because pointers into the lists hold only while nothing more is
 * added. A refusal is remembered, turns the later steps into no-ops and comes out as the final
 * result in place of the family.
 */
#include "core/document/example_family.h"

#include <algorithm>
#include <map>
#include <string>

#include "core/document/kinship_operations.h"
#include "core/i18n/messages.h"

namespace geno::doc {
namespace {

constexpr const char* kLastName = "Exemple";

struct NewPerson {
  const char* firstName;  // empty: unnamed
  const char* gender;
  // Free text rather than a strict date: the script passes full dates, a bare year, "vers 1933",
  // "avant 1958" and an empty string.
  const char* birthDate;
  // Stays empty for an ordinary person. The losses and the pregnancy set it, and they also leave
  // the first name empty.
  const char* lifeSymbol = "";
};

// Plays the script step by step, keeping the first names as handles. The
// first refusal stops it.
class Script {
 public:
  // The index person is bound to the handle "Camille" whatever first name her node carries, so the
  // steps find her under any id the caller gave her. She goes in before any step and apply() only
  // appends nodes, which keeps her first in the list.
  Script(const Node& indexPerson, IdCounter counter) : counter_(counter) {
    nodes_.push_back(indexPerson);
    ids_["Camille"] = indexPerson.id;
  }

  void relative(std::string_view kind, const char* anchor, const NewPerson& person) {
    add(kind, id(anchor), person, std::nullopt);
  }

  // A child of A within the union that A and B share.
  void child(const char* a, const char* b, const NewPerson& person) {
    // The union is looked up at the moment of the call, so the step that joins A and B must come
    // earlier. It matters for Jean, who has one union with Marie and another with Sylvie: naming
    // both parents is what picks the right one. Without a common union the operation receives no
    // union id.
    add(relative::kEnfant, id(a), person, sharedUnion(edges_, id(a), id(b)));
  }

  void couple(const char* a, const char* b) {
    if (refusal_) return;
    apply(makeCouple(id(a), id(b), nodes_, edges_, counter_));
  }

  void twins(const char* a, const char* b, std::string_view kind) {
    if (refusal_) return;
    // The bond between twins lies in the structural kind, so the quality stays "normale". link()
    // does the reverse: a normal structure with a quality that carries the meaning.
    apply(linkPersons(id(a), id(b), quality::kNormale, nodes_, edges_, counter_, kind));
  }

  void link(const char* a, const char* b, std::string_view quality, std::string_view direction = {}) {
    if (refusal_) return;
    apply(linkPersons(id(a), id(b), quality, nodes_, edges_, counter_, structural::kNormal, direction));
  }

  // As the actions menu does it, without the backup and the message.
  void linkHalfSiblings() {
    if (refusal_) return;
    // Computed from the lists as they stand, so this has to follow the last step that adds a child
    // or a parent; anyone added later would not be considered.
    const HalfSiblingConnectors connectors = halfSiblingConnectors(nodes_, edges_, counter_);
    std::erase_if(edges_, [&](const Edge& e) {
      return std::find(connectors.retirees.begin(), connectors.retirees.end(), e.id) != connectors.retirees.end();
    });
    // Appended only after the retired edges are gone, so the filter above never tests a new
    // connector.
    edges_.insert(edges_.end(), connectors.newEdges.begin(), connectors.newEdges.end());
    counter_ = connectors.counter;
  }

  // Gives a pointer into nodes_, good only until the next step adds a node and the vector may move
  // its contents. Null when no node holds the id.
  Node* person(const char* firstName) {
    const std::string& wanted = id(firstName);
    const auto it = std::find_if(nodes_.begin(), nodes_.end(), [&](const Node& n) { return n.id == wanted; });
    return it == nodes_.end() ? nullptr : &*it;
  }

  // Both couple edges of the union the two persons share.
  std::vector<Edge*> coupleEdges(const char* a, const char* b) {
    std::vector<Edge*> out;
    const std::optional<std::string> u = sharedUnion(edges_, id(a), id(b));
    if (!u) return out;
    // Going by the shared union rather than by the person keeps several unions apart: asking for
    // Jean and Sylvie leaves the edges of Jean and Marie untouched. The pointers last until edges_
    // next changes.
    for (Edge& edge : edges_) {
      if (edge.target == *u && isCoupleEdge(edge)) out.push_back(&edge);
    }
    return out;
  }

  Edge* origin(const char* firstName) {
    const Edge* found = originEdge(edges_, id(firstName));
    // originEdge() only hands out a const pointer. Its distance from the start of the vector is
    // the edge's index, which reaches the same element as mutable without a cast or a second
    // search.
    return found ? &edges_[static_cast<std::size_t>(found - edges_.data())] : nullptr;
  }

  // Callable only on an expiring Script, since it moves the lists out and leaves nothing to go on
  // with. After a refusal the partly built lists are dropped and the caller gets the refusal
  // alone.
  Outcome<ExampleFamily> result() && {
    if (refusal_) return *refusal_;
    return ExampleFamily{std::move(nodes_), std::move(edges_), counter_};
  }

 private:
  // Looking up an unknown name adds it with an empty id, so a step must name only persons that an
  // earlier step has added. A std::map keeps references valid when other keys are inserted, which
  // lets one call hold the results of id(a) and id(b) together.
  const std::string& id(const char* firstName) { return ids_[firstName]; }

  void add(std::string_view kind, const std::string& anchor, const NewPerson& person,
           std::optional<std::string> unionId) {
    // After a refusal the graph lacks a person or a bond that later steps count on, so nothing
    // more is applied and the first refusal remains the one reported.
    if (refusal_) return;
    RelativeFields fields{.firstName = person.firstName,
                          .lastName = kLastName,
                          .gender = person.gender,
                          .birthDate = person.birthDate,
                          .lifeSymbol = person.lifeSymbol,
                          .unionId = std::move(unionId)};
    auto outcome = addRelative(kind, anchor, fields, nodes_, edges_, counter_);
    // Has to come before the outcome is moved into apply(). Unnamed persons get no handle,
    // otherwise the losses and the pregnancy would all compete for the empty key. A first name
    // used twice would take the handle away from the earlier person, so the names in the script
    // must differ.
    if (outcome && *person.firstName) ids_[person.firstName] = *outcome->newPersonId;
    apply(std::move(outcome));
  }

  // The single place where the result of an operation reaches the working graph. A refused outcome
  // leaves the lists and the counter as they were.
  void apply(Outcome<StructureChange> outcome) {
    if (!outcome) {
      refusal_ = outcome.refusal();
      return;
    }
    const StructureChange& change = outcome.value();
    // Old edges leave before new ones arrive, so a new edge is never measured against the list of
    // removed ids. New edges go to the end, which matters because queries such as originEdge() and
    // sharedUnion() return the first match in list order.
    std::erase_if(edges_, [&](const Edge& e) {
      return std::find(change.removedEdgeIds.begin(), change.removedEdgeIds.end(), e.id) != change.removedEdgeIds.end();
    });
    nodes_.insert(nodes_.end(), change.newNodes.begin(), change.newNodes.end());
    edges_.insert(edges_.end(), change.newEdges.begin(), change.newEdges.end());
    // The operation drew its ids from a copy of the counter. Without taking the advanced value
    // back, the next step would start again from the same numbers.
    counter_ = change.counter;
  }

  std::vector<Node> nodes_;
  std::vector<Edge> edges_;
  IdCounter counter_;
  // First name to node id, the only link between the script's wording and the ids drawn while it
  // runs.
  std::map<std::string, std::string, std::less<>> ids_;
  std::optional<Refusal> refusal_;
};

struct Event {
  const char* date;
  std::string_view type;
  const char* key;
};

// What is laid over a person once the structure stands. A null pointer or an empty value means
// that the field is left as it is, so each table entry names only what sets that person apart.
struct PersonAttributes {
  const char* firstName;
  const char* deathDate = nullptr;
  std::string_view condition = {};
  const char* notesKey = nullptr;
  std::vector<Event> events = {};
  const char* manualAge = nullptr;
  const char* household = nullptr;
  const char* genderHistory = nullptr;
};

// Filled by position in the table, so the order of the members is part of the contract: swapping
// two of the date members would still compile and silently exchange their meaning.
struct CoupleAttributes {
  const char* a;
  const char* b;
  std::string_view structuralType;
  const char* dateUnion;
  const char* dateSeparation = nullptr;
  const char* dateDivorce = nullptr;
  const char* notesKey = nullptr;
  std::string_view emotionalType = {};
  const char* eventLabel = nullptr;
  std::string_view consanguinity = {};
};

void setAttributes(Node& person, const PersonAttributes& a) {
  PersonMetadata& metadata = metadataFor(person);
  Identity& identity = identityFor(person);
  // The deceased flag and the date are set together, so a person in the table is marked as dead
  // exactly when a death date is given.
  if (a.deathDate) {
    identity.isDeceased = true;
    identity.deathDate = a.deathDate;
  }
  // Replaces the whole list of conditions with this single one.
  if (!a.condition.empty()) identity.clinical = std::vector<std::string>{std::string(a.condition)};
  if (a.notesKey) metadata.clinicalNotes = i18n::translate(a.notesKey);
  if (!a.events.empty()) {
    // Starts a fresh timeline, so events already on the node are replaced rather than extended.
    // The entries keep the order of the table.
    metadata.timeline.emplace();
    for (const Event& e : a.events) {
      PersonEvent event;
      event.date = e.date;
      event.description = i18n::translate(e.key);
      event.type = std::string(e.type);
      metadata.timeline->push_back(std::move(event));
    }
  }
  if (a.manualAge) identity.manualAge = a.manualAge;
  if (a.household) metadata.household = a.household;
  if (a.genderHistory) identity.genderHistory = a.genderHistory;
}

void setAttributes(EdgeData& data, const CoupleAttributes& c) {
  // The structural type and the union date are written for every couple; the rest only when given.
  // A couple with no emotional type in the table therefore keeps the quality its edges already
  // have.
  data.structuralType = std::string(c.structuralType);
  data.dateUnion = c.dateUnion;
  if (c.dateSeparation) data.dateSeparation = c.dateSeparation;
  if (c.dateDivorce) data.dateDivorce = c.dateDivorce;
  if (c.notesKey) data.clinicalNotes = i18n::translate(c.notesKey);
  if (!c.emotionalType.empty()) data.emotionalType = std::string(c.emotionalType);
  if (c.eventLabel) data.eventLabel = c.eventLabel;
  if (!c.consanguinity.empty()) data.consanguinity = std::string(c.consanguinity);
}

}  // namespace

Node exampleIndexPerson() {
  // The fixed id carries no number, so this node draws nothing from the counter. Gender is not
  // given and stays empty.
  Node node = makePersonNode(std::string(kFirstPatientId),
                             {.firstName = "Camille", .lastName = kLastName, .birthDate = "1985-06-15"});
  metadataFor(node).isPatient = true;
  return node;
}

Outcome<ExampleFamily> buildExampleFamily(const Node& indexPerson, IdCounter counter) {
  using namespace relative;
  const char* homme = "homme";
  const char* femme = "femme";
  Script s(indexPerson, counter);

  // The order of the steps matters, because each anchor has to be named by an earlier one. Jean
  // and Marie come first, then their own parents and siblings, then the partners, and only then
  // the children of those couples.
  s.relative(kPere, "Camille", {"Jean", homme, "1958-03-02"});
  s.relative(kMere, "Camille", {"Marie", femme, "1960-07-19"});
  s.relative(kPere, "Jean", {"Henri", homme, "1930-02-14"});
  s.relative(kMere, "Jean", {"Renée", femme, "vers 1933"});
  s.relative(kPere, "Marie", {"Paul", homme, "1928-04-12"});
  s.relative(kMere, "Marie", {"Alice", femme, ""});
  s.relative(kFrere, "Jean", {"Marc", homme, "1962-05-08"});
  s.relative(kSoeur, "Jean", {"Anne", femme, "1965-09-21"});
  s.relative(kSoeur, "Marie", {"Nadine", femme, "1963-12-03"});
  s.relative(kConjoint, "Marc", {"Léa", femme, "1965-04-17"});
  s.relative(kConjoint, "Nadine", {"Bruno", homme, "1960-10-11"});
  s.relative(kConjoint, "Anne", {"Yann", homme, "1964-06-30"});
  s.relative(kSoeur, "Camille", {"Sophie", femme, "1985-11-30"});
  s.relative(kConjoint, "Jean", {"Sylvie", femme, "avant 1958"});
  s.child("Jean", "Sylvie", {"Éric", homme, "1978-02-09"});
  s.child("Marc", "Léa", {"Théo", homme, "1990-01-15"});
  s.child("Marc", "Léa", {"Hugo", homme, "1990-01-15"});
  s.child("Anne", "Yann", {"Zoé", femme, "1992-03-28"});
  s.child("Anne", "Yann", {"Louis", homme, "1992-03-28"});
  s.child("Nadine", "Bruno", {"Sasha", "non-binaire", "1995-07-04"});
  s.child("Nadine", "Bruno", {"Malo", homme, "2013-04-08"});
  // An empty first name makes these entries unreachable for later steps, which is fine because no
  // link or attribute refers to them.
  s.child("Marc", "Léa", {"", "", "1988", "fausse-couche"});
  s.child("Marc", "Léa", {"", "", "1996", "ivg"});
  s.child("Nadine", "Bruno", {"", "", "1998", "mort-ne"});
  s.relative(kConjoint, "Camille", {"Alex", homme, "1986-01-22"});
  s.child("Camille", "Alex", {"Noa", homme, "2015-09-05"});
  s.child("Camille", "Alex", {"Iris", femme, "2019-06-12"});
  s.child("Camille", "Alex", {"", "", "", "grossesse"});
  s.relative(kPere, "Alex", {"Robert", homme, "1958-11-02"});
  s.relative(kMere, "Alex", {"Chantal", femme, "1961-01-30"});
  // Both partners already exist as children of other couples, so this step joins them instead of
  // adding anyone. It has to precede Emma, whose step looks for the union they share. Their
  // parents Marc and Anne are both siblings of Jean, hence the consanguinity set for this couple
  // further down.
  s.couple("Théo", "Zoé");
  s.child("Théo", "Zoé", {"Emma", femme, "2018-05-19"});
  s.twins("Théo", "Hugo", structural::kJumeauxMono);
  s.twins("Zoé", "Louis", structural::kJumeaux);
  s.link("Camille", "Marie", quality::kFusionnelle);
  s.link("Camille", "Sophie", quality::kProche);
  s.link("Camille", "Jean", quality::kDistante);
  s.link("Sophie", "Marie", quality::kConflictuelle);
  s.link("Sophie", "Jean", quality::kProcheConflictuelle);
  s.link("Éric", "Jean", quality::kRompue);
  s.link("Éric", "Marie", quality::kRompueReparee);
  s.link("Marc", "Anne", quality::kDistanteConflictuelle);
  s.link("Léa", "Anne", quality::kFusionnelleConflictuelle);
  s.link("Sophie", "Noa", quality::kNormale);
  // With a direction, the order of the names carries meaning: A to B runs from the first person to
  // the second, here from Paul to Marie. The mutual case below reads the same either way.
  s.link("Paul", "Marie", quality::kViolencePhysique, direction::kAToB);
  s.link("Renée", "Jean", quality::kViolencePsychologique, direction::kAToB);
  s.link("Bruno", "Sasha", quality::kNegligence, direction::kAToB);
  s.link("Yann", "Zoé", quality::kViolenceSexuelle, direction::kAToB);
  s.link("Hugo", "Sasha", quality::kViolencePhysique, direction::kMutuelle);
  // Kept as the last structural step, since the connectors depend on every parent and child added
  // above.
  s.linkHalfSiblings();

  using namespace event_type;
  // The first names must match the script exactly, accents included, because they are looked up as
  // handles. An entry that finds no node is passed over without an error.
  const PersonAttributes persons[] = {
      {.firstName = "Henri",
       .deathDate = "2012-01-08",
       .condition = condition::kIllnessPhysical,
       .notesKey = "exemple.note.Henri",
       .events = {{"1954-06-01", kMigration, "exemple.evt.Henri1"}, {"2012-01-08", kDeuil, "exemple.evt.Henri2"}}},
      {.firstName = "Renée",
       .deathDate = "2018-03-22",
       .condition = condition::kIllnessMental,
       .events = {{"1975-01-01", kPsy, "exemple.evt.Renee1"}}},
      {.firstName = "Paul",
       .deathDate = "2005-09-14",
       .condition = condition::kAddiction,
       .notesKey = "exemple.note.Paul",
       .events = {{"1988-04-02", kJustice, "exemple.evt.Paul1"}}},
      {.firstName = "Alice", .notesKey = "exemple.note.Alice", .manualAge = "89"},
      {.firstName = "Jean",
       .deathDate = "2020-04-15",
       .condition = condition::kAddiction,
       .notesKey = "exemple.note.Jean",
       .events = {{"1980-06-01", kAutre, "exemple.evt.Jean1"},
                  {"2019-11-03", kSante, "exemple.evt.Jean2"},
                  {"2020-04-15", kDeuil, "exemple.evt.Jean3"}},
       .household = "Foyer parental"},
      {.firstName = "Marie",
       .notesKey = "exemple.note.Marie",
       .events = {{"2020-04-15", kDeuil, "exemple.evt.Marie1"}},
       .household = "Foyer parental"},
      {.firstName = "Sylvie", .events = {{"1980-01-01", kAutre, "exemple.evt.Sylvie1"}}},
      {.firstName = "Marc", .condition = condition::kAddiction},
      {.firstName = "Léa", .condition = condition::kIllnessPhysical},
      {.firstName = "Anne", .events = {{"2001-09-01", kScolarite, "exemple.evt.Anne1"}}},
      {.firstName = "Nadine", .events = {{"1996-03-01", kMigration, "exemple.evt.Nadine1"}}},
      {.firstName = "Camille",
       .notesKey = "exemple.note.Camille",
       .events = {{"2003-09-01", kScolarite, "exemple.evt.Camille1"},
                  {"2020-04-15", kDeuil, "exemple.evt.Camille2"},
                  {"2021-01-10", kPsy, "exemple.evt.Camille3"}},
       .household = "Foyer de Camille"},
      {.firstName = "Sophie",
       .condition = condition::kRecovery,
       .notesKey = "exemple.note.Sophie",
       .events = {{"2019-02-01", kPsy, "exemple.evt.Sophie1"}}},
      {.firstName = "Éric",
       .condition = condition::kIllnessMental,
       .notesKey = "exemple.note.Eric",
       .events = {{"1998-01-01", kAutre, "exemple.evt.Eric1"}, {"2010-05-01", kTravail, "exemple.evt.Eric2"}}},
      {.firstName = "Alex", .household = "Foyer de Camille"},
      {.firstName = "Noa", .events = {{"2021-09-01", kScolarite, "exemple.evt.Noa1"}}, .household = "Foyer de Camille"},
      {.firstName = "Iris", .household = "Foyer de Camille"},
      {.firstName = "Sasha",
       .notesKey = "exemple.note.Sasha",
       .events = {{"2013-06-01", kViolence, "exemple.evt.Sasha1"}},
       .genderHistory = "assignee-femme"},
      {.firstName = "Zoé", .events = {{"2005-01-01", kViolence, "exemple.evt.Zoe1"}}},
      {.firstName = "Théo", .events = {{"2016-03-01", kTravail, "exemple.evt.Theo1"}}},
      {.firstName = "Robert", .deathDate = "2022-07-30", .events = {{"2022-07-30", kDeuil, "exemple.evt.Robert1"}}},
  };
  // Runs after the last step that can grow the node list, so each pointer stays good while it is
  // used.
  for (const PersonAttributes& attributes : persons) {
    if (Node* node = s.person(attributes.firstName)) setAttributes(*node, attributes);
  }
  // Set here as well because the index person comes from the caller, whose node need not carry the
  // mark.
  if (Node* camille = s.person("Camille")) metadataFor(*camille).isPatient = true;

  const CoupleAttributes couples[] = {
      {"Henri", "Renée", structural::kMariage, "1955-05-21"},
      {"Paul", "Alice", structural::kMariage, "1956-09-08"},
      {"Jean", "Marie", structural::kMariage, "1983-06-11", nullptr, nullptr, "exemple.note.JeanMarie"},
      {"Jean", "Sylvie", structural::kDivorce, "1976-04-03", "1979-06-01", "1980-11-20"},
      {"Marc", "Léa", structural::kUnionLibre, "1987-01-01"},
      {"Nadine", "Bruno", structural::kFiancailles, "1994-05-15"},
      {"Anne", "Yann", structural::kSeparation, "1989-07-22", "2008-02-14", nullptr, nullptr, quality::kConflictuelle},
      {"Camille", "Alex", structural::kMariage, "2012-09-15", nullptr, nullptr, nullptr, {}, "PACS puis mariage"},
      {"Théo",
       "Zoé",
       structural::kMariage,
       "2016-08-27",
       nullptr,
       nullptr,
       nullptr,
       {},
       nullptr,
       consanguinity::kForce},
      {"Robert", "Chantal", structural::kMariage, "1984-03-17"},
  };
  for (const CoupleAttributes& attributes : couples) {
    // Both halves of a couple receive the same values. Writing only one would leave the two edges
    // in disagreement, which reconcileCoupleData() would then have to settle.
    for (Edge* edge : s.coupleEdges(attributes.a, attributes.b)) setAttributes(edge->data, attributes);
  }
  // Only the kind of filiation changes. The structural type stays "filiation", so the edge is
  // still found as the child's origin.
  if (Edge* iris = s.origin("Iris")) iris->data.filiationKind = std::string(filiation::kAdoption);
  if (Edge* malo = s.origin("Malo")) malo->data.filiationKind = std::string(filiation::kPlacement);

  return std::move(s).result();
}

}  // namespace geno::doc
