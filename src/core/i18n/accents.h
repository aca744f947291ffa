#pragma once

#include <string>
#include <string_view>

namespace geno::i18n {

// The text decomposed (Unicode NFD) without the combining diacritical marks
// U+0300 to U+036F: "Zoé Lefèvre" → "Zoe Lefevre". Other characters keep
// their decomposed form. Search folding and file names both start here.
std::string withoutAccents(std::string_view text);

}  // namespace geno::i18n
