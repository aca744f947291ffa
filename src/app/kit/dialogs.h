#pragma once

// The modal dialogs every screen shares: the confirmation dialog (question →
// yes or no) and the password prompt (message → password or nothing).
//
// While one is open the window behind it is covered by a darkened backdrop
// that takes every press: the window behind cannot be used, and a dialog may
// choose to be answered "no" by a press on the backdrop. The keyboard stays
// in the dialog (Tab cycles over its own controls), Escape closes it, and the
// focus goes back to the control that had it.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QVBoxLayout>
#include <optional>
#include <string>

namespace geno::app {

class Backdrop;

class ModalDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ModalDialog(QWidget* parent);
  ~ModalDialog() override;

  // A press on the backdrop rejects the dialog, like its cancel button.
  void setClosesOnBackdrop(bool closes) { closesOnBackdrop_ = closes; }
  // Read out as the dialog opens: the dialog is an alert.
  void setAlertMessage(QWidget* message) { alertMessage_ = message; }

  // Blocks until the dialog is answered; gives its result.
  int exec() override;

  // The dialog open in front, if any.
  static ModalDialog* shown();

 public Q_SLOTS:
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void removeBackdrop();

  bool closesOnBackdrop_ = false;
  QPointer<QWidget> alertMessage_;
  QPointer<Backdrop> backdrop_;
};

// The column of a dialog's content, with the margins every dialog shares.
QVBoxLayout* dialogLayout(QDialog* dialog, int spacing = 14);

// "Annuler" has the focus; Escape, "Annuler" and a press on the backdrop
// answer no. Asking while a question is open answers that one no first.
bool askConfirmation(QWidget* parent, const QString& question);

// An alert or a notice: the message and "OK", which has the focus; Enter,
// Escape, "OK" and a press on the backdrop close it.
void showAlert(QWidget* parent, const QString& message);

// Titled "Fichier chiffré"; "Déchiffrer" is enabled once something is typed.
std::optional<std::string> askPassword(QWidget* parent, const QString& message);

}  // namespace geno::app
