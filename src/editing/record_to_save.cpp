/*
 * Builds the record to save from a copy of the editor's record, overwriting its identity and
 * genogram fields from the live document.
 */
#include "editing/record_to_save.h"

#include "core/exchange/genogram_file.h"

namespace geno::editing {

doc::DossierRecord recordToSave(const DossierEditor& editor) {
  doc::DossierRecord record = editor.record();
  const doc::Document& document = editor.document();
  // Computed before the assignments below, since it also reads the record's own fields.
  const exchange::ExportIdentity identity = exchange::exportIdentity(document.nodes, record);
  record.firstName = identity.firstName;
  record.lastName = identity.lastName;
  record.birthDate = identity.birthDate;
  record.nodes = document.nodes;
  record.edges = document.edges;
  record.nextId = document.nextId;
  record.ordreDisposition = document.ordreDisposition;
  return record;
}

}  // namespace geno::editing
