/*
 * Shows a modal form with a first name, a last name and a birth date, prefilled by the caller, and
 * runs it until a copy is made or the user gives up. The form copies nothing itself: the main
 * button, or Enter in a field, hands the typed values to the caller's create function, and the
 * dialog closes as accepted only when that returns true. A check on each change of the date shows
 * or hides a warning beside this, without holding back the confirmation. The lambdas refer to
 * locals of the function, which stay alive because exec() returns only once the dialog is closed.
 */
#include "app/editor/duplicate_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app/kit/dialogs.h"
#include "app/kit/text_limit.h"
#include "app/kit/texts.h"
#include "core/document/dates.h"
#include "core/exchange/genogram_file.h"

namespace geno::app::editor {

bool runDuplicateDialog(QWidget* parent, const DuplicateFields& initial,
                        const std::function<bool(const DuplicateFields&)>& create) {
  ModalDialog dialog(parent);
  dialog.setObjectName("dupliquer");
  dialog.setWindowTitle(text("dossier.dupliquer.titre"));
  auto* layout = dialogLayout(&dialog, 12);
  auto* title = makeLabel(&dialog, Role::Heading);
  title->setText(text("dossier.dupliquer.titre"));
  layout->addWidget(title);
  auto* intro = makeLabel(&dialog, Role::Muted);
  intro->setText(text("dossier.dupliquer.intro"));
  intro->setMinimumWidth(420);
  layout->addWidget(intro);

  const auto field = [&](const char* name, const char* labelKey, const std::string& value, std::size_t limit) {
    auto* edit = new QLineEdit(&dialog);
    limitLength(edit, static_cast<int>(limit));
    showLimited(edit, QString::fromStdString(value));
    edit->setObjectName(name);
    edit->setAccessibleName(text(labelKey));
    return edit;
  };
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(4);
  // The lengths come from the exchange limits, with a separate one for the date, instead of being
  // chosen here.
  auto* firstName = field("prenom", "dossier.dupliquer.prenom", initial.firstName, exchange::limits::kIdentityField);
  auto* lastName = field("nom", "dossier.dupliquer.nom", initial.lastName, exchange::limits::kIdentityField);
  auto* birthDate = field("naissance", "dossier.dupliquer.naissance", initial.birthDate, exchange::limits::kDateField);
  birthDate->setPlaceholderText(text("dates.exemple.naissance"));
  const auto caption = [&](const char* key, QLineEdit* buddy) {
    auto* label = makeLabel(&dialog, Role::Small);
    label->setText(text(key));
    label->setBuddy(buddy);
    return label;
  };
  grid->addWidget(caption("dossier.dupliquer.prenom", firstName), 0, 0);
  grid->addWidget(caption("dossier.dupliquer.nom", lastName), 0, 1);
  grid->addWidget(firstName, 1, 0);
  grid->addWidget(lastName, 1, 1);
  grid->addWidget(caption("dossier.dupliquer.naissance", birthDate), 2, 0, 1, 2);
  grid->addWidget(birthDate, 3, 0, 1, 2);
  layout->addLayout(grid);
  auto* warning = makeLabel(&dialog, Role::Warning);
  warning->setObjectName("formatDate");
  warning->setText(text("dossier.dupliquer.formatDate"));
  layout->addWidget(warning);
  // An unreadable date is kept as typed: the warning advises, never blocks.
  const auto checkDate = [&dialog, warning, birthDate] {
    const std::string typed = birthDate->text().toStdString();
    const bool unreadable = doc::needsFormatWarning(typed);
    // isVisibleTo() tells whether the warning would show with the dialog open, so it is also right
    // before the dialog appears. The resize is needed only when that state changes on an open
    // dialog, and the zero timer delays it until setVisible() below has taken effect.
    if (warning->isVisibleTo(&dialog) != unreadable && dialog.isVisible()) {
      // The dialog grows or shrinks with the warning rather than squeezing
      // the fields together.
      QTimer::singleShot(0, &dialog, [&dialog] { dialog.adjustSize(); });
    }
    warning->setVisible(unreadable);
    birthDate->setProperty("invalid", unreadable);
    // A style sheet rule that depends on a property is not applied again when the property
    // changes; unpolishing and polishing the field forces it.
    birthDate->style()->unpolish(birthDate);
    birthDate->style()->polish(birthDate);
  };
  QObject::connect(birthDate, &QLineEdit::textChanged, &dialog, checkDate);
  // Run once by hand, because the initial date was set before the signal was connected.
  checkDate();

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* cancel = new QPushButton(text("dossier.dupliquer.annuler"), &dialog);
  cancel->setObjectName("annuler");
  // Buttons in a dialog are auto-default unless told otherwise, and Enter would then press Cancel
  // while it has the focus.
  cancel->setAutoDefault(false);
  auto* submit = new QPushButton(text("dossier.dupliquer.bouton"), &dialog);
  submit->setObjectName("creer");
  setRole(submit, Role::Primary);
  submit->setDefault(true);
  buttons->addWidget(cancel);
  buttons->addWidget(submit);
  layout->addLayout(buttons);

  bool writing = false;
  bool created = false;
  const auto confirm = [&] {
    // A confirmation that arrives while create is still running is dropped, so two copies are not
    // started at once.
    if (writing) return;
    writing = true;
    submit->setEnabled(false);
    const DuplicateFields fields{firstName->text().toStdString(), lastName->text().toStdString(),
                                 birthDate->text().toStdString()};
    created = create(fields);
    writing = false;
    // After a success the button stays disabled while the dialog closes; after a failure it comes
    // back for another try.
    if (created) dialog.accept();
    else submit->setEnabled(true);
  };
  QObject::connect(submit, &QPushButton::clicked, &dialog, confirm);
  // Leaving this way never reaches create, so created keeps its last value, false.
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  for (QLineEdit* edit : {firstName, lastName, birthDate})
    QObject::connect(edit, &QLineEdit::returnPressed, &dialog, confirm);
  firstName->setFocus();
  firstName->selectAll();
  dialog.exec();
  return created;
}

}  // namespace geno::app::editor
