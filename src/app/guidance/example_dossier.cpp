#include "app/guidance/example_dossier.h"

#include <stdexcept>

#include "core/document/example_family.h"
#include "core/document/model_json.h"
#include "platform/store/dossier_store.h"

namespace geno::app {

std::string openExampleDossier(platform::DossierStore& store) {
  for (const platform::DossierSummary& summary : store.listDossiers()) {
    if (!summary.illisible && summary.exemple) return summary.id;
  }

  platform::Json created = store.createDossier({"Camille", "Exemple", "1985-06-15"});
  std::optional<doc::DossierRecord> record = doc::recordFromJson(created);
  if (!record || record->nodes.empty()) throw std::logic_error("nouveau dossier illisible");

  // The family grows around the store's own patient node, from its counter,
  // exactly as the user's gestures would extend it.
  const doc::IdCounter counter{record->nextId.value_or(2)};
  doc::Outcome<doc::ExampleFamily> family = doc::buildExampleFamily(record->nodes.front(), counter);
  if (!family.ok()) throw std::logic_error("famille d'exemple refusée");
  doc::ExampleFamily built = std::move(family).value();

  record->nodes = std::move(built.nodes);
  record->edges = std::move(built.edges);
  record->nextId = built.counter.value;
  record->exemple = true;
  try {
    store.saveDossier(doc::toJson(*record));
  } catch (...) {
    // A half-made example (the bare patient) must not be found by its flag
    // later, and it has none; remove it so that the list does not gain an
    // unexplained "Camille Exemple".
    try {
      store.deleteDossier(record->id);
    } catch (...) {
    }
    throw;
  }
  return record->id;
}

}  // namespace geno::app
