/*
 * Runs the two shared questions as dialogs on the stack: each function builds its controls, blocks
 * in exec and turns the outcome into a return value. ModalDialog::exec wraps Qt's own loop and
 * keeps a dark sheet over the parent's window for as long as that loop runs. The object names
 * given to dialogs and buttons are fixed identifiers, apart from the translated texts.
 */
#include "app/shell/dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/shell/texts.h"
#include "app/shell/theme.h"

namespace geno::app {

ModalDialog::ModalDialog(QWidget* parent) : QDialog(parent) {
  setModal(true);
  setObjectName("page");
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

int ModalDialog::exec() {
  // The sheet covers the whole top-level window, not just the widget that asked. Without a parent
  // there is nothing to darken and the dialog runs alone.
  if (QWidget* window = parentWidget() ? parentWidget()->window() : nullptr) {
    auto* dimmer = new QWidget(window);
    dimmer->setAttribute(Qt::WA_StyledBackground);
    dimmer->setStyleSheet(QStringLiteral("background: %1;").arg(QLatin1String(palette::kBackdrop)));
    dimmer->setGeometry(window->rect());
    dimmer->show();
    // dimmer_ is a QPointer, so if the window deletes its child while the dialog is open it
    // becomes null, and the delete after the loop does nothing.
    dimmer_ = dimmer;
  }
  const int result = QDialog::exec();
  delete dimmer_.data();
  return result;
}

namespace {

QVBoxLayout* dialogLayout(QDialog* dialog) {
  auto* layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(24, 22, 24, 20);
  layout->setSpacing(14);
  return layout;
}

}  // namespace

bool askConfirmation(QWidget* parent, const QString& question) {
  ModalDialog dialog(parent);
  dialog.setObjectName("confirmation");
  dialog.setWindowTitle(QString::fromUtf8(u8"Génogramme"));
  dialog.setAccessibleDescription(question);
  auto* layout = dialogLayout(&dialog);
  auto* label = makeLabel(&dialog);
  label->setText(question);
  label->setMinimumWidth(380);
  layout->addWidget(label);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* cancel = new QPushButton(text("confirmation.annuler"), &dialog);
  cancel->setObjectName("annuler");
  auto* confirm = new QPushButton(text("confirmation.confirmer"), &dialog);
  confirm->setObjectName("confirmer");
  setRole(confirm, Role::Primary);
  // Qt makes the push buttons of a dialog auto-default. With both switched off the dialog has no
  // default button that Enter could press, so a stray Enter does not confirm.
  cancel->setAutoDefault(false);
  confirm->setAutoDefault(false);
  buttons->addWidget(cancel);
  buttons->addWidget(confirm);
  layout->addLayout(buttons);
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  QObject::connect(confirm, &QPushButton::clicked, &dialog, &QDialog::accept);
  cancel->setFocus();
  // exec returns Rejected for Escape or a closed window as well as for the cancel button, and all
  // of these give false.
  return dialog.exec() == QDialog::Accepted;
}

std::optional<std::string> askPassword(QWidget* parent, const QString& message) {
  ModalDialog dialog(parent);
  dialog.setObjectName("demande-mdp");
  dialog.setWindowTitle(text("coffre.demande.titre"));
  auto* layout = dialogLayout(&dialog);
  auto* title = makeLabel(&dialog, Role::Heading);
  title->setText(text("coffre.demande.titre"));
  layout->addWidget(title);
  auto* label = makeLabel(&dialog, Role::Muted);
  label->setText(message);
  label->setMinimumWidth(380);
  layout->addWidget(label);
  auto* field = new QLineEdit(&dialog);
  field->setObjectName("mdp");
  field->setEchoMode(QLineEdit::Password);
  field->setPlaceholderText(text("coffre.demande.champ"));
  field->setAccessibleName(text("coffre.demande.champ"));
  layout->addWidget(field);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* cancel = new QPushButton(text("coffre.demande.annuler"), &dialog);
  cancel->setObjectName("annuler");
  auto* submit = new QPushButton(text("coffre.demande.valider"), &dialog);
  submit->setObjectName("valider");
  setRole(submit, Role::Primary);
  // The field starts empty and textChanged has not fired yet, so the button must begin disabled;
  // the connection below takes over from the first character.
  submit->setEnabled(false);
  cancel->setAutoDefault(false);
  submit->setDefault(true);
  buttons->addWidget(cancel);
  buttons->addWidget(submit);
  layout->addLayout(buttons);
  QObject::connect(field, &QLineEdit::textChanged, submit, [submit](const QString& typed) {
    submit->setEnabled(!typed.isEmpty());
  });
  QObject::connect(field, &QLineEdit::returnPressed, &dialog, [&] {
    // Enter in the field follows the same rule as the button: with nothing typed the dialog stays
    // open.
    if (!field->text().isEmpty()) dialog.accept();
  });
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  QObject::connect(submit, &QPushButton::clicked, &dialog, &QDialog::accept);
  field->setFocus();
  // An accepted but empty field counts as no answer, so a caller that receives a value has at
  // least one character.
  if (dialog.exec() != QDialog::Accepted || field->text().isEmpty()) return std::nullopt;
  // The UTF-8 copy has to be taken before clear() empties the field.
  std::string password = field->text().toStdString();
  field->clear();
  return password;
}

}  // namespace geno::app
