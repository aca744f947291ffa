/*
 * Keeps the events, the checks, the filter and the order apart from the widgets, and works out the
 * displayed events from them. A change to the filter or the order ends in update(), which rebuilds
 * the displayed list from the full one. Checks are kept by event key in a set of their own, so
 * they survive that rebuild, and the export count is what both have in common.
 */
#include "app/output/events_list.h"

#include <algorithm>
#include <charconv>
#include <unordered_set>

#include "core/base/whitespace.h"
#include "core/i18n/locale_rules.h"
#include "core/i18n/messages.h"

namespace geno::app {

// The number must take up the whole trimmed text: " 1950 " gives 1950, while "19a" stops at the
// "a" and gives nothing, as does a number too large for an int.
std::optional<int> yearOfField(const std::string& text) {
  const std::string_view trimmed = trimWhiteSpace(text);
  int year = 0;
  const char* end = trimmed.data() + trimmed.size();
  const auto [stop, error] = std::from_chars(trimmed.data(), end, year);
  if (trimmed.empty() || error != std::errc() || stop != end) return std::nullopt;
  return year;
}

// Dated events start checked and undated ones unchecked. The loop reads events_, since the
// parameter has been moved from.
EventsList::EventsList(std::vector<exchange::DossierEvent> events) : events_(std::move(events)) {
  std::unordered_set<std::string> seen;
  for (const exchange::DossierEvent& event : events_) {
    if (event.dated()) checked_.insert(event.cle);
    for (const exchange::EventPerson& person : event.personnes) {
      if (seen.insert(person.id).second) persons_.push_back(person);
    }
  }
  // A stable sort leaves persons whose names compare equal in their order of first appearance.
  std::stable_sort(persons_.begin(), persons_.end(), [](const auto& a, const auto& b) {
    return i18n::compareText(a.nom, b.nom) < 0;
  });
  update();
}

int EventsList::datedCount() const {
  return static_cast<int>(std::count_if(events_.begin(), events_.end(), [](const auto& e) { return e.dated(); }));
}

void EventsList::toggleCategory(const std::string& category) {
  // erase() returns 0 when the category was absent, and only then is it inserted.
  if (!filter_.categories.erase(category)) filter_.categories.insert(category);
  update();
}

void EventsList::setPerson(std::optional<std::string> id) {
  filter_.personneId = std::move(id);
  update();
}

void EventsList::setYears(const std::string& from, const std::string& to) {
  filter_.deAnnee = yearOfField(from);
  filter_.aAnnee = yearOfField(to);
  // Kept apart from the bounds: "abc" sets no bound, yet counts as filtering.
  yearTyped_ = !trimWhiteSpace(from).empty() || !trimWhiteSpace(to).empty();
  update();
}

void EventsList::setOrder(exchange::EventOrder order) {
  order_ = order;
  update();
}

bool EventsList::filtering() const {
  return !filter_.categories.empty() || filter_.personneId.has_value() || yearTyped_;
}

void EventsList::toggle(const std::string& key) {
  // No update() here, because checks do not affect which events are displayed or their order.
  if (!checked_.erase(key)) checked_.insert(key);
}

void EventsList::setAllDisplayed(bool checked) {
  for (const exchange::DossierEvent& event : displayed_) {
    if (checked) {
      checked_.insert(event.cle);
    } else {
      checked_.erase(event.cle);
    }
  }
}

int EventsList::exportCount() const {
  return static_cast<int>(std::count_if(displayed_.begin(), displayed_.end(),
                                        [this](const auto& e) { return checked_.contains(e.cle); }));
}

// Replaces the whole displayed list, so row numbers and references taken before this call no
// longer hold.
void EventsList::update() {
  displayed_ = exchange::sortDossierEvents(exchange::filterDossierEvents(events_, filter_), order_);
}

EventRow eventRow(const exchange::DossierEvent& event) {
  EventRow row;
  row.dated = event.dated();
  row.date = event.date.empty() ? i18n::translate("recap.page.sansDate") : event.date;
  std::vector<std::string> names;
  for (const exchange::EventPerson& person : event.personnes) names.push_back(person.nom);
  row.names = i18n::joinWithAnd(names);
  const std::string category = i18n::translate("recap.categorie." + event.categorie);
  row.kind = event.categorie == "chronologie" && !event.type.empty()
                 ? i18n::translate("notation.evt." + event.type + ".lettre") + " — " +
                       i18n::translate("notation.evt." + event.type)
                 : category;
  row.description = event.libelle;
  std::string joined;
  // Plain commas here: three names A, B and C read "A, B, C", whatever the language's joining word
  // in row.names.
  for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + name;
  row.accessibleLabel = row.date + " — " + joined + " — " + category;
  return row;
}

}  // namespace geno::app
