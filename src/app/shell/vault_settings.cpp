/*
 * Shows either the state of the vault or one form that serves the four vault operations. A button
 * of the state opens the form in its mode; submit checks the fields, hands the vault call to the
 * session's background runner, and the outcome ends in fail, which keeps the form open, or in
 * finish, which closes it and announces the new state. The mode, vault flags, busy flag and error
 * key are members, and refresh derives the display from them, so code that changes one must call
 * refresh afterwards.
 */
#include "app/shell/vault_settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QVBoxLayout>

#include <array>

#include "app/shell/auto_lock.h"
#include "app/kit/icons.h"
#include "app/shell/recovery_sheet.h"
#include "app/session/session.h"
#include "app/shell/strength_meter.h"

namespace geno::app {
namespace {

// Minutes, in the order of the list. 0 is the entry shown as "jamais", and the first entry is the
// one selected when the stored delay matches none of them.
constexpr std::array<int, 5> kDelays = {5, 10, 15, 30, 0};

}  // namespace

// Builds the widgets of both halves once; afterwards they are shown, hidden or relabelled, not
// rebuilt. Texts are left empty here and filled by the binding and by refresh.
VaultSettings::VaultSettings(Session& session, QWidget* parent) : QFrame(parent), session_(session) {
  setObjectName("reglages-coffre");
  setRole(this, Role::Section);
  setTourAnchor(this, "reglages-verrouillage");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 16, 20, 18);
  layout->setSpacing(8);
  auto* title = makeLabel(this, Role::Heading);
  layout->addWidget(title);
  // The state, when no form is open.
  auto* state = new QWidget(this);
  state_ = state;
  auto* stateLayout = new QVBoxLayout(state);
  stateLayout->setContentsMargins(0, 0, 0, 0);
  stateLayout->setSpacing(10);
  // This widget and stateVault_ share the same place: refresh shows one or the other according to
  // whether a vault is configured.
  stateNoVault_ = new QWidget(state);
  auto* noVaultLayout = new QVBoxLayout(stateNoVault_);
  noVaultLayout->setContentsMargins(0, 0, 0, 0);
  noVault_ = makeLabel(stateNoVault_, Role::Muted);
  auto* enable = new QPushButton(stateNoVault_);
  enable->setObjectName("activer");
  noVaultLayout->addWidget(noVault_);
  noVaultLayout->addWidget(enable, 0, Qt::AlignLeft);
  stateVault_ = new QWidget(state);
  auto* vaultLayout = new QVBoxLayout(stateVault_);
  vaultLayout->setContentsMargins(0, 0, 0, 0);
  vaultLayout->setSpacing(10);
  auto* active = makeLabel(stateVault_, Role::Success);
  auto* change = new QPushButton(stateVault_);
  change_ = change;
  change->setObjectName("changer-mdp");
  vaultLayout->addWidget(active);
  vaultLayout->addWidget(change, 0, Qt::AlignLeft);
  auto* codeRow = new QHBoxLayout;
  codeState_ = makeLabel(stateVault_);
  // The three code buttons share one row. With a code, refresh shows this one and the removal;
  // without a code, the generation alone.
  regenerate_ = new QPushButton(stateVault_);
  regenerate_->setObjectName("regenerer");
  removeCode_ = new QPushButton(stateVault_);
  removeCode_->setObjectName("supprimer-code");
  setRole(removeCode_, Role::DangerButton);
  generate_ = new QPushButton(stateVault_);
  generate_->setObjectName("generer-code");
  codeIcon_ = new QLabel(stateVault_);
  codeIcon_->setPixmap(pictogram(Pictogram::Key, 18, QColor(QLatin1String(palette::kAccent))));
  codeRow->addWidget(codeIcon_);
  codeRow->addWidget(codeState_, 1);
  codeRow->addWidget(regenerate_);
  codeRow->addWidget(removeCode_);
  codeRow->addWidget(generate_);
  vaultLayout->addLayout(codeRow);
  auto* delayRow = new QHBoxLayout;
  auto* before = makeLabel(stateVault_);
  // The label, the list and the label after it read as one sentence across the row, so neither
  // label may wrap.
  before->setWordWrap(false);
  delay_ = new QComboBox(stateVault_);
  delay_->setObjectName("delai");
  auto* after = makeLabel(stateVault_);
  after->setWordWrap(false);
  delayRow->addWidget(before);
  delayRow->addWidget(delay_);
  delayRow->addWidget(after);
  delayRow->addStretch();
  vaultLayout->addLayout(delayRow);
  stateLayout->addWidget(stateNoVault_);
  stateLayout->addWidget(stateVault_);
  layout->addWidget(state);

  // The form of every mode; each mode shows its own fields.
  auto* form = new QWidget(this);
  form_ = form;
  auto* formLayout = new QVBoxLayout(form);
  formLayout->setContentsMargins(0, 0, 0, 0);
  formLayout->setSpacing(8);
  note_ = makeLabel(form);
  // Refresh gives this label escaped HTML. Qt's automatic detection could take a sentence holding
  // just an entity such as &amp; for plain text and show the entity itself.
  note_->setTextFormat(Qt::RichText);
  currentLabel_ = makeLabel(form, Role::Small);
  current_ = makePasswordField(form, "mdp-actuel");
  passwordLabel_ = makeLabel(form, Role::Small);
  password_ = makePasswordField(form, "nouveau-mdp");
  meter_ = new StrengthMeter(password_, form);
  confirmationLabel_ = makeLabel(form, Role::Small);
  confirmation_ = makePasswordField(form, "confirmation");
  withCode_ = new QCheckBox(form);
  withCode_->setObjectName("avec-code");
  consent_ = new QCheckBox(form);
  consent_->setObjectName("consentement");
  error_ = makeLabel(form, Role::Error);
  error_->setObjectName("erreur");
  submit_ = new QPushButton(form);
  submit_->setObjectName("valider");
  cancel_ = new QPushButton(form);
  cancel_->setObjectName("annuler");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(submit_);
  buttons->addWidget(cancel_);
  buttons->addStretch();
  // The order of this list is the order on the screen. A field added to the form must be listed
  // here, and given its visibility in refresh.
  for (QWidget* widget : std::initializer_list<QWidget*>{note_, currentLabel_, current_, passwordLabel_, password_,
                                                          meter_, confirmationLabel_, confirmation_, withCode_,
                                                          consent_, error_}) {
    formLayout->addWidget(widget);
  }
  formLayout->addLayout(buttons);
  layout->addWidget(form);

  // The minutes travel as item data while the label stays empty; the text binding writes the
  // labels from that data, so the two cannot drift apart when kDelays changes.
  for (int minutes : kDelays) delay_->addItem(QString(), minutes);
  double stored = kDefaultAutoLockMinutes;
  // A missing or non-numeric setting keeps the default. The value is then cut to an integer and
  // looked up: 15.0 becomes 15 and selects index 2, while 20 is not in the list, findData gives
  // -1, and max turns that into index 0, the 5 minutes.
  if (const auto value = session_.setting("auto-lock-minutes"); value && value->is_number()) stored = value->get<double>();
  delay_->setCurrentIndex(std::max(0, delay_->findData(static_cast<int>(stored))));
  // The activated signal comes from a choice made by the user, not from setCurrentIndex, so
  // selecting an entry from code would not write the setting back.
  connect(delay_, &QComboBox::activated, this, [this](int index) {
    const int minutes = delay_->itemData(index).toInt();
    try {
      // An error while storing is logged and goes no further: Qt does not support exceptions
      // leaving a slot through its event loop.
      session_.settings().putSetting("auto-lock-minutes", minutes);
    } catch (const std::exception& e) {
      qWarning("Enregistrement du délai de verrouillage impossible : %s", e.what());
    }
    // The watcher takes the delay at once, stored or not: the choice on the
    // screen is the one that holds for this run.
    Q_EMIT autoLockDelayChosen(minutes);
  });

  // The button is passed along with the mode so that openForm can give it the focus back on
  // closing.
  connect(enable, &QPushButton::clicked, this, [this, enable] { openFrom(enable, Mode::Enable); });
  connect(change, &QPushButton::clicked, this, [this, change] { openFrom(change, Mode::Change); });
  connect(regenerate_, &QPushButton::clicked, this, [this] { openFrom(regenerate_, Mode::RecoveryAdd); });
  connect(generate_, &QPushButton::clicked, this, [this] { openFrom(generate_, Mode::RecoveryAdd); });
  connect(removeCode_, &QPushButton::clicked, this, [this] { openFrom(removeCode_, Mode::RecoveryRemove); });
  // Cancelling calls openForm directly: going through openFrom would overwrite the opener that is
  // about to get the focus back.
  connect(cancel_, &QPushButton::clicked, this, [this] { openForm(Mode::None); });
  connect(submit_, &QPushButton::clicked, this, &VaultSettings::submit);
  for (QLineEdit* field : {current_, password_, confirmation_}) {
    connect(field, &QLineEdit::returnPressed, this, &VaultSettings::submit);
  }
  // Both boxes feed refresh: this one picks the text and colour of the note, the consent decides
  // whether the button is enabled.
  connect(withCode_, &QCheckBox::toggled, this, &VaultSettings::refresh);
  connect(consent_, &QCheckBox::toggled, this, &VaultSettings::refresh);

  // The local labels are captured by value, as pointers, so the binding stays usable after the
  // constructor returns. Texts that depend on the mode or the vault are left to the refresh at its
  // end.
  texts_.bind([=, this] {
    title->setText(text("reglages.coffre.titre"));
    noVault_->setText(text("reglages.coffre.explication"));
    enable->setText(text("reglages.coffre.activer"));
    active->setText(text("reglages.coffre.actif"));
    change->setText(text("reglages.coffre.changerMdp"));
    regenerate_->setText(text("reglages.coffre.regenerer"));
    removeCode_->setText(text("reglages.coffre.supprimer"));
    generate_->setText(text("reglages.coffre.genererCode"));
    before->setText(text("reglages.coffre.verrouApres"));
    after->setText(text("reglages.coffre.inactivite"));
    for (int i = 0; i < delay_->count(); ++i) {
      const int minutes = delay_->itemData(i).toInt();
      delay_->setItemText(i, minutes == 0 ? text("reglages.coffre.jamais")
                                          : text("reglages.coffre.minutes", {{"n", minutes}}));
    }
    delay_->setAccessibleName(text("reglages.coffre.verrouApres"));
    withCode_->setText(text("reglages.coffre.genererRecommande"));
    consent_->setText(text("reglages.coffre.consentement"));
    cancel_->setText(text("reglages.coffre.annuler"));
    refresh();
  });
  // Puts the section in its resting state. The focus does not move, since nothing in the form can
  // have it yet.
  openForm(Mode::None);
}

// Takes the caller's word for the state, without asking the vault, and emits nothing. An open form
// stays open; the new state appears when it closes.
void VaultSettings::setVault(bool configured, bool hasCode) {
  configured_ = configured;
  hasCode_ = hasCode;
  refresh();
}

void VaultSettings::openFrom(QPushButton* opener, Mode mode) {
  opener_ = opener;
  openForm(mode);
}

// Resets the form whatever the mode, on closing as on opening, so that no password, choice or
// error passes from one form to the next.
void VaultSettings::openForm(Mode mode) {
  // Read before refresh hides anything, because Qt moves the focus away from a widget being
  // hidden. With no focused widget at all, isAncestorOf receives null and answers false.
  const bool formHadFocus = form_->isAncestorOf(QApplication::focusWidget());
  mode_ = mode;
  errorKey_.clear();
  for (QLineEdit* field : {current_, password_, confirmation_}) field->clear();
  // A box that really changes emits toggled and runs refresh at once, which is why the mode, the
  // error and the fields are set before the boxes.
  withCode_->setChecked(true);
  consent_->setChecked(false);
  refresh();
  // The focus is asked for after refresh, once the field is visible.
  if (mode == Mode::Enable) password_->setFocus();
  if (mode == Mode::Change || mode == Mode::RecoveryAdd) current_->setFocus();
  // Nothing to type before removing the code: the focus waits on "Annuler",
  // never on the removal itself.
  if (mode == Mode::RecoveryRemove) cancel_->setFocus();
  // The focus moves only if it was in the form, so closing does not pull it from another part of
  // the window. Example: after a removal the opener is removeCode_, now hidden, and hasCode_ is
  // false, so generate_ receives it.
  if (mode == Mode::None && formHadFocus) {
    // Back to the button that opened the form; a code just created shows
    // "Régénérer" where "Générer" was.
    QWidget* back = opener_ && opener_->isVisible() ? opener_.data() : (hasCode_ ? regenerate_ : generate_);
    if (!back->isVisible()) back = change_;
    back->setFocus(Qt::OtherFocusReason);
  }
}

// Recomputes visibility, texts, roles and enabled state from the members and the two boxes. It
// changes neither the mode nor what was typed, so it can run at any time, including for a change
// of texts.
void VaultSettings::refresh() {
  state_->setVisible(mode_ == Mode::None);
  form_->setVisible(mode_ != Mode::None);
  // These are kept up to date even behind an open form: state_ hides them as a whole, and they are
  // right when it comes back.
  stateNoVault_->setVisible(!configured_);
  stateVault_->setVisible(configured_);
  codeState_->setText(hasCode_ ? text("reglages.coffre.codeConfigure")
                               : QStringLiteral("⚠ ") + text("reglages.coffre.sansCode"));
  codeIcon_->setVisible(hasCode_);
  setRole(codeState_, hasCode_ ? Role::Body : Role::Warning);
  regenerate_->setVisible(hasCode_);
  removeCode_->setVisible(hasCode_);
  generate_->setVisible(!hasCode_);

  const bool enable = mode_ == Mode::Enable;
  const bool change = mode_ == Mode::Change;
  const bool add = mode_ == Mode::RecoveryAdd;
  const bool remove = mode_ == Mode::RecoveryRemove;
  QString note;
  Role noteRole = Role::Body;
  if (enable) {
    note = richText(i18n::translate(withCode_->isChecked() ? "reglages.coffre.codePromis" : "reglages.coffre.sansCodeAvert"));
    noteRole = withCode_->isChecked() ? Role::Success : Role::Warning;
  } else if (add) {
    // Plain translations are escaped because the label renders HTML; an unescaped "<" would be
    // read as a tag.
    note = text("reglages.coffre.genererExplique").toHtmlEscaped();
    // The warning about replacement makes sense only when a code already exists.
    if (hasCode_) note += QLatin1Char(' ') + text("reglages.coffre.regenererRemplace").toHtmlEscaped();
  } else if (remove) {
    note = text("reglages.coffre.supprimerAvert").toHtmlEscaped();
    noteRole = Role::Warning;
  }
  note_->setText(note);
  setRole(note_, noteRole);
  // Changing the password has no note, so the empty label is hidden and leaves no gap.
  note_->setVisible(!note.isEmpty());
  // The current password is asked for a change and for a new code. Enabling has none yet, and the
  // removal does not ask for it.
  currentLabel_->setVisible(change || add);
  current_->setVisible(change || add);
  currentLabel_->setText(text("reglages.coffre.mdpActuel"));
  current_->setAccessibleName(text("reglages.coffre.mdpActuel"));
  for (QWidget* widget : std::initializer_list<QWidget*>{passwordLabel_, password_, confirmationLabel_, confirmation_}) {
    widget->setVisible(enable || change);
  }
  meter_->setVisible((enable || change) && !password_->text().isEmpty());
  passwordLabel_->setText(text(enable ? "reglages.coffre.mdpMin8" : "reglages.coffre.nouveauMdpMin8"));
  password_->setAccessibleName(text(enable ? "reglages.coffre.mdpMin8Aria" : "reglages.coffre.nouveauMdpMin8Aria"));
  confirmationLabel_->setText(text("reglages.coffre.confirmer"));
  confirmation_->setAccessibleName(text("reglages.coffre.confirmerAria"));
  withCode_->setVisible(enable);
  consent_->setVisible(enable);
  error_->setVisible(!errorKey_.empty());
  // The member holds the key, not the sentence, so the message is translated again at each
  // refresh.
  if (!errorKey_.empty()) error_->setText(text(errorKey_));

  // This default serves Enable, and None, where the button is hidden anyway.
  const char* label = "reglages.coffre.bouton.activer";
  // Work in progress wins over the mode. Enable and Change share the last label.
  if (working_) {
    label = add ? "reglages.coffre.occupe.generation"
                : (remove ? "reglages.coffre.occupe.suppression" : "reglages.coffre.occupe.chiffrement");
  } else if (change) {
    label = "reglages.coffre.bouton.changer";
  } else if (add) {
    label = "reglages.coffre.bouton.generer";
  } else if (remove) {
    label = "reglages.coffre.bouton.supprimerCode";
  }
  submit_->setText(text(label));
  setRole(submit_, remove ? Role::DangerButton : Role::Primary);
  submit_->setEnabled(!working_ && (!enable || consent_->isChecked()));
  cancel_->setEnabled(!working_);
}

// Shows the error and leaves the typed text in place for correction. The busy flag must already be
// false, or refresh would keep the buttons disabled and they could not take the focus.
void VaultSettings::fail(const std::string& key) {
  errorKey_ = key;
  refresh();
  // The field the message is about takes the focus, its content selected.
  QLineEdit* field = nullptr;
  // A new error key that concerns a field has to be added to these tests; otherwise the focus goes
  // to a button.
  if (key == "reglages.coffre.err.confirmation") field = confirmation_;
  if (key == "reglages.coffre.err.min8" || key == "reglages.coffre.err.min8Nouveau") field = password_;
  if (key == "reglages.coffre.err.mdpActuel" || key == "reglages.coffre.err.mdp") field = current_;
  if (field) {
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
  } else {
    (mode_ == Mode::RecoveryRemove ? cancel_ : submit_)->setFocus(Qt::OtherFocusReason);
  }
}

// The order matters: the flags are updated first because openForm uses hasCode_ to choose the
// button to focus, and the signal comes last so that listeners find the form closed and working()
// false.
void VaultSettings::finish(bool configured, bool hasCode) {
  working_ = false;
  setVault(configured, hasCode);
  openForm(Mode::None);
  Q_EMIT vaultChanged(configured, hasCode);
}

void VaultSettings::submit() {
  // The fields stay enabled during the work, so Return can still arrive here; this test stops a
  // second operation from starting.
  if (working_ || mode_ == Mode::None) return;
  errorKey_.clear();
  // The texts are copied now because the work must not touch widgets, which belong to the GUI
  // thread.
  const std::string next = password_->text().toStdString();
  const std::string current = current_->text().toStdString();
  platform::Vault& vault = session_.vault();
  // Common path of the four operations; it is generic because their outcomes have different types.
  // It does not refresh after clearing the busy flag: each `done` must end in fail or finish,
  // which do.
  const auto start = [this](auto work, auto done) {
    working_ = true;
    refresh();
    session_.background().run(this, std::move(work), [this, done = std::move(done)](auto outcome) {
      working_ = false;
      done(std::move(outcome));
    });
  };
  switch (mode_) {
    case Mode::Enable:
      // The length is tested before the match, so a short password with a wrong confirmation
      // reports the length. Qt counts UTF-16 units: 7 are refused, 8 pass.
      if (password_->text().size() < 8) return fail("reglages.coffre.err.min8");
      if (password_->text() != confirmation_->text()) return fail("reglages.coffre.err.confirmation");
      start([&vault, next, withCode = withCode_->isChecked()] { return vault.setupVault(next, withCode); },
            [this](Outcome<std::optional<std::string>> outcome) {
              if (outcome.failed()) {
                qWarning("Activation du coffre impossible : %s", outcome.error.c_str());
                return fail("reglages.coffre.err.activation");
              }
              const std::optional<std::string> code = *outcome.value;
              // The form is closed and the listeners told before the code is displayed. No sheet
              // appears when the vault returned no code.
              finish(true, code.has_value());
              if (code) showRecoverySheet(this, QString::fromStdString(*code));
            });
      return;
    case Mode::Change:
      if (password_->text().size() < 8) return fail("reglages.coffre.err.min8Nouveau");
      if (password_->text() != confirmation_->text()) return fail("reglages.coffre.err.confirmation");
      start([&vault, current, next] { return vault.changeVaultPassword(current, next); },
            [this](Outcome<bool> outcome) {
              if (outcome.failed()) return fail("reglages.coffre.err.changement");
              // The call went through but answered false: this is reported on the current
              // password, unlike a failure, which has a general message.
              if (!*outcome.value) return fail("reglages.coffre.err.mdpActuel");
              // A change of password leaves both flags as they were.
              finish(configured_, hasCode_);
            });
      return;
    case Mode::RecoveryAdd:
      // Nothing is checked here first; even an empty password goes to the vault, whose answer
      // decides.
      start([&vault, current] { return vault.generateRecoveryCode(current); },
            [this](Outcome<std::optional<std::string>> outcome) {
              if (outcome.failed()) return fail("reglages.coffre.err.generation");
              // Two levels of optional: the outer one is filled once the work has not failed, the
              // inner one is empty when no code was given, which is reported on the password
              // field. Both must be tested before the double dereference below.
              if (!*outcome.value) return fail("reglages.coffre.err.mdp");
              const std::string code = **outcome.value;
              finish(configured_, true);
              showRecoverySheet(this, QString::fromStdString(code));
            });
      return;
    case Mode::RecoveryRemove:
      start([&vault] { return vault.removeRecoveryCode(); },
            [this](Outcome<bool> outcome) {
              // Failure and a false answer give the same message. The order of the test matters,
              // as the value is read only if the work did not fail.
              if (outcome.failed() || !*outcome.value) return fail("reglages.coffre.err.suppression");
              finish(configured_, false);
            });
      return;
    case Mode::None:
      return;
  }
}

}  // namespace geno::app
