/*
 * Shows from the command line how the core reads typed dates and works out a displayed age. Both
 * commands check their arguments, hand the raw texts to the document date functions and print the
 * result. Text that is no date is not refused: it gives null fields or no output, with a
 * successful exit.
 */
#include <nlohmann/json.hpp>
#include <ostream>

#include "cli/cli.h"
#include "core/document/dates.h"

namespace geno::cli {
namespace {

// Writes an absent value as JSON null, so the key stays in the output.
template <typename T>
nlohmann::ordered_json orNull(const std::optional<T>& value) {
  return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

}  // namespace

// date TEXT: how the program reads one typed date.
int runDate(std::span<const std::string> args, Io io) {
  if (args.size() != 1) {
    io.err << "usage: genogramme-cli date TEXT\n";
    return kUsage;
  }
  const std::string& text = args.front();
  // Stays null when the text cannot be parsed; the other fields are worked out from the text
  // itself.
  nlohmann::ordered_json parsed = nullptr;
  if (const auto date = doc::parseDate(text)) {
    parsed = {{"annee", date->annee},
              {"mois", orNull(date->mois)},
              {"jour", orNull(date->jour)},
              {"qualificatif", doc::qualificatifName(date->qualificatif)},
              {"precision", doc::precisionName(date->precision)}};
  }
  const nlohmann::ordered_json out = {{"parsed", parsed},
                                      {"label", orNull(doc::shortDateLabel(text))},
                                      {"spoken", orNull(doc::spokenDate(text))},
                                      {"sortKey", orNull(doc::dateSortKey(text))},
                                      {"approximate", doc::isApproximate(text)}};
  io.out << out.dump(2) << "\n";
  return kOk;
}

// age BIRTH DEATH MANUAL [--today YYYY-MM-DD]: the age under the symbol, or
// nothing at all when none is shown.
int runAge(std::span<const std::string> args, Io io) {
  std::vector<std::string> texts;
  std::optional<doc::CalendarDate> today;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--today") {
      texts.push_back(args[i]);
      continue;
    }
    // A missing value becomes an empty string, which fails the form check and ends in the usage
    // exit code.
    const std::string value = i + 1 < args.size() ? args[i + 1] : "";
    // The length is tested first, so the indexing stays in bounds. "14/05/1990" also has 10
    // characters but no dash at index 4, and is turned down.
    const bool isoForm = value.size() == 10 && value[4] == '-' && value[7] == '-';
    const auto date = isoForm ? doc::parseDate(value) : std::nullopt;
    if (!date || date->qualificatif != doc::Qualificatif::kExact) {
      io.err << "--today takes a date written YYYY-MM-DD\n";
      return kUsage;
    }
    // Reading month and day without a test relies on the form and exactness checks above.
    today = doc::CalendarDate{std::chrono::year(date->annee), std::chrono::month(static_cast<unsigned>(*date->mois)),
                              std::chrono::day(static_cast<unsigned>(*date->jour))};
    ++i;
  }
  // Empty arguments count towards the three, so an unknown date keeps its place as "".
  if (texts.size() != 3) {
    io.err << "usage: genogramme-cli age BIRTH DEATH MANUAL [--today YYYY-MM-DD]\n";
    return kUsage;
  }
  const auto age =
      today ? doc::displayedAge(texts[0], texts[1], texts[2], *today) : doc::displayedAge(texts[0], texts[1], texts[2]);
  // With no age, not even a newline is printed.
  if (age) io.out << *age << "\n";
  return kOk;
}

}  // namespace geno::cli
