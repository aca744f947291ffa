#pragma once

// The modal dialogs every screen shares: the confirmation dialog (question →
// yes or no) and the password prompt (message → password or nothing).
//
// They are Qt modal dialogs, which keep the keyboard inside (Tab cycles over
// their own controls), close on Escape and give the focus back to the control
// that had it. While one is open the window behind it is darkened.

#include <QDialog>
#include <QPointer>
#include <QString>

#include <optional>
#include <string>

namespace geno::app {

// A dialog of the program's look, with the window behind it darkened while
// it is shown.
class ModalDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ModalDialog(QWidget* parent);
  int exec() override;

 private:
  QPointer<QWidget> dimmer_;
};

// "Annuler" has the focus; Escape and "Annuler" answer no.
bool askConfirmation(QWidget* parent, const QString& question);

// Titled "Fichier chiffré"; "Déchiffrer" is enabled once something is typed.
std::optional<std::string> askPassword(QWidget* parent, const QString& message);

}  // namespace geno::app
