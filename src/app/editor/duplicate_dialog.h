#pragma once

// "Dupliquer ce dossier": asks the copy's first name, last name and birth
// date (prefilled from the index person), then hands them to `create`, which
// writes the copy. The dialog closes when `create` succeeds and stays open
// when it fails; a second press while the copy is being written is ignored.

#include <functional>
#include <string>

class QWidget;

namespace geno::app::editor {

struct DuplicateFields {
  std::string firstName;
  std::string lastName;
  std::string birthDate;
};

// True when a copy was created.
bool runDuplicateDialog(QWidget* parent, const DuplicateFields& initial,
                        const std::function<bool(const DuplicateFields&)>& create);

}  // namespace geno::app::editor
