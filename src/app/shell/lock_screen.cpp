/*
 * Shows the locked state as a centred card with two pages, one asking for the password and one
 * resetting it with a recovery code. The member flags and the error key hold the state, and
 * refresh() turns them into visibility, enabled buttons and texts, so a change to them takes
 * effect once refresh() has run. Both submissions follow the same path: check the input, set the
 * working state, hand the vault call to the session's background runner, then either emit
 * unlocked() or show an error in the callback.
 */
#include "app/shell/lock_screen.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/kit/icons.h"
#include "app/session/session.h"
#include "app/shell/strength_meter.h"

namespace geno::app {
namespace {

QLabel* symbol(QWidget* parent, Pictogram kind) {
  auto* label = new QLabel(parent);
  label->setAlignment(Qt::AlignCenter);
  label->setPixmap(pictogram(kind, 40, QColor(QLatin1String(palette::kAccent))));
  return label;
}

// No margins of its own, because the card around the pages already has them.
QVBoxLayout* modeLayout(QWidget* page) {
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);
  return layout;
}

}  // namespace

LockScreen::LockScreen(Session& session, QWidget* parent) : QWidget(parent), session_(session) {
  setObjectName("page");
  setAttribute(Qt::WA_StyledBackground);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(24, 24, 24, 24);
  outer->addStretch();
  auto* card = new QFrame(this);
  card->setObjectName("verrou");
  setRole(card, Role::Card);
  card->setFixedWidth(420);
  // Centred by stretches rather than by alignment: an aligned widget gets its
  // size hint, which ignores the wrapping of its texts, and the card would
  // cut its last button.
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(card);
  row->addStretch();
  outer->addLayout(row);
  outer->addStretch();
  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(32, 28, 32, 28);
  // Both pages must exist before setMode() runs below: it calls refresh(), which touches the
  // fields and buttons of the two pages whichever one is showing.
  passwordMode_ = buildPasswordMode();
  recoveryMode_ = buildRecoveryMode();
  layout->addWidget(passwordMode_);
  layout->addWidget(recoveryMode_);

  // Hidden until the vault has answered, so the link to the recovery page is not offered without a
  // code behind it. A failed query counts as no code and leaves it hidden.
  forgotten_->hide();
  session_.background().run(
      this, [&vault = session_.vault()] { return vault.hasRecoveryCode(); },
      [this](Outcome<bool> outcome) { forgotten_->setVisible(outcome.value.value_or(false)); });
  setMode(false);
}

QWidget* LockScreen::buildPasswordMode() {
  auto* page = new QWidget;
  auto* layout = modeLayout(page);
  auto* title = makeLabel(page, Role::Title);
  title->setAlignment(Qt::AlignCenter);
  auto* body = makeLabel(page, Role::Muted);
  body->setAlignment(Qt::AlignCenter);
  password_ = makePasswordField(page, "mdp");
  passwordError_ = makeLabel(page, Role::Error);
  passwordError_->setObjectName("erreur-mdp");
  passwordError_->hide();
  unlock_ = new QPushButton(page);
  unlock_->setObjectName("deverrouiller");
  setRole(unlock_, Role::Primary);
  unlock_->setMinimumHeight(40);
  forgotten_ = new QPushButton(page);
  forgotten_->setObjectName("oublie");
  setRole(forgotten_, Role::Link);
  layout->addWidget(symbol(page, Pictogram::Lock));
  layout->addWidget(title);
  layout->addWidget(body);
  layout->addSpacing(8);
  layout->addWidget(password_);
  layout->addWidget(passwordError_);
  layout->addWidget(unlock_);
  layout->addWidget(forgotten_, 0, Qt::AlignHCenter);

  connect(password_, &QLineEdit::textChanged, this, &LockScreen::refresh);
  connect(password_, &QLineEdit::returnPressed, this, &LockScreen::submitPassword);
  connect(unlock_, &QPushButton::clicked, this, &LockScreen::submitPassword);
  // The failure flag is dropped on the way out, so that coming back to this page does not show the
  // old error again.
  connect(forgotten_, &QPushButton::clicked, this, [this] {
    passwordFailed_ = false;
    setMode(true);
  });
  // The local pointers are captured by copy because this function has returned by the time
  // refresh() runs the binding again. The flags are read through this, so each run sees their
  // current values.
  texts_.bind([=, this] {
    title->setText(text("verrou.titre"));
    body->setText(text("verrou.corps"));
    password_->setPlaceholderText(text("verrou.mdp"));
    password_->setAccessibleName(text("verrou.mdp"));
    passwordError_->setText(text("verrou.mdpIncorrect"));
    password_->setAccessibleDescription(passwordFailed_ ? text("verrou.mdpIncorrect") : QString());
    unlock_->setText(text(working_ ? "verrou.verification" : "verrou.deverrouiller"));
    forgotten_->setText(text("verrou.oublie"));
  });
  return page;
}

QWidget* LockScreen::buildRecoveryMode() {
  auto* page = new QWidget;
  auto* layout = modeLayout(page);
  auto* title = makeLabel(page, Role::Title);
  title->setAlignment(Qt::AlignCenter);
  auto* body = makeLabel(page, Role::Muted);
  body->setAlignment(Qt::AlignCenter);
  code_ = new QLineEdit(page);
  code_->setObjectName("code");
  code_->setStyleSheet(QStringLiteral("font-family: 'DejaVu Sans Mono', monospace;"));
  code_->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
  newPassword_ = makePasswordField(page, "nouveau-mdp");
  auto* meter = new StrengthMeter(newPassword_, page);
  confirmation_ = makePasswordField(page, "confirmation");
  recoveryError_ = makeLabel(page, Role::Error);
  recoveryError_->setObjectName("erreur-recup");
  recoveryError_->hide();
  reset_ = new QPushButton(page);
  reset_->setObjectName("reinitialiser");
  setRole(reset_, Role::Primary);
  reset_->setMinimumHeight(40);
  auto* back = new QPushButton(page);
  back->setObjectName("retour");
  setRole(back, Role::Link);
  layout->addWidget(symbol(page, Pictogram::Key));
  layout->addWidget(title);
  layout->addWidget(body);
  layout->addSpacing(8);
  layout->addWidget(code_);
  layout->addWidget(newPassword_);
  layout->addWidget(meter);
  layout->addWidget(confirmation_);
  layout->addWidget(recoveryError_);
  layout->addWidget(reset_);
  layout->addWidget(back, 0, Qt::AlignHCenter);

  for (QLineEdit* field : {code_, newPassword_, confirmation_}) {
    connect(field, &QLineEdit::textChanged, this, &LockScreen::refresh);
    connect(field, &QLineEdit::returnPressed, this, &LockScreen::submitRecovery);
  }
  connect(reset_, &QPushButton::clicked, this, &LockScreen::submitRecovery);
  connect(back, &QPushButton::clicked, this, [this] { setMode(false); });
  texts_.bind([=, this] {
    title->setText(text("verrou.recup.titre"));
    body->setText(text("verrou.recup.corps"));
    code_->setPlaceholderText(text("verrou.recup.code"));
    code_->setAccessibleName(text("verrou.recup.code"));
    newPassword_->setPlaceholderText(text("verrou.recup.nouveauMdp"));
    newPassword_->setAccessibleName(text("verrou.recup.nouveauMdpAria"));
    confirmation_->setPlaceholderText(text("verrou.recup.confirmer"));
    confirmation_->setAccessibleName(text("verrou.recup.confirmerAria"));
    // With no error the label keeps its former text, which does not show since refresh() hides it
    // while the key is empty.
    if (!recoveryErrorKey_.empty()) recoveryError_->setText(text(recoveryErrorKey_));
    reset_->setText(text(working_ ? "verrou.verification" : "verrou.recup.reinitialiser"));
    back->setText(text("verrou.recup.retour"));
  });
  return page;
}

// Asks about visibility relative to this screen, so the answer is right even while the screen
// itself is not shown; isVisible() would then be false in both modes.
bool LockScreen::inRecoveryMode() const { return recoveryMode_->isVisibleTo(this); }

void LockScreen::setMode(bool recovery) {
  passwordMode_->setVisible(!recovery);
  recoveryMode_->setVisible(recovery);
  refresh();
  (recovery ? code_ : password_)->setFocus();
}

// Runs on each edit of a field as well as on changes of mode or state. It only reads the flags, so
// typing after a refused password leaves the error up until the next attempt.
void LockScreen::refresh() {
  passwordError_->setVisible(passwordFailed_);
  password_->setProperty("invalid", passwordFailed_);
  // Qt does not re-evaluate style sheet rules when a dynamic property changes; unpolishing and
  // polishing again makes the "invalid" look appear or go away.
  password_->style()->unpolish(password_);
  password_->style()->polish(password_);
  recoveryError_->setVisible(!recoveryErrorKey_.empty());
  unlock_->setEnabled(!working_ && !password_->text().isEmpty());
  // A code made only of spaces counts as missing, whereas spaces in the passwords count as
  // characters.
  reset_->setEnabled(!working_ && !code_->text().trimmed().isEmpty() && !newPassword_->text().isEmpty() &&
                     !confirmation_->text().isEmpty());
  texts_.refresh();
}

void LockScreen::showRecoveryError() {
  // Comes before the announcement so that the label is already visible when it is announced.
  refresh();
  announce(recoveryError_, Announcement::Alert);
  // The field the message is about takes the focus, its content selected.
  QLineEdit* field = code_;
  // The code field remains the default: it serves for a missing code, a wrong one and a reset that
  // failed.
  if (recoveryErrorKey_ == "verrou.recup.err.min8") field = newPassword_;
  if (recoveryErrorKey_ == "verrou.recup.err.confirmation") field = confirmation_;
  field->setFocus(Qt::OtherFocusReason);
  field->selectAll();
}

void LockScreen::setWorking(bool working) {
  working_ = working;
  // Read-only rather than disabled, since a disabled field would lose the keyboard focus while the
  // vault works.
  for (QLineEdit* field : {password_, code_, newPassword_, confirmation_}) field->setReadOnly(working);
  refresh();
}

void LockScreen::submitPassword() {
  // The Return key gets here even while the button is disabled, so the button's conditions are
  // checked again. This also stops a second attempt from starting during the first.
  if (working_ || password_->text().isEmpty()) return;
  passwordFailed_ = false;
  setWorking(true);
  session_.background().run(
      this, [&vault = session_.vault(), secret = password_->text().toStdString()] { return vault.unlockVault(secret); },
      [this](Outcome<bool> outcome) {
        setWorking(false);
        // True only when the vault accepted the password. A refusal and an error both fall through
        // to the same message on screen; the error is also logged.
        if (outcome.value.value_or(false)) {
          password_->clear();
          Q_EMIT unlocked();
          return;
        }
        if (outcome.failed()) qWarning("Déverrouillage impossible : %s", outcome.error.c_str());
        // Set before the field is cleared, because clearing emits textChanged and so runs
        // refresh(), which reads this flag.
        passwordFailed_ = true;
        password_->clear();
        refresh();
        announce(passwordError_, Announcement::Alert);
        password_->setFocus();
      });
}

void LockScreen::submitRecovery() {
  if (working_) return;
  // Starts from no error, then checks in the order of the fields and keeps the first problem
  // found: a 7-character password that also differs from its confirmation reports only the length,
  // and one of 8 goes on to the comparison.
  recoveryErrorKey_.clear();
  if (code_->text().trimmed().isEmpty()) {
    recoveryErrorKey_ = "verrou.recup.err.code";
  } else if (newPassword_->text().size() < 8) {
    recoveryErrorKey_ = "verrou.recup.err.min8";
  } else if (newPassword_->text() != confirmation_->text()) {
    recoveryErrorKey_ = "verrou.recup.err.confirmation";
  }
  // Returns before the working state is set, so the fields stay editable. When the checks pass,
  // setWorking() refreshes the page and thereby hides any earlier error.
  if (!recoveryErrorKey_.empty()) return showRecoveryError();
  setWorking(true);
  session_.background().run(
      this,
      [&vault = session_.vault(), code = code_->text().toStdString(), next = newPassword_->text().toStdString()] {
        return vault.resetPasswordWithRecoveryCode(code, next);
      },
      [this](Outcome<bool> outcome) {
        setWorking(false);
        if (outcome.value.value_or(false)) {
          // The fields are emptied only on success. After a refusal they keep their content, so
          // the code can be corrected without typing the new password twice again.
          for (QLineEdit* field : {code_, newPassword_, confirmation_}) field->clear();
          Q_EMIT unlocked();
          return;
        }
        if (outcome.failed()) qWarning("Récupération impossible : %s", outcome.error.c_str());
        // Here, unlike on the password page, an operation that failed and a code that was refused
        // get different messages.
        recoveryErrorKey_ = outcome.failed() ? "verrou.recup.err.echec" : "verrou.recup.err.codeIncorrect";
        showRecoveryError();
      });
}

}  // namespace geno::app
