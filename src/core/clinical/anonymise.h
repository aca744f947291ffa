#pragma once

// Anonymised views of a genogram: names replaced by initials or by codes
// (P1, P2 …), household labels by letters, notes and event descriptions
// emptied; structure, dates and clinical symbols kept. Only what is shown or
// produced changes: the stored dossier never does.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/document/model.h"

namespace geno::clinical {

namespace anonymity {
inline constexpr std::string_view kAucun = "aucun";
inline constexpr std::string_view kInitiales = "initiales";
inline constexpr std::string_view kCodes = "codes";
}  // namespace anonymity
inline constexpr std::array<std::string_view, 3> kAnonymityModes = {anonymity::kAucun, anonymity::kInitiales,
                                                                    anonymity::kCodes};

// "initiales" and "codes" replace names; anything else shows them.
bool isActiveAnonymity(std::string_view mode);

struct AnonymisedGenogram {
  std::vector<doc::Node> nodes;
  std::vector<doc::Edge> edges;
  std::map<std::string, std::string> households;  // anonymous label → household as entered
};

AnonymisedGenogram anonymiseGenogram(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges,
                                     std::string_view mode);

// "élodie " → "É."; empty for a blank name.
std::string initialOf(std::string_view name);

struct AnonymisedName {
  std::string firstName;
  std::string lastName;
};
// Nothing when both names are blank.
std::optional<AnonymisedName> anonymisedName(std::string_view firstName, std::string_view lastName,
                                             std::string_view mode, int code);

// Bijective base 26: 0 → "A", 25 → "Z", 26 → "AA", 702 → "AAA".
std::string householdLetters(std::size_t index);

}  // namespace geno::clinical
