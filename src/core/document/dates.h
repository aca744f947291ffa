#pragma once

// Approximate dates. Every date of a genogram is free text as the clinician
// typed it ("1980", "vers 1950", "avant 1990", "12/05/1980"); it is stored as
// typed and read here whenever it is drawn, sorted or used for an age. A text
// that does not read as a date is never an error: it is simply not a date.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "core/document/model.h"

namespace geno::doc {

enum class Qualificatif { kExact, kVers, kAvant, kApres };
enum class Precision { kAnnee, kMois, kJour };

// "exact", "vers", "avant", "apres" / "annee", "mois", "jour".
std::string_view qualificatifName(Qualificatif qualificatif);
std::string_view precisionName(Precision precision);

// A text read as a date: a year (1000–2999), possibly a month and a day that
// exist in that year, and a qualifier.
struct ParsedDate {
  int annee = 0;
  std::optional<int> mois;
  std::optional<int> jour;
  Qualificatif qualificatif = Qualificatif::kExact;
  Precision precision = Precision::kAnnee;

  friend bool operator==(const ParsedDate&, const ParsedDate&) = default;
};

// Reads a text: an optional qualifier word of any language (case ignored,
// blanks after it optional), then YYYY, YYYY-M-D, YYYY-M, D/M/YYYY or M/YYYY.
std::optional<ParsedDate> parseDate(std::string_view text);

// What the drawing writes above a symbol: "~1980", "av. 1980", "ap. 1980" or
// the bare year, in the current language.
std::optional<std::string> shortDateLabel(std::string_view text);

// The form used in accessible names: "en 1980", "vers 1980" …
std::optional<std::string> spokenDate(std::string_view text);

// Orders dates: year·10000 + month·100 + day, 99 for an unknown month or day,
// so a known month sorts before the bare year; "avant 1980" sorts with 1979
// and "après 1980" with 1981.
std::optional<int> dateSortKey(std::string_view text);

// True when the text reads as a date with a qualifier other than "exact".
bool isApproximate(std::string_view text);

// Whether an entry field shows the "format not recognised" line under it: the
// text is not empty and does not read as a date. It never blocks anything.
bool needsFormatWarning(std::string_view text);

using CalendarDate = std::chrono::year_month_day;

// Today in the computer's local calendar.
CalendarDate localToday();

// The age written under a person's symbol: the manual age when one is typed
// (its leading integer), else the exact age for two full exact dates, else
// "~N" from the years; nothing when the dates do not allow an age.
std::optional<std::string> displayedAge(std::string_view birthDate, std::string_view deathDate,
                                        std::string_view manualAge, CalendarDate today);
std::optional<std::string> displayedAge(std::string_view birthDate, std::string_view deathDate,
                                        std::string_view manualAge);

// Whole years from one calendar date to a later one; nothing when negative.
std::optional<int> exactAge(CalendarDate from, CalendarDate to);

// The date labels above a symbol. `deces` is filled only for a person who
// counts as deceased; `empile` asks for the two labels to be stacked, which
// happens when both exist and either is approximate (their widths differ).
struct StackedDateLabels {
  std::string naissance;
  std::string deces;
  bool empile = false;

  friend bool operator==(const StackedDateLabels&, const StackedDateLabels&) = default;
};

StackedDateLabels stackedDateLabels(std::string_view birthDate, std::string_view deathDate, bool countsAsDeceased);
// The same for a person: the death label only when they count as deceased
// (marked deceased and without a life symbol).
StackedDateLabels stackedDateLabels(const Identity& identity);

}  // namespace geno::doc
