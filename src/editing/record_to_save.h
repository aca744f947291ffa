#pragma once

// The whole dossier record an open dossier saves: its own fields, the
// patient identity as the genogram now states it, and the genogram.

#include "core/document/model.h"
#include "editing/dossier_editor.h"

namespace geno::editing {

doc::DossierRecord recordToSave(const DossierEditor& editor);

}  // namespace geno::editing
