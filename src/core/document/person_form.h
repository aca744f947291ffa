#pragma once

// The rules of a person's record form and of its two creation menus, without
// any widget:
// - which fields the record shows for a person, and under which labels (a
//   perinatal symbol has no death, age or conditions; a pregnancy's age is its
//   term);
// - what linking the person to someone already in the genogram would do: the
//   refusal to show before anything is committed, the union the child would
//   hang from, and the parents it would be detached from.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/document/kinship_operations.h"
#include "core/document/model.h"

namespace geno::doc {

// ---------------------------------------------------------------------------
// The record form

struct PersonFormShape {
  const char* dateLabelKey = "fiche.membre.naissance";
  bool deceasedBox = true;     // and, when ticked, the death date
  bool deceasedTicked = false;
  // The manual age field's label; none for a perinatal loss.
  std::optional<const char*> manualAgeLabelKey = "fiche.membre.ageManuel";
  bool computedAge = true;
  bool conditions = true;
  bool pregnancyHelp = false;
  bool genderHistoryHelp = false;
};

PersonFormShape personFormShape(const Identity& identity);

// The computed age shown in the form: the displayed age of the dates and the
// manual age, or "N/A".
std::string computedAgeText(const Identity& identity);

// The conditions with one ticked or unticked, in canonical order, unknown
// keys dropped.
std::vector<std::string> toggledCondition(const std::vector<std::string>& current, std::string_view condition,
                                          bool on);

// ---------------------------------------------------------------------------
// Linking to a person already in the genogram

namespace nature {
inline constexpr std::string_view kAffectif = "normal";
inline constexpr std::string_view kUnion = "union";
inline constexpr std::string_view kEnfantDe = "enfant-de";
inline constexpr std::string_view kParentDe = "parent-de";
inline constexpr std::string_view kJumeaux = "jumeaux";
inline constexpr std::string_view kJumeauxMono = "jumeaux-mono";
}  // namespace nature
inline constexpr std::array<std::string_view, 6> kNatures = {nature::kAffectif, nature::kUnion,     nature::kEnfantDe,
                                                             nature::kParentDe, nature::kJumeaux,   nature::kJumeauxMono};
std::string natureKey(std::string_view nature);

struct TransversalPlan {
  // The live guard's refusal; nothing may be submitted while it stands.
  std::optional<Refusal> refusal;
  // Attaching: who becomes whose child.
  std::string parentId;
  std::string childId;
  // Attaching to a parent who has unions: with whom (its first option is the
  // one used until another is picked).
  std::optional<RelativeQuestion> unionChoice;
  // Attaching a child who has parents: their display names joined by " et ";
  // empty otherwise.
  std::string detachedFrom;
};

// `inspected` is the person whose record is open, `chosen` the other one;
// `quality` counts for an emotional link only.
TransversalPlan transversalPlan(std::string_view natureValue, std::string_view inspected, std::string_view chosen,
                                std::string_view quality, const std::vector<Node>& nodes,
                                const std::vector<Edge>& edges);

// The persons the menu offers: every other person, by display name, in the
// language's order.
std::vector<ChoiceOption> otherPersons(std::string_view inspected, const std::vector<Node>& nodes);

}  // namespace geno::doc
