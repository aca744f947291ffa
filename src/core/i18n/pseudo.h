#pragma once

#include <string>
#include <string_view>

namespace geno::i18n {

// The pseudo-localised form of a French text, for checking layouts: ASCII
// letters swapped for accented look-alikes, placeholders kept, 30 % of
// padding dots, the whole between ⟦ and ⟧.
std::string pseudoLocalise(std::string_view french);

}  // namespace geno::i18n
