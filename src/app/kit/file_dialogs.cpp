/*
 * Builds the open, save and folder dialogs on the stack and hands each to one shared runner, which
 * sizes it, runs it as a counted modal loop and returns the first chosen path. Cancelling and an
 * empty selection both come back as an empty string, so callers have one case to test. The last
 * function turns a failed write into a message to show.
 */
#include "app/kit/file_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <algorithm>

#include "app/kit/modal_loops.h"
#include "app/kit/texts.h"
#include "platform/host/atomic_file.h"

namespace geno::app {
namespace {

// Wide enough for the name, size, type and date columns side by side.
constexpr QSize kRoom{860, 520};

QString runDialog(QFileDialog& dialog) {
  if (QWidget* window = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr) {
    // At most 860 by 520, otherwise 40 less than the window, but never under 600 by 400: a window
    // 700 wide gives 660, one 500 wide still gives 600.
    dialog.resize(std::min(kRoom.width(), std::max(window->width() - 40, 600)),
                  std::min(kRoom.height(), std::max(window->height() - 40, 400)));
  } else {
    dialog.resize(kRoom);
  }
  QPointer<QFileDialog> alive = &dialog;
  ModalLoop loop;
  if (dialog.exec() != QDialog::Accepted || !alive) return {};
  const QStringList chosen = dialog.selectedFiles();
  return chosen.isEmpty() ? QString() : chosen.first();
}

}  // namespace

QString chooseFileToOpen(QWidget* parent, const QString& caption, const QString& filter) {
  QFileDialog dialog(parent, caption.isEmpty() ? text("natif.ouvrir") : caption, QString(), filter);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  return runDialog(dialog);
}

QString chooseFileToSave(QWidget* parent, const QString& suggestedName, const QString& filter,
                         const QString& extension) {
  QString start = suggestedName;
  // Equal only when the name has no folder: "dupont.json" moves to the documents folder,
  // "/tmp/dupont.json" stays as given.
  if (QFileInfo(suggestedName).fileName() == suggestedName) {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) start = documents + QLatin1Char('/') + suggestedName;
  }
  QFileDialog dialog(parent, text("natif.enregistrer"), start, filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(extension);
  return runDialog(dialog);
}

QString chooseFolder(QWidget* parent, const QString& caption) {
  QFileDialog dialog(parent, caption, QString());
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  return runDialog(dialog);
}

QString writeFailureMessage(const std::string& failure) {
  // A recognised cause is shown translated, an unrecognised failure in its raw text, and the
  // general message serves when both are empty.
  const std::string cause = platform::writeFailureCause(failure);
  if (cause.empty() && failure.empty()) return text("canevas.err.enregistrement");
  return text("canevas.err.ecriture", {{"cause", cause.empty() ? failure : i18n::translate(cause)}});
}

}  // namespace geno::app
