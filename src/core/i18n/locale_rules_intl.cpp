// The language rules in the browser: the browser's own Intl and String
// functions hold the same CLDR and Unicode data that ICU gives the desktop,
// so the module carries no copy of it. Texts cross as UTF-8 made
// well-formed first (ill-formed bytes become U+FFFD, as ICU reads them);
// the answers come back in memory the module frees.

#include <emscripten.h>

#include <cstdlib>
#include <memory>

#include "core/base/utf16.h"
#include "core/i18n/locale_rules.h"
#include "core/i18n/messages.h"

namespace {

// clang-format off
EM_JS(char*, genoIntlCall, (const char* operation, const char* language, const char* a, int aLength,
                            const char* b, int bLength, double number), {
  const decoder = Module.genoDecoder || (Module.genoDecoder = new TextDecoder());
  const text = (pointer, length) => decoder.decode(HEAPU8.subarray(pointer, pointer + length));
  const cache = Module.genoIntl || (Module.genoIntl = new Map());
  const cached = (key, make) => { if (!cache.has(key)) cache.set(key, make()); return cache.get(key); };
  const op = UTF8ToString(operation);
  const lang = UTF8ToString(language);
  let out;
  if (op === "plural") {
    out = cached("plural:" + lang, () => new Intl.PluralRules(lang)).select(number);
  } else if (op === "compare" || op === "compare-numeric") {
    const numeric = op === "compare-numeric";
    const collator = cached(op + ":" + lang, () => new Intl.Collator(lang, {numeric}));
    out = String(Math.sign(collator.compare(text(a, aLength), text(b, bLength))));
  } else if (op === "long-date") {
    // The year is set on its own: Date.UTC reads years 0-99 as 1900-1999.
    const [year, month, day] = text(a, aLength).split(" ").map(Number);
    const date = new Date(Date.UTC(2000, month - 1, day));
    date.setUTCFullYear(year);
    const format = cached("date:" + lang, () => new Intl.DateTimeFormat(lang, {
      day: "2-digit", month: "long", year: "numeric", timeZone: "UTC"}));
    // Four digits at least, as the desktop"s "yyyy" writes years below 1000.
    out = format.formatToParts(date).map(part => part.type === "year" ? part.value.padStart(4, "0") : part.value).join("");
  } else if (op === "lower") {
    out = text(a, aLength).toLowerCase();
  } else if (op === "upper") {
    out = text(a, aLength).toUpperCase();
  } else if (op === "nfd") {
    out = text(a, aLength).normalize("NFD");
  } else if (op === "fold") {
    // Simple case folding: the lower case of the upper case when both are one
    // character (final sigma, long s and the Kelvin sign fold with their
    // letters), else the lower case when it is one character, else the
    // character itself.
    const c = String.fromCodePoint(number);
    const one = s => [...s].length === 1;
    const up = c.toUpperCase();
    const viaUpper = one(up) ? up.toLowerCase() : "";
    const lower = c.toLowerCase();
    const upperCode = up.codePointAt(0);
    // Cherokee alone folds to its capitals (its small letters came later).
    const cherokee = one(up) && upperCode >= 0x13A0 && upperCode <= 0x13F5;
    // The dotless i folds to i only under Turkish rules, which simple folding leaves out.
    const dotless = number === 0x131;
    out = String(dotless ? number : cherokee ? upperCode : one(viaUpper) ? viaUpper.codePointAt(0)
               : one(lower) ? lower.codePointAt(0) : number);
  } else {
    out = "";
  }
  const bytes = new TextEncoder().encode(out);
  const result = _malloc(bytes.length + 1);
  HEAPU8.set(bytes, result);
  HEAPU8[result + bytes.length] = 0;
  return result;
});
// clang-format on

std::string wellFormed(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) geno::appendUtf8(out, geno::decodeUtf8(utf8, pos));
  return out;
}

std::string call(const char* operation, std::string_view language, std::string_view a, std::string_view b = {},
                 double number = 0) {
  const std::string lang(language == geno::i18n::kEnglish ? "en" : "fr");
  const std::string first = wellFormed(a);
  const std::string second = wellFormed(b);
  const std::unique_ptr<char, decltype(&std::free)> result(
      genoIntlCall(operation, lang.c_str(), first.data(), static_cast<int>(first.size()), second.data(),
                   static_cast<int>(second.size()), number),
      &std::free);
  return result ? std::string(result.get()) : std::string();
}

}  // namespace

namespace geno::i18n {

std::string pluralCategory(std::string_view language, double n) { return call("plural", language, {}, {}, n); }

int compareText(std::string_view language, std::string_view a, std::string_view b, CompareOptions options) {
  return std::atoi(call(options.numeric ? "compare-numeric" : "compare", language, a, b).c_str());
}

std::string longDate(std::string_view language, int year, unsigned month, unsigned day) {
  return call("long-date", language, std::to_string(year) + " " + std::to_string(month) + " " + std::to_string(day));
}

std::string lowerCase(std::string_view utf8) { return call("lower", {}, utf8); }

std::string upperCase(std::string_view utf8) { return call("upper", {}, utf8); }

char32_t simpleCaseFold(char32_t codePoint) {
  if (codePoint < 0x80) return codePoint >= 'A' && codePoint <= 'Z' ? codePoint + 0x20 : codePoint;
  return static_cast<char32_t>(std::atol(call("fold", {}, {}, {}, static_cast<double>(codePoint)).c_str()));
}

std::string canonicalDecomposition(std::string_view utf8) { return call("nfd", {}, utf8); }

}  // namespace geno::i18n
