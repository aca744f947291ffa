// The events page's state: what the filter hides and counts, which checks
// "Tout cocher" reaches, the person list, and what a row says.

#include "app/output/events_list.h"

#include <gtest/gtest.h>

#include "core/i18n/messages.h"

namespace geno::app {
namespace {

using exchange::DossierEvent;

// Builds one event for the fixture. A given year fills both the sort key and the year, so 1950
// yields tri "1950" and annee 1950; without one, both keep their defaults and the event counts as
// undated. The date text is separate and is never parsed here.
DossierEvent event(std::string cle, std::string categorie, std::string date, std::optional<int> annee,
                   std::vector<exchange::EventPerson> personnes, std::string type = {}) {
  DossierEvent e;
  e.cle = std::move(cle);
  e.categorie = std::move(categorie);
  e.date = std::move(date);
  if (annee) {
    e.tri = std::to_string(*annee);
    e.annee = annee;
  }
  e.personnes = std::move(personnes);
  e.type = std::move(type);
  return e;
}

const exchange::EventPerson kBernard{"p2", "Bernard"};
const exchange::EventPerson kAnne{"p1", "Anne"};
const exchange::EventPerson kEmile{"p3", "Émile"};

// Four dated events and one undated, built afresh on each call. The tests below rely on this
// order: RowTexts picks the union at index 2, the health event at 3 and the undated one at 4.
std::vector<DossierEvent> events() {
  return {event("a", "naissance", "1950", 1950, {kBernard}), event("b", "naissance", "1985", 1985, {kAnne}),
          event("c", "union", "1992", 1992, {kBernard, kAnne}), event("d", "chronologie", "2001", 2001, {kEmile}, "sante"),
          event("e", "chronologie", "", std::nullopt, {kAnne}, "deuil")};
}

std::vector<std::string> keys(const std::vector<DossierEvent>& list) {
  std::vector<std::string> out;
  for (const DossierEvent& e : list) out.push_back(e.cle);
  return out;
}

TEST(EventsPageState, YearFields) {
  const struct {
    const char* text;
    std::optional<int> year;
  } cases[] = {{"1990", 1990}, {" 1990 ", 1990}, {"", std::nullopt}, {"19a0", std::nullopt},
               {"vers 1990", std::nullopt}, {"1990.5", std::nullopt}, {"-40", -40}};
  // Outer spaces are ignored and a minus sign is accepted, but the rest must be a whole number:
  // one stray character makes the field empty instead of giving a partial year.
  for (const auto& c : cases) EXPECT_EQ(yearOfField(c.text), c.year) << c.text;
}

TEST(EventsPageState, FilterHidesAndCountsWhileChecksStay) {
  i18n::setLanguage("fr");
  EventsList list(events());
  // Dated events start checked; the undated one does not.
  EXPECT_EQ(list.exportCount(), 4);
  EXPECT_FALSE(list.checked("e"));
  EXPECT_FALSE(list.filtering());

  // From 1990 on, 1950 and 1985 drop out, and so does the undated event: three hidden. The export
  // counts only events both displayed and checked, here c and d.
  list.setYears("1990", "");
  EXPECT_EQ(keys(list.displayed()), (std::vector<std::string>{"c", "d"}));
  EXPECT_TRUE(list.filtering());
  EXPECT_EQ(list.hiddenCount(), 3);
  EXPECT_EQ(list.exportCount(), 2);

  // "Tout décocher" reaches the displayed events only.
  list.setAllDisplayed(false);
  EXPECT_EQ(list.exportCount(), 0);
  list.setYears("", "");
  EXPECT_FALSE(list.filtering());
  // Only c and d lost their checks, so a and b, hidden at the time, are still counted.
  EXPECT_EQ(list.exportCount(), 2);
  EXPECT_TRUE(list.checked("a"));

  // A year field that is not a number filters nothing, yet counts as typed.
  list.setYears("abc", "");
  EXPECT_EQ(list.displayed().size(), 5u);
  EXPECT_TRUE(list.filtering());
  EXPECT_EQ(list.hiddenCount(), 0);

  list.setYears("", "");
  // The first toggle keeps births alone (a and b), then the person p2 leaves a; the second toggle
  // lifts the restriction.
  list.toggleCategory("naissance");
  list.setPerson("p2");
  EXPECT_EQ(keys(list.displayed()), (std::vector<std::string>{"a"}));
  list.setPerson(std::nullopt);
  list.toggleCategory("naissance");
  // "Tout cocher" checks the undated event too.
  list.setAllDisplayed(true);
  EXPECT_EQ(list.exportCount(), 5);
  list.toggle("e");
  EXPECT_EQ(list.exportCount(), 4);
}

TEST(EventsPageState, PersonsOnceInCollationOrderAndOrderings) {
  i18n::setLanguage("fr");
  EventsList list(events());
  std::vector<std::string> names;
  for (const auto& p : list.persons()) names.push_back(p.nom);
  EXPECT_EQ(names, (std::vector<std::string>{"Anne", "Bernard", "Émile"}));
  list.setOrder(exchange::EventOrder::kPersonne);
  // Each event appears once, under its first person: c follows Bernard although Anne is in it too.
  // Within a person the undated event comes last, so b precedes e.
  EXPECT_EQ(keys(list.displayed()), (std::vector<std::string>{"b", "e", "a", "c", "d"}));
}

TEST(EventsPageState, RowTexts) {
  i18n::setLanguage("fr");
  const EventRow health = eventRow(events()[3]);
  EXPECT_EQ(health.kind, "S — Santé, hospitalisation");
  EXPECT_EQ(health.names, "Émile");
  const EventRow couple = eventRow(events()[2]);
  EXPECT_EQ(couple.names, "Bernard et Anne");
  EXPECT_EQ(couple.kind, "Union");
  EXPECT_EQ(couple.accessibleLabel, "1992 — Bernard, Anne — Union");
  const EventRow undated = eventRow(events()[4]);
  EXPECT_EQ(undated.date, "sans date");
  EXPECT_FALSE(undated.dated);
  i18n::setLanguage("en");
  EXPECT_EQ(eventRow(events()[3]).kind, "H — Health, hospitalization");
  // The language is shared by the whole process, so French is restored for whatever runs next.
  i18n::setLanguage("fr");
}

}  // namespace
}  // namespace geno::app
