#pragma once

#include <span>

namespace geno::i18n {

// One key of the compiled-in catalogues, with its French and English text.
struct CatalogueEntry {
  const char* key;
  const char* fr;
  const char* en;
};

// Every key of the catalogues, sorted by key. Generated at build time from
// resources/catalogue/fr.json and en.json after they pass the catalogue rules.
std::span<const CatalogueEntry> builtInCatalogue();

}  // namespace geno::i18n
