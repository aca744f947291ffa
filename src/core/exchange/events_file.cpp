/*
 * Flattens the persons and couple edges of a genogram into one list of events, then filters, sorts
 * and exports it as JSON. Events are built by one function, which derives the sort text and year
 * that ordering and filtering depend on. Each event also gets a key made from its owner's id and
 * its kind or entry position; filtering and sorting carry it along, and the export uses it to pick
 * the checked events. The record is built first and turned into text by a separate call.
 */
#include "core/exchange/events_file.h"

#include <algorithm>
#include <utility>

#include "core/base/whitespace.h"
#include "core/document/dates.h"
#include "core/document/graph.h"
#include "core/exchange/json_text.h"
#include "core/i18n/locale_rules.h"
#include "core/i18n/messages.h"

namespace geno::exchange {
namespace {

// Compares characters directly because std::isdigit is undefined for negative char values, which
// bytes of accented text can have.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// "1985-03-02" as typed (trimmed) when it has that exact shape; otherwise the
// year of a date that reads; otherwise none.
std::optional<std::string> sortText(std::string_view date) {
  const std::string_view trimmed = trimWhiteSpace(date);
  // The length test comes first so that the fixed indexes stay inside the text. Only the shape
  // counts: month and day are not checked against a calendar.
  const bool fullShape = trimmed.size() == 10 && trimmed[4] == '-' && trimmed[7] == '-' &&
                         std::all_of(trimmed.begin(), trimmed.begin() + 4, isDigit) && isDigit(trimmed[5]) &&
                         isDigit(trimmed[6]) && isDigit(trimmed[8]) && isDigit(trimmed[9]);
  if (fullShape) return std::string(trimmed);
  // A date in another readable form keeps only its year here, so its month and day have no effect
  // on the order.
  if (const auto parsed = doc::parseDate(date)) return std::to_string(parsed->annee);
  return std::nullopt;
}

DossierEvent makeEvent(std::string cle, std::string_view categorie, std::string_view date,
                       std::vector<EventPerson> personnes, std::string libelle = {}, std::string type = {}) {
  DossierEvent event;
  event.cle = std::move(cle);
  event.categorie = std::string(categorie);
  event.date = std::string(date);
  event.tri = sortText(date);
  // The sort text starts with the year in both forms, so "1985-03-02" and "1985" both give 1985.
  // Without sort text the year stays empty, and stoi is not called on nothing.
  if (event.tri) event.annee = std::stoi(event.tri->substr(0, 4));
  event.personnes = std::move(personnes);
  event.libelle = std::move(libelle);
  event.type = std::move(type);
  return event;
}

EventPerson eventPerson(const doc::Node& node) { return {node.id, doc::personDisplayName(node)}; }

// Keys start with "p:" and the person's id: the second chronology entry of person a1 gets
// "p:a1:tl:1". The number is the stored position, so it shifts when an earlier entry is deleted.
void collectPersonEvents(const doc::Node& person, std::vector<DossierEvent>& out) {
  const doc::Identity& identity = doc::identityOf(person);
  const std::string prefix = "p:" + person.id + ":";
  const std::vector<EventPerson> who{eventPerson(person)};
  const std::string& birth = doc::textOf(identity.birthDate);
  if (!birth.empty()) out.push_back(makeEvent(prefix + "naissance", "naissance", birth, who));
  const std::string& death = doc::textOf(identity.deathDate);
  // A death date alone is not enough: the person must also count as deceased.
  if (doc::countsAsDeceased(identity) && !death.empty())
    out.push_back(makeEvent(prefix + "deces", "deces", death, who));
  const auto& timeline = doc::metadataOf(person).timeline;
  if (!timeline) return;
  for (std::size_t k = 0; k < timeline->size(); ++k) {
    const doc::PersonEvent& entry = (*timeline)[k];
    // Unlike births and deaths, a chronology entry is listed even with an empty date; it then
    // becomes an undated event.
    out.push_back(makeEvent(prefix + "tl:" + std::to_string(k), "chronologie", doc::textOf(entry.date), who,
                            doc::textOf(entry.description), std::string(doc::eventTypeOf(entry))));
  }
}

// One union's events from its couple edges (its halves, in edge order).
void collectUnionEvents(const std::string& unionId, const std::vector<const doc::Edge*>& halves,
                        const std::vector<doc::Node>& nodes, std::vector<DossierEvent>& out) {
  std::vector<EventPerson> partners;
  for (const doc::Edge* half : halves) {
    // A half whose source node is not found adds no partner, so a union's events may name one
    // person or none.
    if (const doc::Node* partner = doc::findNode(nodes, half->source)) partners.push_back(eventPerson(*partner));
  }
  const std::string prefix = "u:" + unionId + ":";
  const auto dated = [](const doc::Edge* half) {
    const doc::EdgeData& d = half->data;
    return !doc::textOf(d.dateUnion).empty() || !doc::textOf(d.dateSeparation).empty() ||
           !doc::textOf(d.dateDivorce).empty();
  };
  // The first half that holds any couple date supplies all three.
  if (const auto it = std::find_if(halves.begin(), halves.end(), dated); it != halves.end()) {
    // Dates from the two halves are not mixed. Using a single half also keeps keys such as
    // "u:u1:union" from appearing twice for one union.
    const doc::EdgeData& d = (*it)->data;
    for (const auto& [category, date] : {std::pair{"union", &d.dateUnion}, std::pair{"separation", &d.dateSeparation},
                                         std::pair{"divorce", &d.dateDivorce}}) {
      if (!doc::textOf(*date).empty())
        out.push_back(makeEvent(prefix + category, category, doc::textOf(*date), partners));
    }
  }
  // Both halves carry the couple's chronology: an entry found twice counts once.
  std::vector<std::pair<std::string, std::string>> taken;
  for (const doc::Edge* half : halves) {
    if (!half->data.timeline) continue;
    for (std::size_t k = 0; k < half->data.timeline->size(); ++k) {
      const doc::EdgeEvent& entry = (*half->data.timeline)[k];
      // Entries match on the exact text of date and description, so two identical entries within
      // one half also count once.
      auto key = std::pair{doc::textOf(entry.date), doc::textOf(entry.description)};
      if (std::find(taken.begin(), taken.end(), key) != taken.end()) continue;
      // The half's id is part of the key because positions restart at 0 in each half; two
      // different entries at position 0 would otherwise share a key.
      out.push_back(makeEvent(prefix + "tl:" + half->id + ":" + std::to_string(k), "chronologie", key.first, partners,
                              key.second, std::string(doc::event_type::kAutre)));
      // The pair is moved only now, after makeEvent has used both of its texts.
      taken.push_back(std::move(key));
    }
  }
}

// Dated before undated; dated by their sort text, which puts « 1985 » before
// « 1985-03-02 »; then by key. French and English collate keys in the root
// order of Unicode collation.
int compareByDate(const DossierEvent& a, const DossierEvent& b) {
  if (a.dated() != b.dated()) return a.dated() ? -1 : 1;
  // Past the first test both events are dated or both undated, so checking one is enough before
  // reading both sort texts. Two undated events go straight to the key.
  if (a.dated() && *a.tri != *b.tri) return *a.tri < *b.tri ? -1 : 1;
  return i18n::compareText(a.cle, b.cle);
}

// The rank is the index in the fixed list, 1 for "deces"; a category not in the list gets 6 and
// sorts after the others.
std::size_t categoryRank(std::string_view category) {
  return static_cast<std::size_t>(std::find(kEventCategories.begin(), kEventCategories.end(), category) -
                                  kEventCategories.begin());
}

// The view points into the event's own text, so it is valid only while that event is alive and
// unchanged.
std::string_view firstName(const DossierEvent& event) {
  return event.personnes.empty() ? std::string_view() : std::string_view(event.personnes.front().nom);
}

}  // namespace

std::vector<DossierEvent> collectDossierEvents(const std::vector<doc::Node>& nodes,
                                               const std::vector<doc::Edge>& edges) {
  std::vector<DossierEvent> events;
  for (const doc::Node& node : nodes) {
    if (doc::isPerson(node)) collectPersonEvents(node, events);
  }
  // A vector rather than a map keeps unions in the order of their first couple edge, and each
  // group's halves in edge order. The stored pointers refer to the caller's edges.
  std::vector<std::pair<std::string, std::vector<const doc::Edge*>>> unions;
  for (const doc::Edge& edge : edges) {
    if (!doc::isCoupleEdge(edge)) continue;
    auto it = std::find_if(unions.begin(), unions.end(), [&](const auto& u) { return u.first == edge.target; });
    // insert returns the new element's position, which remains usable even if the vector had to
    // reallocate.
    if (it == unions.end()) it = unions.insert(unions.end(), {edge.target, {}});
    it->second.push_back(&edge);
  }
  for (const auto& [unionId, halves] : unions) collectUnionEvents(unionId, halves, nodes, events);
  return sortDossierEvents(std::move(events), EventOrder::kDate);
}

std::vector<DossierEvent> filterDossierEvents(const std::vector<DossierEvent>& events, const EventFilter& filter) {
  std::vector<DossierEvent> out;
  for (const DossierEvent& event : events) {
    if (!filter.categories.empty() && !filter.categories.contains(event.categorie)) continue;
    // One matching participant is enough, so a union's event passes for either partner.
    if (filter.personneId && std::none_of(event.personnes.begin(), event.personnes.end(),
                                          [&](const EventPerson& p) { return p.id == *filter.personneId; })) {
      continue;
    }
    // A bound on either side drops events without a year, which also makes the two reads below
    // valid. With bounds 1980 and 1985, both of those years pass, while 1979 and undated events do
    // not.
    if ((filter.deAnnee || filter.aAnnee) && !event.annee) continue;
    if (filter.deAnnee && *event.annee < *filter.deAnnee) continue;
    if (filter.aAnnee && *event.annee > *filter.aAnnee) continue;
    out.push_back(event);
  }
  return out;
}

std::optional<EventOrder> eventOrderFromName(std::string_view name) {
  if (name == "date") return EventOrder::kDate;
  if (name == "personne") return EventOrder::kPersonne;
  if (name == "categorie") return EventOrder::kCategorie;
  return std::nullopt;
}

// Name or category decides first, and equal ones fall back to the date order. By category, a birth
// in 1985 comes before a death in 1950, because rank 0 precedes rank 1.
std::vector<DossierEvent> sortDossierEvents(std::vector<DossierEvent> events, EventOrder order) {
  const auto compare = [order](const DossierEvent& a, const DossierEvent& b) {
    if (order == EventOrder::kPersonne) {
      if (const int byName = i18n::compareText(firstName(a), firstName(b)); byName != 0) return byName;
    } else if (order == EventOrder::kCategorie) {
      const std::size_t ra = categoryRank(a.categorie);
      const std::size_t rb = categoryRank(b.categorie);
      if (ra != rb) return ra < rb ? -1 : 1;
    }
    return compareByDate(a, b);
  };
  std::stable_sort(events.begin(), events.end(),
                   [&](const DossierEvent& a, const DossierEvent& b) { return compare(a, b) < 0; });
  return events;
}

// The displayed list sets both order and content; a checked key that is not displayed writes
// nothing. The ordered JSON type keeps members in the order they are assigned here.
nlohmann::ordered_json buildEventsFile(const std::vector<DossierEvent>& displayed, const std::set<std::string>& checked,
                                       const EventsFileContext& context) {
  using Json = nlohmann::ordered_json;
  Json evenements = Json::array();
  for (const DossierEvent& event : displayed) {
    if (!checked.contains(event.cle)) continue;
    Json out = Json::object();
    out["date"] = event.date;
    // A missing year is written as null so the member is present for each event, whereas empty
    // type and description members are left out.
    out["annee"] = event.annee ? Json(*event.annee) : Json(nullptr);
    out["categorie"] = event.categorie;
    if (!event.type.empty()) {
      out["type"] = event.type;
      // The label's catalogue key is built from the type: "autre" looks up "notation.evt.autre".
      out["typeLibelle"] = i18n::translate("notation.evt." + event.type);
    }
    if (!event.libelle.empty()) out["libelle"] = event.libelle;
    Json personnes = Json::array();
    for (const EventPerson& p : event.personnes) personnes.push_back(Json{{"id", p.id}, {"nom", p.nom}});
    out["personnes"] = std::move(personnes);
    evenements.push_back(std::move(out));
  }
  Json record = Json::object();
  record["format"] = "genogramme-evenements";
  record["version"] = 2;
  record["langue"] = i18n::currentLanguage();
  record["exporteLe"] = utcDate(context.exportedAt);
  record["dossier"] = Json{{"titre", context.titre}, {"anonymise", context.anonymise}};
  record["evenements"] = std::move(evenements);
  return record;
}

// The converted tree is a temporary that lives until the whole expression ends, long enough for
// its root to be printed.
std::string eventsFileText(const nlohmann::ordered_json& record) { return prettyText(fromOrderedJson(record).root()); }

// Uses the same UTC conversion as the record's "exporteLe", so name and content agree when both
// receive the same time.
std::string eventsFileName(TimePoint exportedAt) { return "evenements-" + utcDate(exportedAt) + ".json"; }

}  // namespace geno::exchange
