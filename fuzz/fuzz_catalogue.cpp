// Emphasis cutting and pseudo-localisation on arbitrary bytes: never crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/i18n/emphasis.h"
#include "core/i18n/pseudo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)geno::i18n::withEmphasis(text);
  (void)geno::i18n::pseudoLocalise(text);
  return 0;
}
