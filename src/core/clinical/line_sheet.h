#pragma once

// What the link inspector shows for one line, worked out from the stored
// lists: the line's kind and ends, which controls it offers, the values they
// show (a missing or unknown stored value reads as its default, without
// being rewritten), and the facts the help texts state (the couple's
// kinship, the incest mark, the look-alike qualities, the label the dates
// write on the line). The line is read as stored, not harmonised with its
// partner half.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/document/model.h"
#include "core/layout/kinship.h"

namespace geno::clinical {

struct LineSheet {
  // ---- the line and its ends
  bool couple = false;     // a couple edge (one half of a union)
  bool filiation = false;  // structural type "filiation"
  bool twin = false;       // "jumeaux" or "jumeaux-mono"
  bool bothPersons = false;
  // A couple edge whose union has fewer than two partners.
  bool loneUnion = false;
  // The other couple edge of the same union, written with this one.
  std::optional<std::string> partnerEdgeId;
  // "Anne & Paul → Léa", "Anne — Paul"; empty when there is nothing to name.
  std::string title;
  // The display names of the source and target persons (direction choices).
  std::string sourceName;
  std::string targetName;

  // ---- structural type, offered on every line
  std::string structuralType;
  // A lone union cannot be separated or divorced: there is no second partner
  // whose line the slashes would cut.
  bool breakupOffered = true;
  // A lone union nevertheless marked separated or divorced.
  bool breakupNotDrawn = false;

  bool showsFiliationKind = false;
  std::string filiationKind;

  bool showsConsanguinity = false;
  std::string consanguinity;
  layout::Kinship kinship;  // of the couple's two partners

  // ---- quality (not on twin lines); abuse only between two persons
  bool showsQuality = false;
  bool abuseOffered = false;
  std::string quality;
  // Qualities offered here that would be drawn exactly like this one.
  std::vector<std::string> lookAlikes;
  // The two persons an emotional link could join instead, when the
  // transversal-link guard allows one with this quality.
  std::optional<std::pair<std::string, std::string>> affectivePair;
  bool showsDirection = false;
  std::string direction;  // "", "aToB", "bToA" or "mutuelle"
  layout::IncestMark incest;

  // ---- dates, labels
  bool showsPeriod = false;
  bool showsCoupleDates = false;
  // The catalogue key of the first couple date's label: « Début » for a free
  // union, « Fiançailles », else « Mariage ».
  std::string unionDateKey;
  // The text the line carries (its dates, else its free label).
  std::string lineLabel;
  // A couple's old free label, kept editable while it is not empty.
  bool showsLegacyLabel = false;
  bool showsLabel = false;
};

LineSheet lineSheet(const doc::Edge& edge, const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges);

// The pair of persons a line could be doubled by an emotional link between:
// the two partners of a union that has exactly two, both persons; the single
// parent and the child of a filiation line. None otherwise.
std::optional<std::pair<std::string, std::string>> shortcutPair(const doc::Edge& edge,
                                                                const std::vector<doc::Node>& nodes,
                                                                const std::vector<doc::Edge>& edges);

}  // namespace geno::clinical
