#pragma once

// The example family: four fictitious generations around Camille that show
// every kind of notation (unions and their endings, adoption and placement,
// twins, a half-brother, perinatal losses and a pregnancy, every relationship
// quality and the four kinds of maltreatment, a forced consanguinity,
// clinical conditions, households, notes and dated events).
//
// It is built with the same kinship operations as a user's gestures, from a
// fixed script, so that it is linked exactly as a hand-made genogram would
// be. Notes and event texts are taken from the catalogue in the language in
// force when it is built, and stay so.

#include <vector>

#include "core/document/graph.h"
#include "core/document/model.h"
#include "core/document/refusal.h"

namespace geno::doc {

struct ExampleFamily {
  std::vector<Node> nodes;  // the index person first
  std::vector<Edge> edges;
  IdCounter counter;
};

// Runs the script around the index person with the given counter. A refusal
// would mean the script no longer fits the kinship rules.
Outcome<ExampleFamily> buildExampleFamily(const Node& indexPerson, IdCounter counter);

// The index person as a new example dossier holds it: "patient", Camille
// Exemple, born 1985-06-15, marked as the patient.
Node exampleIndexPerson();

}  // namespace geno::doc
