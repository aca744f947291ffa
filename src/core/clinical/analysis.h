#pragma once

// The family analysis: what the genogram shows when it is read as a whole.
// Counters of repeated facts, inconsistencies in the data, missing fields,
// clinical conditions that recur over generations, notable links and a family
// timeline. It is computed from the stored lists (names as entered), holds no
// state and is never stored, printed or exported; the dossier view computes it
// again after every change while its panel is open.
//
// Odd records never make it fail: edges whose end nodes are missing are
// skipped, persons without metadata read as empty ones, and a date that does
// not read as a date is left out of the timeline and counts as missing where
// a recognised date is required. Texts are in the current language.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/document/model.h"
#include "core/layout/generations.h"

namespace geno::clinical {

// An item that can be clicked to isolate the persons it concerns. The node
// list holds each id once, in the order the rule met it.
struct AnalysisItem {
  std::string cle;
  std::string libelle;
  std::string aide;  // counters: empty
  int n = 0;
  std::vector<std::string> noeuds;
  friend bool operator==(const AnalysisItem&, const AnalysisItem&) = default;
};

struct Counter {
  std::string cle;
  std::string couleur;
  std::string libelle;
  int n = 0;
  std::vector<std::string> noeuds;
  friend bool operator==(const Counter&, const Counter&) = default;
};

// A clinical condition carried over several generations.
struct GenerationPattern {
  std::string cle;
  std::string texte;
  std::string detail;
  std::vector<std::string> noeuds;
  friend bool operator==(const GenerationPattern&, const GenerationPattern&) = default;
};

struct NotableLink {
  std::string cle;  // the counter it fed
  std::string texte;
  std::vector<std::string> noeuds;
  friend bool operator==(const NotableLink&, const NotableLink&) = default;
};

struct TimelineEntry {
  std::string tri;      // sort text
  std::string affiche;  // the date as shown
  std::string texte;
  friend bool operator==(const TimelineEntry&, const TimelineEntry&) = default;
};

struct AnalysisResult {
  std::vector<Counter> compteurs;          // only counts above 0, in category order
  std::vector<AnalysisItem> incoherences;  // n is always 1
  std::vector<AnalysisItem> manques;
  std::vector<GenerationPattern> schemas;
  std::vector<NotableLink> liensMarquants;
  std::vector<TimelineEntry> chronologie;
  friend bool operator==(const AnalysisResult&, const AnalysisResult&) = default;
};

// A counter category: its key, dot colour and label key, in display order.
struct CounterCategory {
  std::string_view cle;
  std::string_view couleur;
  std::string_view libelleKey;
};
inline constexpr CounterCategory kCounterCategories[] = {
    {"addiction", "#b45309", "notation.clinique.addiction"},
    {"illnessPhysical", "#dc2626", "notation.clinique.illnessPhysical"},
    {"illnessMental", "#6d28d9", "notation.clinique.illnessMental"},
    {"recovery", "#047857", "notation.clinique.recovery"},
    {"deces", "#182737", "analyse.categorie.deces"},
    {"separation", "#64748b", "analyse.categorie.separation"},
    {"rompu", "#e11d48", "analyse.categorie.rompu"},
    {"violence", "#991b1b", "analyse.categorie.violence"},
    {"evenements", "#5b8db8", "analyse.categorie.evenements"},
};

AnalysisResult computeAnalysis(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges);

// What one analysis can hand to the next of the same dossier: the generations,
// which depend only on the family's shape (who is partner or child of whom,
// and who is the patient). Editing a name, a date or a note keeps the shape,
// and the generations are not worked out again.
class AnalysisMemo {
 public:
  const layout::Generations& generations(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges,
                                         std::string_view patientId);

 private:
  std::string shape_;
  layout::Generations generations_;
  bool known_ = false;
};
AnalysisResult computeAnalysis(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges,
                               AnalysisMemo& memo);

// How a date reads on the timeline: a full ISO day sorts by itself and shows
// "12/05/1990"; any other recognised date sorts by its year and shows it,
// with "~", "avant" or "après" for the approximate ones. Nothing for a text
// that is not a date.
struct TimelineDate {
  std::string tri;
  std::string affiche;
  friend bool operator==(const TimelineDate&, const TimelineDate&) = default;
};
std::optional<TimelineDate> timelineDate(std::string_view text);

// "G0" for the index person's generation, "G+1" below it, "G-1" above it.
std::string relativeGeneration(int generation, int reference);

// ---------------------------------------------------------------------------
// Marks and isolation on the canvas

struct Mark {
  std::string couleur;
  std::string libelle;
  friend bool operator==(const Mark&, const Mark&) = default;
};

struct PersonMarks {
  std::string personId;
  std::vector<Mark> marks;  // counter order
  friend bool operator==(const PersonMarks&, const PersonMarks&) = default;
};

// The marks' labels joined: " · " for the tooltip of the dots, ", " for the
// words said to assistive technology.
std::string joinMarkLabels(const std::vector<Mark>& marks, std::string_view separator);

// For every person, in node order, the counters whose nodes hold it.
std::vector<PersonMarks> analysisMarks(const std::vector<Counter>& counters, const std::vector<doc::Node>& nodes);

// The isolated item's node set: what stays fully drawn while the item is
// isolated. Any node outside it is dimmed (and union points and frames stop
// taking the pointer), and so is every edge with an end outside it.
inline constexpr double kFadedPersonOpacity = 0.18;
inline constexpr double kFadedOtherOpacity = 0.15;  // union points, frames, lines
struct Isolation {
  std::unordered_set<std::string> nodes;
  bool keeps(std::string_view nodeId) const { return nodes.contains(std::string(nodeId)); }
  bool fades(const doc::Edge& edge) const { return !keeps(edge.source) || !keeps(edge.target); }
};

// The isolation of the item with this key among the counters, the
// inconsistencies and the missing fields of the newest result; none when no
// key is isolated or the item is gone.
std::optional<Isolation> isolationFor(const AnalysisResult& result, const std::optional<std::string>& isolatedKey);

// Clicking an item isolates it; clicking the isolated item again releases it.
std::optional<std::string> toggleIsolation(const std::optional<std::string>& isolatedKey, std::string_view clickedKey);

}  // namespace geno::clinical
