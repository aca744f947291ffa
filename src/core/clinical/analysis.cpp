/*
 * Turns the stored node and edge lists of a genogram into counters, notable links,
 * inconsistencies, missing fields, conditions shared over generations and a dated timeline.
 * computeAnalysis first builds an id index and a list of couples, then passes both to the separate
 * rules, which fill one result. The index and the couples hold pointers and views into the
 * caller's vectors, so those must not change while an analysis runs; the result itself owns its
 * texts and ids. Generations are asked for through AnalysisMemo, which keeps them from one
 * analysis to the next. The last functions turn a finished result into marks per person and into
 * the node set that stays drawn while an item is isolated.
 */
#include "core/clinical/analysis.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

#include "core/base/whitespace.h"
#include "core/document/dates.h"
#include "core/document/graph.h"
#include "core/i18n/messages.h"
#include "core/layout/generations.h"
#include "core/notation/line_style.h"

namespace geno::clinical {
namespace {

using doc::Edge;
using doc::Node;

constexpr std::string_view kTimelineDash = " — ";

// A text made only of white space counts as missing, in the wide sense of trimWhiteSpace: a field
// holding just a no-break space is blank too.
bool isBlank(std::string_view text) { return trimWhiteSpace(text).empty(); }

// A node id list that keeps each id once, in the order of the first mention.
class IdList {
 public:
  void add(const std::string& id) {
    // The set answers whether the id is new and the vector keeps the order, so both must grow
    // together; insert reports false for a repeated id, which is then dropped.
    if (seen_.insert(id).second) ids_.push_back(id);
  }
  const std::vector<std::string>& ids() const { return ids_; }

 private:
  std::vector<std::string> ids_;
  std::unordered_set<std::string> seen_;
};

struct Index {
  // The keys are views of the nodes' own id strings, so the index is valid only as long as the
  // node vector is neither changed nor destroyed.
  std::unordered_map<std::string_view, const Node*> byId;
  const Node* find(std::string_view id) const {
    const auto it = byId.find(id);
    return it == byId.end() ? nullptr : it->second;
  }
  // Gives null both for an unknown id and for a node that is no person, such as a union, so
  // callers need a single test.
  const Node* person(std::string_view id) const {
    const Node* node = find(id);
    return node && doc::isPerson(*node) ? node : nullptr;
  }
};

Index indexNodes(const std::vector<Node>& nodes) {
  Index index;
  for (const Node& node : nodes) index.byId.emplace(node.id, &node);  // the first of a duplicated id
  return index;
}

// Persons with a life symbol are left out of the person counters, the generation patterns, the
// timeline and the missing fields. They can still be partners or link ends, and analysisMarks
// still lists them.
bool isCounted(const Node& person) { return !doc::hasLifeSymbol(doc::identityOf(person)); }

// Accepts null, and gives the same "no name" label for a missing person as for a blank first name,
// so a joined text never has a gap.
std::string shortName(const Node* person) {
  if (!person) return i18n::translate("notation.sansNom");
  const std::string& first = doc::textOf(doc::identityOf(*person).firstName);
  return isBlank(first) ? i18n::translate("notation.sansNom") : first;
}

// Goes by whether parseDate accepts the text, so a field that is filled in but cannot be read
// counts as having no date.
bool isRecognised(const std::optional<std::string>& date) { return doc::parseDate(doc::textOf(date)).has_value(); }

// A known quality other than "normale": an unknown value is drawn, and so
// read, as "normale".
bool isMeaningfulQuality(std::string_view quality) {
  return quality != doc::quality::kNormale &&
         (doc::isOneOf(quality, doc::kQualities) || doc::isOneOf(quality, doc::kAbuseQualities));
}

// A union as the analysis reads it: its couple edges in edge order and the
// partners that exist, each once.
struct Couple {
  // couplesOf sets this for each couple it builds; nodeIds reads it without a test, so a Couple
  // made elsewhere needs it too.
  const Node* node = nullptr;
  std::vector<const Edge*> coupleEdges;
  std::vector<const Node*> partners;

  std::vector<std::string> partnerShortNames() const {
    std::vector<std::string> names;
    for (const Node* partner : partners) names.push_back(shortName(partner));
    return names;
  }
  // The union, then its partners.
  std::vector<std::string> nodeIds() const {
    // The union's id has to be in the list: Isolation fades an edge as soon as one end is outside
    // the set, so with the partners alone the couple's own lines would be dimmed.
    std::vector<std::string> ids{node->id};
    for (const Node* partner : partners) ids.push_back(partner->id);
    return ids;
  }
  // The distinct (date, description) pairs of the couple edges' timelines:
  // both edges of a couple carry the same events.
  std::vector<std::pair<std::string, std::string>> distinctEvents() const {
    // Pairs are compared as exact texts: an event present on both edges comes out once, but the
    // same event dated "1990" on one edge and "1990-05-12" on the other comes out twice.
    std::vector<std::pair<std::string, std::string>> events;
    std::set<std::pair<std::string, std::string>> seen;
    for (const Edge* edge : coupleEdges) {
      for (const doc::EdgeEvent& event : edge->data.timeline.value_or(std::vector<doc::EdgeEvent>{})) {
        std::pair<std::string, std::string> key{doc::textOf(event.date), doc::textOf(event.description)};
        // The set takes a copy of the pair, so moving the key into the list afterwards is
        // harmless; the list keeps the order of first mention.
        if (seen.insert(key).second) events.push_back(std::move(key));
      }
    }
    return events;
  }
};

// Couples in the order of their first couple edge; couple edges to a union
// that does not exist are skipped.
std::vector<Couple> couplesOf(const std::vector<Edge>& edges, const Index& index) {
  std::vector<Couple> couples;
  // Holds positions rather than pointers, because the vector of couples may move its elements when
  // it grows.
  std::unordered_map<std::string_view, std::size_t> position;
  for (const Edge& edge : edges) {
    if (!doc::isCoupleEdge(edge)) continue;
    const Node* unionNode = index.find(edge.target);
    if (!unionNode) continue;
    // The current size is the position a new couple will get, so it has to be read before
    // push_back; for a known union emplace changes nothing and gives back the earlier position.
    auto [it, inserted] = position.emplace(unionNode->id, couples.size());
    if (inserted) couples.push_back({unionNode, {}, {}});
    Couple& couple = couples[it->second];
    // The edge is kept even if its partner does not exist or was already met, so coupleEdges can
    // be longer than partners. Rules that ask whether a union has one line or two must count the
    // edges.
    couple.coupleEdges.push_back(&edge);
    const Node* partner = index.find(edge.source);
    // Comparing pointers is enough, as the index gives one node for an id: two edges from the same
    // person to one union add that person once.
    if (partner && std::find(couple.partners.begin(), couple.partners.end(), partner) == couple.partners.end()) {
      couple.partners.push_back(partner);
    }
  }
  return couples;
}

// Adds up facts under category keys. The amount and the node list are separate: a person with
// three events adds 3 to the number but one id to the nodes.
class Counters {
 public:
  void add(std::string_view cle, int amount, const std::vector<std::string>& ids) {
    Tally& tally = tallies_[std::string(cle)];
    tally.n += amount;
    for (const std::string& id : ids) tally.nodes.add(id);
  }
  std::vector<Counter> result() const {
    std::vector<Counter> out;
    // Walks the category table and not the map, which gives the display order instead of the
    // alphabetical one. A key absent from that table is tallied but never comes out, so a new
    // counter needs an entry there.
    for (const CounterCategory& c : kCounterCategories) {
      const auto it = tallies_.find(std::string(c.cle));
      if (it == tallies_.end() || it->second.n <= 0) continue;
      out.push_back({std::string(c.cle), std::string(c.couleur), i18n::translate(c.libelleKey), it->second.n,
                     it->second.nodes.ids()});
    }
    return out;
  }

 private:
  struct Tally {
    int n = 0;
    IdList nodes;
  };
  std::map<std::string, Tally> tallies_;
};

// Any quality other than the broken one is worded as abuse, so callers must first check that it is
// one or the other, as both do.
std::string linkText(std::string_view quality, const std::string& noms) {
  if (quality == doc::quality::kRompue) return i18n::translate("analyse.lien.rompu", {{"noms", noms}});
  return i18n::translate("analyse.lien.violence",
                         {{"maltraitance", i18n::translate(doc::qualityKey(quality))}, {"noms", noms}});
}

// The arrow stands between source on the left and target on the right, so a B to A direction
// points left. Any value that is neither mutual nor B to A reads as source to target.
std::string_view arrowFor(std::string_view direction) {
  if (direction == doc::direction::kMutuelle) return " ↔ ";
  if (direction == doc::direction::kBToA) return " ← ";
  return " → ";
}

void countPersons(const std::vector<Node>& nodes, Counters& counters) {
  for (const Node& node : nodes) {
    if (!doc::isPerson(node) || !isCounted(node)) continue;
    const doc::Identity& identity = doc::identityOf(node);
    for (const std::string& condition :
         doc::canonicalClinical(identity.clinical.value_or(std::vector<std::string>{}))) {
      // The condition's own name is the counter key, so the names canonicalClinical gives must
      // match the keys in kCounterCategories to be shown.
      counters.add(condition, 1, {node.id});
    }
    if (doc::countsAsDeceased(identity)) counters.add("deces", 1, {node.id});
    const auto& timeline = doc::metadataOf(node).timeline;
    // Counts the events as stored, while familyTimeline leaves out those without a description or
    // a readable date: three events with one undated add 3 here and two lines there.
    if (timeline && !timeline->empty()) counters.add("evenements", static_cast<int>(timeline->size()), {node.id});
  }
}

void countCouples(const std::vector<Couple>& couples, Counters& counters, std::vector<NotableLink>& links) {
  for (const Couple& couple : couples) {
    const std::string noms = i18n::joinWithAnd(couple.partnerShortNames());
    const std::vector<std::string> ids = couple.nodeIds();
    // The first edge that says separation or divorce settles the matter and ends the loop, so a
    // union whose two edges both say divorce counts once, not twice.
    for (const Edge* edge : couple.coupleEdges) {
      const std::string_view type = doc::structuralTypeOf(edge->data);
      if (type != doc::structural::kSeparation && type != doc::structural::kDivorce) continue;
      counters.add("separation", 1, ids);
      const char* key = type == doc::structural::kDivorce ? "analyse.lien.divorce" : "analyse.lien.separation";
      links.push_back({"separation", i18n::translate(key, {{"noms", noms}}), ids});
      break;
    }
    // Only the first quality that is neither empty nor "normale" is considered. The break stands
    // outside the inner test, so that quality ends the search even when it is neither broken nor
    // abusive.
    for (const Edge* edge : couple.coupleEdges) {
      const std::string& quality = doc::textOf(edge->data.emotionalType);
      if (quality.empty() || quality == doc::quality::kNormale) continue;
      if (quality == doc::quality::kRompue || doc::isAbuseQuality(quality)) {
        const std::string_view cle = quality == doc::quality::kRompue ? "rompu" : "violence";
        counters.add(cle, 1, ids);
        links.push_back({std::string(cle), linkText(quality, noms), ids});
      }
      break;
    }
    // Uses the distinct events, since both edges of a couple carry the same ones; adding up the
    // two timelines would double the number.
    const auto events = couple.distinctEvents();
    if (!events.empty()) counters.add("evenements", static_cast<int>(events.size()), ids);
  }
}

// Emotional, sibling and twin links between two persons.
void countTransversal(const std::vector<Edge>& edges, const Index& index, Counters& counters,
                      std::vector<NotableLink>& links) {
  for (const Edge& edge : edges) {
    // Couple edges are left to countCouples, which counts them per union; taking them here as well
    // would count the same fact again.
    if (doc::isCoupleEdge(edge) || doc::isFiliationEdge(edge)) continue;
    const Node* source = index.person(edge.source);
    const Node* target = index.person(edge.target);
    if (!source || !target) continue;
    const std::string_view quality = doc::emotionalTypeOf(edge.data);
    const std::vector<std::string> ids{source->id, target->id};
    // A break has no direction and gets a fixed sign between the names, whereas abuse is written
    // with an arrow that follows the edge's direction.
    if (quality == doc::quality::kRompue) {
      counters.add("rompu", 1, ids);
      links.push_back({"rompu", linkText(quality, shortName(source) + " ⇸ " + shortName(target)), ids});
    } else if (doc::isAbuseQuality(quality)) {
      counters.add("violence", 1, ids);
      const std::string noms =
          shortName(source) + std::string(arrowFor(doc::directionOf(edge.data))) + shortName(target);
      links.push_back({"violence", linkText(quality, noms), ids});
    }
  }
}

std::vector<GenerationPattern> generationPatterns(const std::vector<Node>& nodes, const std::vector<Edge>& edges,
                                                 AnalysisMemo& memo) {
  const auto patient = std::find_if(nodes.begin(), nodes.end(),
                                    [](const Node& node) { return doc::isPerson(node) && doc::isPatient(node); });
  // Generations are numbered from the patient, so a family without one has no patterns. With
  // several, the first in node order is the reference.
  if (patient == nodes.end()) return {};
  const layout::Generations& generations = memo.generations(nodes, edges, patient->id);
  const auto generationOf = [&generations](const std::string& id) {
    const auto it = generations.find(id);
    // A person the layout gave no generation reads as generation 0, so the lookup needs no failure
    // case.
    return it == generations.end() ? 0 : it->second;
  };
  const int reference = generationOf(patient->id);

  // Each counted person's conditions, read once for every condition.
  std::vector<std::pair<const Node*, std::vector<std::string>>> conditionsOf;
  for (const Node& node : nodes) {
    if (!doc::isPerson(node) || !isCounted(node)) continue;
    const auto& clinical = doc::identityOf(node).clinical;
    if (!clinical || clinical->empty()) continue;
    conditionsOf.emplace_back(&node, doc::canonicalClinical(*clinical));
  }

  std::vector<GenerationPattern> patterns;
  for (std::string_view condition : doc::kConditions) {
    std::vector<const Node*> carriers;
    for (const auto& [node, clinical] : conditionsOf) {
      if (std::find(clinical.begin(), clinical.end(), condition) != clinical.end()) carriers.push_back(node);
    }
    std::set<int> distinct;
    for (const Node* carrier : carriers) distinct.insert(generationOf(carrier->id));
    // A condition must span two generations to be a pattern: three siblings who share it are all
    // in one generation and give nothing.
    if (carriers.size() < 2 || distinct.size() < 2) continue;

    // Generation numbers grow downwards, so the detail runs from ancestors to descendants.
    // Carriers in generations 2, 0 and 1 with the patient in 1 read G-1, G0, G+1; the stable sort
    // keeps node order inside a generation.
    std::stable_sort(carriers.begin(), carriers.end(),
                     [&](const Node* a, const Node* b) { return generationOf(a->id) < generationOf(b->id); });
    GenerationPattern pattern;
    pattern.cle = std::string(condition);
    // The number in the text is that of distinct generations, not of carriers: four carriers over
    // two generations give 2.
    pattern.texte = i18n::translate(
        "analyse.schema.generations",
        {{"libelle", i18n::translate(doc::conditionKey(condition))}, {"n", static_cast<int>(distinct.size())}});
    for (const Node* carrier : carriers) {
      if (!pattern.detail.empty()) pattern.detail += " → ";
      pattern.detail += shortName(carrier) + " (" + relativeGeneration(generationOf(carrier->id), reference) + ")";
      pattern.noeuds.push_back(carrier->id);
    }
    patterns.push_back(std::move(pattern));
  }
  return patterns;
}

std::vector<TimelineEntry> familyTimeline(const std::vector<Node>& nodes, const std::vector<Couple>& couples) {
  std::vector<TimelineEntry> entries;
  const auto add = [&entries](std::string_view date, const std::string& text) {
    // An entry whose date cannot be read is dropped without notice, as it would have no place in
    // the order; for a death, missingFields reports the unread date.
    if (const auto read = timelineDate(date)) entries.push_back({read->tri, read->affiche, text});
  };
  for (const Node& node : nodes) {
    if (!doc::isPerson(node) || !isCounted(node)) continue;
    for (const doc::PersonEvent& event : doc::metadataOf(node).timeline.value_or(std::vector<doc::PersonEvent>{})) {
      const std::string& description = doc::textOf(event.description);
      if (isBlank(description)) continue;
      add(doc::textOf(event.date), shortName(&node) + std::string(kTimelineDash) + description);
    }
    const doc::Identity& identity = doc::identityOf(node);
    if (doc::countsAsDeceased(identity)) {
      add(doc::textOf(identity.deathDate), i18n::translate("analyse.chrono.deces", {{"nom", shortName(&node)}}));
    }
  }
  for (const Couple& couple : couples) {
    const std::string noms = i18n::joinWithAnd(couple.partnerShortNames());
    for (const auto& [date, description] : couple.distinctEvents()) {
      if (isBlank(description)) continue;
      add(date, noms + std::string(kTimelineDash) + description);
    }
  }
  // The keys compare as plain text, which works because years are padded to four digits. "1990"
  // comes before "1990-05-12", being its prefix, and equal keys keep the order of insertion,
  // persons before couples.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const TimelineEntry& a, const TimelineEntry& b) { return a.tri < b.tri; });
  return entries;
}

// The number is passed apart from the ids because it is not always their count: the item for
// undated unions counts unions but lists their partners as well.
AnalysisItem item(std::string cle, std::string_view libelleKey, std::string_view aideKey, const IdList& ids, int n) {
  return {std::move(cle), i18n::translate(libelleKey), i18n::translate(aideKey), n, ids.ids()};
}

std::vector<AnalysisItem> missingFields(const std::vector<Node>& nodes, const std::vector<Edge>& edges,
                                        const std::vector<Couple>& couples, const Index& index) {
  IdList deaths;
  IdList births;
  for (const Node& node : nodes) {
    if (!doc::isPerson(node) || !isCounted(node)) continue;
    const doc::Identity& identity = doc::identityOf(node);
    if (doc::countsAsDeceased(identity) && !isRecognised(identity.deathDate)) deaths.add(node.id);
    // An age typed by hand makes up for a missing birth date here, though not in the sibling rule
    // below, which needs the dates themselves.
    if (!isRecognised(identity.birthDate) && isBlank(doc::textOf(identity.manualAge))) births.add(node.id);
  }

  // Siblings grouped by the union their filiation line (the first filiation
  // edge to them) comes from.
  std::unordered_map<std::string_view, const Edge*> originOf;
  for (const Edge& edge : edges) {
    // emplace leaves an existing entry alone, so a later filiation edge to the same child does not
    // move it to another sibling group.
    if (doc::isFiliationEdge(edge)) originOf.emplace(edge.target, &edge);
  }
  std::vector<std::string_view> unionOrder;
  std::unordered_map<std::string_view, std::vector<const Node*>> childrenOf;
  for (const Node& node : nodes) {
    if (!doc::isPerson(node) || !isCounted(node)) continue;
    const auto origin = originOf.find(node.id);
    const Node* source = origin == originOf.end() ? nullptr : index.find(origin->second->source);
    // A child linked straight to a parent rather than to a union joins no sibling group.
    if (!source || !doc::isUnion(*source)) continue;
    auto& children = childrenOf[source->id];
    // An empty list means this is the union's first child, so the test must come before the push;
    // it puts each union in unionOrder once and keeps the output independent of the hash map's
    // order.
    if (children.empty()) unionOrder.push_back(source->id);
    if (std::find(children.begin(), children.end(), &node) == children.end()) children.push_back(&node);
  }
  IdList siblings;
  for (std::string_view unionId : unionOrder) {
    const auto& children = childrenOf[unionId];
    const bool unordered = std::any_of(children.begin(), children.end(), [](const Node* child) {
      return !isRecognised(doc::identityOf(*child).birthDate);
    });
    // One child without a readable birth date is enough to leave the order open, so the whole
    // group is listed, dated children included. An only child has no order to miss.
    if (children.size() < 2 || !unordered) continue;
    for (const Node* child : children) siblings.add(child->id);
  }

  IdList undated;
  int undatedUnions = 0;
  for (const Couple& couple : couples) {
    // Unions with a single couple edge are not asked for a date.
    if (couple.coupleEdges.size() < 2) continue;
    // One sign of a date on either edge is enough: a label on the line or an event with a readable
    // date.
    const bool dated = std::any_of(couple.coupleEdges.begin(), couple.coupleEdges.end(), [](const Edge* edge) {
      if (!isBlank(notation::lineLabelText(edge->data))) return true;
      const auto& timeline = edge->data.timeline;
      return timeline && std::any_of(timeline->begin(), timeline->end(),
                                     [](const doc::EdgeEvent& event) { return isRecognised(event.date); });
    });
    if (dated) continue;
    // Counted apart from the ids: two undated unions that share a partner give n = 2 but five ids,
    // two unions and three persons.
    ++undatedUnions;
    for (const std::string& id : couple.nodeIds()) undated.add(id);
  }

  std::vector<AnalysisItem> items;
  const auto count = [](const IdList& ids) { return static_cast<int>(ids.ids().size()); };
  if (!deaths.ids().empty()) {
    items.push_back(item("manque-deces", "analyse.manque.deces", "analyse.manque.deces.aide", deaths, count(deaths)));
  }
  if (!births.ids().empty()) {
    items.push_back(
        item("manque-naissance", "analyse.manque.naissance", "analyse.manque.naissance.aide", births, count(births)));
  }
  if (!siblings.ids().empty()) {
    items.push_back(item("manque-ordre-fratrie", "analyse.manque.fratrie", "analyse.manque.fratrie.aide", siblings,
                         count(siblings)));
  }
  if (!undated.ids().empty()) {
    items.push_back(
        item("manque-date-union", "analyse.manque.union", "analyse.manque.union.aide", undated, undatedUnions));
  }
  return items;
}

// The people a line joins, by full name: a couple's partners, a filiation's
// parents then child, the two ends of any other line.
std::vector<std::string> linePeople(const Edge& edge, const Index& index, const std::vector<Couple>& couples) {
  std::vector<std::string> names;
  // An id that is unknown or not a person adds no name, so the result may be shorter than the
  // line's number of ends, or even empty.
  const auto addPerson = [&](std::string_view id) {
    if (const Node* person = index.person(id)) names.push_back(doc::personDisplayName(*person));
  };
  const auto addPartners = [&](std::string_view unionId) {
    const auto couple = std::find_if(couples.begin(), couples.end(),
                                     [unionId](const Couple& c) { return c.node->id == unionId; });
    // A union that no couple edge reaches is not among the couples, so the child of such a union
    // is named alone.
    if (couple == couples.end()) return;
    for (const Node* partner : couple->partners) addPerson(partner->id);
  };
  if (doc::isCoupleEdge(edge)) {
    addPartners(edge.target);
    return names;
  }
  if (doc::isFiliationEdge(edge)) {
    const Node* source = index.find(edge.source);
    if (source && doc::isUnion(*source)) {
      addPartners(source->id);
    } else {
      addPerson(edge.source);
    }
    addPerson(edge.target);
    return names;
  }
  addPerson(edge.source);
  addPerson(edge.target);
  return names;
}

std::vector<AnalysisItem> inconsistencies(const std::vector<Edge>& edges, const std::vector<Couple>& couples,
                                          const Index& index) {
  std::vector<AnalysisItem> items;

  for (const doc::CoupleDifference& difference : doc::coupleDisagreements(edges)) {
    if (!index.find(difference.unionId)) continue;
    std::vector<std::string> names;
    std::vector<std::string> ids{difference.unionId};
    // The disagreement is still reported if a partner is missing; only that partner's name and id
    // are left out.
    for (const std::string& partnerId : {difference.leftPartnerId, difference.rightPartnerId}) {
      if (const Node* partner = index.find(partnerId)) {
        names.push_back(shortName(partner));
        ids.push_back(partner->id);
      }
    }
    AnalysisItem disagreement;
    // The key is built from the union and the field, not from a position in the list, so an item
    // isolated by the user is found again by isolationFor after a new analysis.
    disagreement.cle = "desaccord-" + difference.unionId + "-" + difference.field;
    disagreement.libelle = i18n::translate(
        "analyse.desaccord.libelle",
        {{"noms", i18n::joinWithAnd(names)}, {"champ", i18n::translate("analyse.champ." + difference.field)}});
    disagreement.aide =
        i18n::translate("analyse.desaccord.aide",
                        {{"gauche", difference.left}, {"droite", difference.right}, {"retenu", difference.right}});
    disagreement.n = 1;
    disagreement.noeuds = std::move(ids);
    items.push_back(std::move(disagreement));
  }

  for (const Couple& couple : couples) {
    // Concerns unions with exactly one couple edge that is marked as separated or divorced; with
    // two or more edges the union is passed over.
    if (couple.coupleEdges.size() != 1) continue;
    const Edge& edge = *couple.coupleEdges.front();
    const std::string_view type = doc::structuralTypeOf(edge.data);
    if (type != doc::structural::kSeparation && type != doc::structural::kDivorce) continue;
    const Node* partner = index.find(edge.source);
    AnalysisItem rupture;
    rupture.cle = "rupture-invisible-" + couple.node->id;
    rupture.libelle =
        i18n::translate("analyse.rupture.libelle",
                        {{"nom", partner ? shortName(partner) : i18n::translate("analyse.rupture.uneUnion")},
                         {"type", i18n::translate(type == doc::structural::kDivorce ? "analyse.rupture.divorce"
                                                                                    : "analyse.rupture.separation")}});
    rupture.aide = i18n::translate("analyse.rupture.aide");
    rupture.n = 1;
    if (partner) rupture.noeuds.push_back(partner->id);
    rupture.noeuds.push_back(couple.node->id);
    items.push_back(std::move(rupture));
  }

  // One item per line (both couple edges of a union are one line); its nodes
  // gather the ends of every edge that gave it.
  std::vector<AnalysisItem> muted;
  // Runs in step with muted: the same position means the same item in both, and mutedAt maps a key
  // to that position. The ids are gathered apart because IdList drops repeats, which the plain
  // vector in AnalysisItem does not.
  std::vector<IdList> mutedNodes;
  std::unordered_map<std::string, std::size_t> mutedAt;
  for (const Edge& edge : edges) {
    const std::string& quality = doc::textOf(edge.data.emotionalType);
    if (!isMeaningfulQuality(quality) || !notation::isMutedQuality(edge.data)) continue;
    const Node* source = index.find(edge.source);
    const Node* target = index.find(edge.target);
    if (!source || !target) continue;
    // The two edges of a couple share the union as target and so fall under one key, while any
    // other edge uses its own id. As the quality is part of the key, a couple whose edges carry
    // two different muted qualities gives two items.
    const std::string key = "qualite-muette-" + (doc::isCoupleEdge(edge) ? edge.target : edge.id) + "-" + quality;
    auto [it, inserted] = mutedAt.emplace(key, muted.size());
    if (inserted) {
      AnalysisItem entry;
      entry.cle = key;
      entry.libelle = i18n::translate("analyse.qualiteMuette.libelle",
                                      {{"noms", i18n::joinWithAnd(linePeople(edge, index, couples))},
                                       {"qualite", i18n::translate(doc::qualityKey(quality))}});
      entry.aide = i18n::translate("analyse.qualiteMuette.aide");
      entry.n = 1;
      muted.push_back(std::move(entry));
      // Must follow each push to muted, or the positions in mutedAt would point at the wrong node
      // list.
      mutedNodes.emplace_back();
    }
    mutedNodes[it->second].add(source->id);
    mutedNodes[it->second].add(target->id);
  }
  for (std::size_t i = 0; i < muted.size(); ++i) {
    // The lists are copied only after all edges are read, because a later edge can still add its
    // ends to an earlier item.
    muted[i].noeuds = mutedNodes[i].ids();
    items.push_back(std::move(muted[i]));
  }
  return items;
}

}  // namespace

std::optional<TimelineDate> timelineDate(std::string_view text) {
  const std::optional<doc::ParsedDate> parsed = doc::parseDate(text);
  if (!parsed) return std::nullopt;
  // Tests only the form, since parseDate has already accepted the text. The length comes first so
  // that the fixed positions exist. "1990-05-12" sorts as it is and is shown as "12/05/1990".
  const bool isoDay = text.size() == 10 && text[4] == '-' && text[7] == '-' &&
                      std::all_of(text.begin(), text.end(), [](char c) { return c == '-' || (c >= '0' && c <= '9'); });
  if (isoDay) {
    return TimelineDate{std::string(text), std::string(text.substr(8, 2)) + "/" + std::string(text.substr(5, 2)) + "/" +
                                               std::string(text.substr(0, 4))};
  }
  std::array<char, 8> digits{};
  // Padding to four digits keeps text order equal to year order: 987 becomes "0987" and sorts
  // before "1990", which a bare "987" would not.
  std::snprintf(digits.data(), digits.size(), "%04d", parsed->annee);
  const std::string year(digits.data());
  // The qualifier changes only what is shown. A date before, around or after 1950 sorts under
  // "1950" like the plain year, so their order among themselves is that of insertion.
  switch (parsed->qualificatif) {
    case doc::Qualificatif::kVers:
      return TimelineDate{year, i18n::translate("analyse.date.vers", {{"annee", year}})};
    case doc::Qualificatif::kAvant:
      return TimelineDate{year, i18n::translate("analyse.date.avant", {{"annee", year}})};
    case doc::Qualificatif::kApres:
      return TimelineDate{year, i18n::translate("analyse.date.apres", {{"annee", year}})};
    case doc::Qualificatif::kExact:
      break;
  }
  return TimelineDate{year, year};
}

std::string relativeGeneration(int generation, int reference) {
  // With reference 1, generation 3 gives 2 and "G+2", and generation 0 gives -1 and "G-1"; the
  // sign is in the prefix, so the number is written without it.
  const int relative = generation - reference;
  if (relative == 0) return "G0";
  return (relative > 0 ? "G+" : "G-") + std::to_string(relative > 0 ? relative : -relative);
}

AnalysisResult computeAnalysis(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges) {
  // This memo lives for one call, so the generations are worked out anew each time; callers that
  // analyse the same family repeatedly should keep a memo and use the other overload.
  AnalysisMemo memo;
  return computeAnalysis(nodes, edges, memo);
}

AnalysisResult computeAnalysis(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges,
                               AnalysisMemo& memo) {
  const Index index = indexNodes(nodes);
  const std::vector<Couple> couples = couplesOf(edges, index);

  AnalysisResult result;
  Counters counters;
  countPersons(nodes, counters);
  // Both link rules append to the same list, so this order puts the links of couples before those
  // between other persons. The counters may be read only after the three counting calls.
  countCouples(couples, counters, result.liensMarquants);
  countTransversal(edges, index, counters, result.liensMarquants);
  result.compteurs = counters.result();
  result.incoherences = inconsistencies(edges, couples, index);
  result.manques = missingFields(nodes, edges, couples, index);
  result.schemas = generationPatterns(nodes, edges, memo);
  result.chronologie = familyTimeline(nodes, couples);
  return result;
}

// The reference points into the memo and its content may be replaced by the next call with another
// shape, so it must not be kept past that.
const layout::Generations& AnalysisMemo::generations(const std::vector<doc::Node>& nodes,
                                                     const std::vector<doc::Edge>& edges,
                                                     std::string_view patientId) {
  // Everything the generations read: the patient, the nodes' ids and kinds
  // in order, and the couple and filiation edges' ends; each text after its
  // length, so that no id can pass for two.
  std::string shape;
  shape.reserve(24 * (nodes.size() + edges.size()));
  // An entry is kind, length, colon and text: a person with the id "ab" adds "p2:ab". If
  // computeGenerations comes to read anything more, it has to be added to this text, or a change
  // to it would go unnoticed and old generations would be returned.
  const auto add = [&shape](char kind, std::string_view text) {
    shape += kind;
    shape += std::to_string(text.size());
    shape += ':';
    shape += text;
  };
  add('P', patientId);
  for (const doc::Node& node : nodes) add(doc::isUnion(node) ? 'u' : doc::isPerson(node) ? 'p' : 'o', node.id);
  for (const doc::Edge& edge : edges) {
    const bool couple = doc::isCoupleEdge(edge);
    const bool filiation = doc::isFiliationEdge(edge);
    if (!couple && !filiation) continue;
    // An edge may be both couple and filiation, and gets its own letter so that losing one of the
    // two roles changes the shape.
    add(couple && filiation ? 'b' : couple ? 'c' : 'f', edge.source);
    add('>', edge.target);
  }
  if (!known_ || shape != shape_) {
    generations_ = layout::computeGenerations(nodes, edges, patientId);
    // The shape is stored only after the computation has succeeded; if that throws, the memo still
    // holds the earlier shape with the generations that belong to it.
    shape_ = std::move(shape);
    known_ = true;
  }
  return generations_;
}

std::string joinMarkLabels(const std::vector<Mark>& marks, std::string_view separator) {
  std::string out;
  for (const Mark& mark : marks) {
    if (!out.empty()) out += separator;
    out += mark.libelle;
  }
  return out;
}

std::vector<PersonMarks> analysisMarks(const std::vector<Counter>& counters, const std::vector<doc::Node>& nodes) {
  // One set per counter, at the same position as the counter, so that each person is looked up
  // without scanning the lists. The sets hold views of the counters' ids and live only for this
  // call.
  std::vector<std::unordered_set<std::string_view>> members;
  for (const Counter& counter : counters) members.emplace_back(counter.noeuds.begin(), counter.noeuds.end());
  std::vector<PersonMarks> out;
  for (const Node& node : nodes) {
    if (!doc::isPerson(node)) continue;
    PersonMarks marks{node.id, {}};
    for (std::size_t i = 0; i < counters.size(); ++i) {
      if (members[i].contains(node.id)) marks.marks.push_back({counters[i].couleur, counters[i].libelle});
    }
    // A person in no counter is still listed, with empty marks, so the result has one entry per
    // person node.
    out.push_back(std::move(marks));
  }
  return out;
}

std::optional<Isolation> isolationFor(const AnalysisResult& result, const std::optional<std::string>& isolatedKey) {
  if (!isolatedKey) return std::nullopt;
  // Copies the ids, so the isolation stays usable when the result it came from is replaced.
  const auto build = [](const std::vector<std::string>& ids) {
    return Isolation{std::unordered_set<std::string>(ids.begin(), ids.end())};
  };
  for (const Counter& counter : result.compteurs) {
    if (counter.cle == *isolatedKey) return build(counter.noeuds);
  }
  // Counters were searched first, then come inconsistencies and missing fields; the first item
  // with the key wins, so keys should stay distinct across the three lists.
  for (const auto* list : {&result.incoherences, &result.manques}) {
    for (const AnalysisItem& entry : *list) {
      if (entry.cle == *isolatedKey) return build(entry.noeuds);
    }
  }
  return std::nullopt;
}

std::optional<std::string> toggleIsolation(const std::optional<std::string>& isolatedKey, std::string_view clickedKey) {
  // An empty optional equals no key, so with nothing isolated a click always isolates. With
  // "deces" isolated, a click on "deces" releases it and a click on "rompu" moves to "rompu".
  if (isolatedKey == clickedKey) return std::nullopt;
  return std::string(clickedKey);
}

}  // namespace geno::clinical
