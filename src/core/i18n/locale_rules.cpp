/*
 * Answers plural, collation, date, case and decomposition questions through ICU, converting UTF-8
 * to ICU strings and back except in comparisons, which read UTF-8 directly. Plural rules and
 * collators are built on first use, one per language and setting, and kept for the life of the
 * process; the objects that format a date are built for each call. A language code other than
 * English selects the French data.
 */
#include "core/i18n/locale_rules.h"

#include <unicode/coll.h>
#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/normalizer2.h>
#include <unicode/plurrule.h>
#include <unicode/smpdtfmt.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <memory>
#include <mutex>

#include "core/i18n/messages.h"

namespace geno::i18n {
namespace {

// French and English have their own CLDR data; the pseudo-language is French.
const char* icuLocaleName(std::string_view language) { return language == kEnglish ? "en" : "fr"; }

template <typename T>
struct PerLanguage {
  std::unique_ptr<T> fr;
  std::unique_ptr<T> en;
  // Returns the slot itself, not the object, so the caller can fill it when it is still empty.
  std::unique_ptr<T>& operator[](std::string_view language) { return language == kEnglish ? en : fr; }
};

// The mutex guards only the lookup and creation. The returned reference stays valid after it is
// released because a filled slot is never replaced.
const icu::PluralRules& pluralRules(std::string_view language) {
  static std::mutex mutex;
  static PerLanguage<icu::PluralRules> cache;
  std::lock_guard lock(mutex);
  auto& rules = cache[language];
  if (!rules) {
    UErrorCode status = U_ZERO_ERROR;
    rules.reset(icu::PluralRules::forLocale(icu::Locale(icuLocaleName(language)), status));
  }
  return *rules;
}

// Collators are cloned per call site configuration once and then only read;
// ICU's compare is safe to call concurrently on one instance.
const icu::Collator& collator(std::string_view language, bool numeric) {
  static std::mutex mutex;
  static PerLanguage<icu::Collator> plain;
  static PerLanguage<icu::Collator> digits;
  std::lock_guard lock(mutex);
  // Numeric order is an attribute of the collator itself, so each setting has its own instance;
  // switching a shared one would disturb comparisons already running on it.
  auto& slot = numeric ? digits[language] : plain[language];
  if (!slot) {
    UErrorCode status = U_ZERO_ERROR;
    slot.reset(icu::Collator::createInstance(icu::Locale(icuLocaleName(language)), status));
    slot->setAttribute(UCOL_NUMERIC_COLLATION, numeric ? UCOL_ON : UCOL_OFF, status);
  }
  return *slot;
}

std::string toUtf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

icu::UnicodeString fromUtf8(std::string_view text) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

}  // namespace

std::string pluralCategory(std::string_view language, double n) { return toUtf8(pluralRules(language).select(n)); }

int compareText(std::string_view language, std::string_view a, std::string_view b, CompareOptions options) {
  UErrorCode status = U_ZERO_ERROR;
  const UCollationResult result = collator(language, options.numeric)
                                      .compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                                   icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
  return static_cast<int>(result);
}

std::string longDate(std::string_view language, int year, unsigned month, unsigned day) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale(icuLocaleName(language));
  std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(locale, status));
  // This is a skeleton that names the wanted fields, not a finished pattern: the generator picks
  // their order and punctuation for the locale.
  const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString("ddMMMMyyyy"), status);
  icu::SimpleDateFormat format(pattern, locale, status);
  // The calendar and the formatter both work in GMT, so the machine's time zone cannot move the
  // date to a neighbouring day. The calendar takes ownership of the cloned zone.
  icu::GregorianCalendar calendar(icu::TimeZone::getGMT()->clone(), locale, status);
  // A new calendar holds the current time; clearing it keeps those fields out of the date.
  calendar.clear();
  // ICU counts months from 0, so March arrives as 3 and is set as 2.
  calendar.set(year, static_cast<int32_t>(month) - 1, static_cast<int32_t>(day));
  format.setCalendar(calendar);
  icu::UnicodeString out;
  format.format(calendar.getTime(status), out, status);
  return U_SUCCESS(status) ? toUtf8(out) : std::string();
}

std::string lowerCase(std::string_view utf8) {
  icu::UnicodeString text = fromUtf8(utf8);
  // The root locale keeps the result independent of the machine's settings: under Turkish rules
  // "I" would become a dotless i.
  text.toLower(icu::Locale::getRoot());
  return toUtf8(text);
}

std::string upperCase(std::string_view utf8) {
  icu::UnicodeString text = fromUtf8(utf8);
  text.toUpper(icu::Locale::getRoot());
  return toUtf8(text);
}

char32_t simpleCaseFold(char32_t codePoint) {
  return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(codePoint), U_FOLD_CASE_DEFAULT));
}

std::string canonicalDecomposition(std::string_view utf8) {
  UErrorCode status = U_ZERO_ERROR;
  // ICU owns this shared instance, so it must not be deleted.
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  const icu::UnicodeString source = fromUtf8(utf8);
  // If ICU reports an error, the text comes back undecomposed rather than empty.
  icu::UnicodeString decomposed = U_SUCCESS(status) ? nfd->normalize(source, status) : source;
  return toUtf8(U_FAILURE(status) ? source : decomposed);
}

}  // namespace geno::i18n
