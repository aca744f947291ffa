#include "core/i18n/accents.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace geno::i18n {

std::string withoutAccents(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  const icu::UnicodeString source =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  icu::UnicodeString decomposed = U_SUCCESS(status) ? nfd->normalize(source, status) : source;
  if (U_FAILURE(status)) decomposed = source;

  icu::UnicodeString kept;
  for (int32_t i = 0; i < decomposed.length(); ++i) {
    const char16_t unit = decomposed.charAt(i);
    if (unit < 0x0300 || unit > 0x036F) kept.append(unit);
  }
  std::string out;
  kept.toUTF8String(out);
  return out;
}

}  // namespace geno::i18n
