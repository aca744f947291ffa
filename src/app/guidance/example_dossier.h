#pragma once

// The example dossier: an ordinary dossier flagged `exemple`, holding the
// example family. The guide's « Voir un exemple » and the dossier tours open
// it; it is built the first time it is asked for and found by its flag
// afterwards, so deleting it lets the next request build a fresh one.

#include <string>

namespace geno::platform {
class DossierStore;
}

namespace geno::app {

// The id of the first listed dossier flagged `exemple`, or of a new one
// built now (notes and events in the language in force). Throws the store's
// Failure when the list cannot be read or the dossier cannot be written, and
// std::logic_error should the example script be refused by the kinship rules.
std::string openExampleDossier(platform::DossierStore& store);

}  // namespace geno::app
