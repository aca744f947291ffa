#pragma once

// The file dialogs of the program: a caption saying what is asked, room for
// their columns, and a save dialog that adds the format's extension to a
// name typed without it (a backup named « dupont » is written as
// « dupont.json »). Each runs as a counted modal loop (modal_loops.h).

#include <QString>

#include <string>

class QWidget;

namespace geno::app {

// A file to read; empty when cancelled.
QString chooseFileToOpen(QWidget* parent, const QString& caption, const QString& filter);

// Where to write a file. `suggestedName` without a folder starts in the
// documents folder; `extension` (without its dot) is added to a name typed
// without it. Empty when cancelled.
QString chooseFileToSave(QWidget* parent, const QString& suggestedName, const QString& filter,
                         const QString& extension);

// A folder; empty when cancelled.
QString chooseFolder(QWidget* parent, const QString& caption);

// The alert for a file that could not be written: what went wrong, in words
// the person can act on when the system's failure is a known one.
QString writeFailureMessage(const std::string& failure);

}  // namespace geno::app
