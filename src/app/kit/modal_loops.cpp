#include "app/kit/modal_loops.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMenu>
#include <QPointer>
#include <vector>

#include "app/kit/dialogs.h"

namespace geno::app {
namespace {

int& loopCount() {
  static int count = 0;
  return count;
}

}  // namespace

ModalLoop::ModalLoop() { ++loopCount(); }
ModalLoop::~ModalLoop() { --loopCount(); }
int ModalLoop::running() { return loopCount(); }

bool dismissOpenDialogs() {
  bool dismissed = false;
  while (QWidget* popup = QApplication::activePopupWidget()) {
    popup->close();
    dismissed = true;
    if (QApplication::activePopupWidget() == popup) break;  // refused to close: leave it to its owner
  }
  // Front first: a dialog opened from another one ends before it.
  while (ModalDialog* front = ModalDialog::shown()) {
    front->reject();
    dismissed = true;
    if (ModalDialog::shown() == front) break;
  }
  std::vector<QPointer<QDialog>> dialogs;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    // The system's own file dialog stands in for a hidden one while it runs.
    auto* dialog = qobject_cast<QDialog*>(widget);
    if (dialog && (dialog->isVisible() || qobject_cast<QFileDialog*>(dialog))) dialogs.emplace_back(dialog);
  }
  if (QWidget* modal = QApplication::activeModalWidget()) {
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialogs.insert(dialogs.begin(), dialog);
  }
  for (const QPointer<QDialog>& dialog : dialogs) {
    if (!dialog || (!dialog->isVisible() && !qobject_cast<QFileDialog*>(dialog.data()))) continue;
    dialog->reject();
    dismissed = true;
  }
  return dismissed;
}

}  // namespace geno::app
