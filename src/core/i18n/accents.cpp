/*
 * Drops accents by decomposing the text first, so that an accent joined to its letter becomes a
 * separate code point the loop can skip.
 */
#include "core/i18n/accents.h"

#include "core/base/utf16.h"
#include "core/i18n/locale_rules.h"

namespace geno::i18n {

std::string withoutAccents(std::string_view text) {
  const std::string decomposed = canonicalDecomposition(text);
  std::string kept;
  kept.reserve(decomposed.size());
  for (std::size_t pos = 0; pos < decomposed.size();) {
    const char32_t c = decodeUtf8(decomposed, pos);
    if (c < 0x0300 || c > 0x036F) appendUtf8(kept, c);
  }
  return kept;
}

}  // namespace geno::i18n
