/*
 * Works out what a person's form and its linking menus should show, from the identity, nodes and
 * edges passed in. It changes none of them: a plan only describes a link, with the refusal
 * reported by the matching guard, and carrying it out is left to the caller.
 */
#include "core/document/person_form.h"

#include <algorithm>

#include "core/document/dates.h"
#include "core/document/graph.h"
#include "core/i18n/locale_rules.h"
#include "core/i18n/messages.h"

namespace geno::doc {

// Starts from the defaults in the struct and changes only what differs. Without a symbol that is
// at most the deceased tick and the gender history help. Any symbol hides the death, computed age
// and condition parts; a pregnancy then relabels the manual age, a perinatal loss removes it, and
// other symbols keep its usual label.
PersonFormShape personFormShape(const Identity& identity) {
  PersonFormShape shape;
  const std::string& symbol = textOf(identity.lifeSymbol);
  shape.genderHistoryHelp = !textOf(identity.genderHistory).empty();
  if (symbol.empty()) {
    shape.deceasedTicked = countsAsDeceased(identity);
    return shape;
  }
  shape.dateLabelKey = "fiche.membre.naissancePerinatale";
  shape.deceasedBox = false;
  shape.computedAge = false;
  shape.conditions = false;
  if (symbol == life_symbol::kGrossesse) {
    shape.manualAgeLabelKey = "fiche.membre.terme";
    shape.pregnancyHelp = true;
  } else if (isPerinatalLoss(symbol)) {
    shape.manualAgeLabelKey.reset();
  }
  return shape;
}

std::string computedAgeText(const Identity& identity) {
  const std::optional<std::string> age =
      displayedAge(textOf(identity.birthDate), textOf(identity.deathDate), textOf(identity.manualAge));
  return age ? *age : i18n::translate("fiche.membre.ageNA");
}

std::vector<std::string> toggledCondition(const std::vector<std::string>& current, std::string_view condition,
                                          bool on) {
  // The condition is taken out before it is added back, so ticking one already present leaves a
  // single entry. Appending at the end is harmless because the canonical order is applied last.
  std::vector<std::string> next;
  for (const std::string& value : current)
    if (value != condition) next.push_back(value);
  if (on) next.emplace_back(condition);
  return canonicalClinical(next);
}

std::string natureKey(std::string_view value) {
  if (value == nature::kUnion) return "menuTransversal.nature.union";
  if (value == nature::kEnfantDe) return "menuTransversal.nature.enfantDe";
  if (value == nature::kParentDe) return "menuTransversal.nature.parentDe";
  // The value itself ends the key: "jumeaux-mono" gives "lien.structurel.jumeaux-mono". An unknown
  // value falls through to the emotional link, as it does in transversalPlan.
  if (value == nature::kJumeaux || value == nature::kJumeauxMono) return "lien.structurel." + std::string(value);
  return "menuTransversal.nature.affectif";
}

TransversalPlan transversalPlan(std::string_view natureValue, std::string_view inspected, std::string_view chosen,
                                std::string_view quality, const std::vector<Node>& nodes,
                                const std::vector<Edge>& edges) {
  TransversalPlan plan;
  if (natureValue == nature::kUnion) {
    plan.refusal = coupleGuard(inspected, chosen, edges);
    return plan;
  }
  if (natureValue == nature::kEnfantDe || natureValue == nature::kParentDe) {
    // With "3" inspected and "7" chosen, "enfant-de" makes 7 the parent and 3 the child;
    // "parent-de" swaps them.
    const bool childIsInspected = natureValue == nature::kEnfantDe;
    plan.parentId = std::string(childIsInspected ? chosen : inspected);
    plan.childId = std::string(childIsInspected ? inspected : chosen);
    plan.refusal = attachGuard(plan.parentId, plan.childId, nodes, edges);
    // A refused plan keeps both ids but has no union choice and no names.
    if (plan.refusal) return plan;
    plan.unionChoice = relativeGuard(relative::kEnfant, plan.parentId, nodes, edges).question;
    const std::string separator = i18n::translate("commun.et");
    for (const std::string& parentId : personParents(nodes, edges, plan.childId)) {
      const Node* parent = findNode(nodes, parentId);
      // Parent ids without a node are skipped. The separator depends on the text built so far, so
      // a skipped parent leaves no stray one.
      if (!parent) continue;
      if (!plan.detachedFrom.empty()) plan.detachedFrom += separator;
      plan.detachedFrom += personDisplayName(*parent);
    }
    return plan;
  }
  if (natureValue == nature::kJumeaux || natureValue == nature::kJumeauxMono) {
    // The nature doubles as the structural type of the link, and the quality is not passed on.
    plan.refusal = transversalLinkGuard(inspected, chosen, edges, natureValue);
    return plan;
  }
  plan.refusal = transversalLinkGuard(inspected, chosen, edges, structural::kNormal, quality);
  return plan;
}

std::vector<ChoiceOption> otherPersons(std::string_view inspected, const std::vector<Node>& nodes) {
  std::vector<ChoiceOption> persons;
  for (const Node& node : nodes) {
    if (isPerson(node) && node.id != inspected) persons.push_back({node.id, personDisplayName(node)});
  }
  // Stable, so persons whose names compare equal stay in document order.
  std::stable_sort(persons.begin(), persons.end(), [](const ChoiceOption& a, const ChoiceOption& b) {
    return i18n::compareText(a.label, b.label) < 0;
  });
  return persons;
}

}  // namespace geno::doc
