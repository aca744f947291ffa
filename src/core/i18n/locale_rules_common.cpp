// The parts of the language rules that do not depend on where the Unicode
// data comes from (ICU on the desktop, Intl in the browser).

#include <chrono>
#include <ctime>

#include "core/i18n/locale_rules.h"
#include "core/i18n/messages.h"

namespace geno::i18n {

int compareText(std::string_view a, std::string_view b, CompareOptions options) {
  return compareText(currentLanguage(), a, b, options);
}

std::string longDateToday() {
  using namespace std::chrono;
  const auto now = system_clock::to_time_t(system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  return longDate(currentLanguage(), local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                  static_cast<unsigned>(local.tm_mday));
}

}  // namespace geno::i18n
