#pragma once

// The dated facts of a dossier (births, deaths, unions, separations, divorces
// and every chronology entry) as a flat list, and the events file that hands
// the checked ones to a timeline program ("genogramme-evenements", version 2).
// The file is written in the clear: the program that receives it must be
// able to read it.

#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/iso_time.h"
#include "core/document/model.h"

namespace geno::exchange {

// Categories, in their fixed order.
inline constexpr std::array<std::string_view, 6> kEventCategories = {"naissance",  "deces",   "union",
                                                                     "separation", "divorce", "chronologie"};

struct EventPerson {
  std::string id;
  std::string nom;  // the label as drawn, or "Sans nom"
  friend bool operator==(const EventPerson&, const EventPerson&) = default;
};

struct DossierEvent {
  std::string cle;                 // unique; also the last tie-break of every order
  std::string categorie;           // one of kEventCategories
  std::string date;                // as entered
  std::optional<std::string> tri;  // "1985-03-02" or a year "1985"; none when undated
  std::optional<int> annee;
  std::vector<EventPerson> personnes;
  std::string libelle;  // the entry's description; empty for births, deaths and union dates
  std::string type;     // a chronology entry's category ("autre" for a union's); empty otherwise
  friend bool operator==(const DossierEvent&, const DossierEvent&) = default;
  bool dated() const { return tri.has_value(); }
};

// Every event of the genogram (anonymised or not), ordered by date.
std::vector<DossierEvent> collectDossierEvents(const std::vector<doc::Node>& nodes,
                                               const std::vector<doc::Edge>& edges);

struct EventFilter {
  std::set<std::string> categories;  // empty: every category
  std::optional<std::string> personneId;
  std::optional<int> deAnnee;  // inclusive
  std::optional<int> aAnnee;   // inclusive
};

// The events that pass, in their order.
std::vector<DossierEvent> filterDossierEvents(const std::vector<DossierEvent>& events, const EventFilter& filter);

enum class EventOrder { kDate, kPersonne, kCategorie };
// "date", "personne", "categorie".
std::optional<EventOrder> eventOrderFromName(std::string_view name);

std::vector<DossierEvent> sortDossierEvents(std::vector<DossierEvent> events, EventOrder order);

struct EventsFileContext {
  TimePoint exportedAt;
  std::string titre;  // the dossier title as the page shows it
  bool anonymise = false;
};

// The file record of the displayed events whose keys are checked, in the
// displayed order, with the current language's labels.
nlohmann::ordered_json buildEventsFile(const std::vector<DossierEvent>& displayed, const std::set<std::string>& checked,
                                       const EventsFileContext& context);

// The file's text, indented with two spaces.
std::string eventsFileText(const nlohmann::ordered_json& record);

// "evenements-2026-12-14.json", by the UTC date of the export.
std::string eventsFileName(TimePoint exportedAt);

}  // namespace geno::exchange
