#pragma once

// The state of the dossier events page without its widgets: the events
// gathered once, which are checked, the filter and the ordering, and what the
// page shows from them. Events hidden by the filter keep their check.

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/exchange/events_file.h"

namespace geno::app {

// A year field: its trimmed text read as a whole number, else unset.
std::optional<int> yearOfField(const std::string& text);

class EventsList {
 public:
  explicit EventsList(std::vector<exchange::DossierEvent> events);

  const std::vector<exchange::DossierEvent>& all() const { return events_; }
  int datedCount() const;

  // The persons found in the events, once each with the name of their first
  // appearance, in the current language's collation order.
  const std::vector<exchange::EventPerson>& persons() const { return persons_; }

  // Filter and ordering.
  const std::set<std::string>& categories() const { return filter_.categories; }
  void toggleCategory(const std::string& category);
  void setPerson(std::optional<std::string> id);
  void setYears(const std::string& from, const std::string& to);
  void setOrder(exchange::EventOrder order);
  exchange::EventOrder order() const { return order_; }
  // A category, a person or a year field that is not empty.
  bool filtering() const;

  // The displayed events, filtered and ordered.
  const std::vector<exchange::DossierEvent>& displayed() const { return displayed_; }
  int hiddenCount() const { return static_cast<int>(events_.size() - displayed_.size()); }

  bool checked(const std::string& key) const { return checked_.contains(key); }
  const std::set<std::string>& checkedKeys() const { return checked_; }
  void toggle(const std::string& key);
  // "Tout cocher" / "Tout décocher": the displayed events only.
  void setAllDisplayed(bool checked);
  // The checked events among the displayed: what the export writes.
  int exportCount() const;

 private:
  void update();

  std::vector<exchange::DossierEvent> events_;
  std::vector<exchange::EventPerson> persons_;
  std::set<std::string> checked_;
  exchange::EventFilter filter_;
  bool yearTyped_ = false;
  exchange::EventOrder order_ = exchange::EventOrder::kDate;
  std::vector<exchange::DossierEvent> displayed_;
};

// What a row shows, in the current language.
struct EventRow {
  std::string date;    // as entered, or "sans date"
  bool dated = false;  // undated dates are written in grey
  std::string names;   // joined by " et "
  std::string kind;    // « D — Deuil, perte d’un proche », or the category
  std::string description;
  std::string accessibleLabel;
};
EventRow eventRow(const exchange::DossierEvent& event);

}  // namespace geno::app
