/*
 * Asks the user to type the recovery code again and shows whether it was right. setVault and the
 * widget signals change a few flags, and refresh derives the section's visibility, wording and
 * button state from them. verify hands the typed text to the vault as a background task; its
 * callback takes the answer and, for a right code, stores the time in the settings. That time is
 * read back once, in the constructor, and then lives in lastCheck_.
 */
#include "app/shell/recovery_check.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/shell/home_rules.h"
#include "app/session/session.h"

namespace geno::app {

RecoveryCheck::RecoveryCheck(Session& session, QWidget* parent) : QFrame(parent), session_(session) {
  setObjectName("epreuve-code");
  setRole(this, Role::Section);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 16, 20, 16);
  layout->setSpacing(8);
  auto* title = makeLabel(this, Role::Heading);
  status_ = makeLabel(this, Role::Muted);
  auto* fieldLabel = makeLabel(this, Role::Small);
  field_ = new QLineEdit(this);
  field_->setObjectName("code");
  field_->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
  fieldLabel->setBuddy(field_);
  verify_ = new QPushButton(this);
  verify_->setObjectName("verifier");
  setRole(verify_, Role::Primary);
  auto* later = new QPushButton(this);
  later->setObjectName("plus-tard");
  auto* row = new QHBoxLayout;
  row->addWidget(field_, 1);
  row->addWidget(verify_);
  row->addWidget(later);
  answerLabel_ = makeLabel(this);
  answerLabel_->setObjectName("reponse");
  auto* closing = makeLabel(this, Role::Small);
  layout->addWidget(title);
  layout->addWidget(status_);
  layout->addWidget(fieldLabel);
  layout->addLayout(row);
  layout->addWidget(answerLabel_);
  layout->addWidget(closing);

  // An edit drops the last verdict, and so does a change made by code, such as the clear() in
  // verify.
  connect(field_, &QLineEdit::textChanged, this, [this] {
    answer_ = Answer::None;
    refresh();
  });
  connect(field_, &QLineEdit::returnPressed, this, &RecoveryCheck::verify);
  connect(verify_, &QPushButton::clicked, this, &RecoveryCheck::verify);
  connect(later, &QPushButton::clicked, this, [this] {
    later_ = true;
    refresh();
  });
  texts_.bind([=, this] {
    title->setText(text("secours.titre"));
    fieldLabel->setText(text("secours.champ"));
    field_->setAccessibleName(text("secours.champ"));
    verify_->setText(text("secours.verifier"));
    later->setText(text("secours.plusTard"));
    closing->setText(text("secours.sansPorte"));
    refresh();
  });
  if (const auto stored = session_.setting(kRecoveryCheckSetting); stored && stored->is_string()) {
    lastCheck_ = stored->get<std::string>();
  }
  refresh();
}

// later_ is left as it is: a section put off stays hidden for the life of this widget.
void RecoveryCheck::setVault(bool configured, bool hasCode) {
  configured_ = configured;
  hasCode_ = hasCode;
  refresh();
}

void RecoveryCheck::refresh() {
  const RecoveryCheckTiming timing = recoveryCheckTiming(lastCheck_, session_.now());
  // A right answer renews lastCheck_, so the check may stop being due at once; the second
  // condition keeps the section up long enough to show the success message.
  shown_ = configured_ && hasCode_ && !later_ && (timing.due || answer_ == Answer::Right);
  setVisible(shown_);
  if (!timing.due) {
    const int days = timing.daysSince.value_or(0);
    status_->setText(days == 0 ? text("secours.aJourAujourdhui") : text("secours.aJour", {{"n", days}}));
  } else if (timing.daysSince) {
    status_->setText(text("secours.due", {{"n", *timing.daysSince}}));
  } else {
    status_->setText(text("secours.jamais"));
  }
  verify_->setEnabled(!working_ && !field_->text().trimmed().isEmpty());
  answerLabel_->setVisible(answer_ != Answer::None);
  answerLabel_->setText(text(answer_ == Answer::Right ? "secours.bon" : "secours.mauvais"));
  setRole(answerLabel_, answer_ == Answer::Right ? Role::Success : Role::Error);
}

void RecoveryCheck::verify() {
  // Return in the field gets here even while the button is disabled, so the condition is tested
  // again.
  if (working_ || field_->text().trimmed().isEmpty()) return;
  working_ = true;
  refresh();
  // The text is copied out of the field before the task starts, so the task touches no widget.
  session_.background().run(
      this, [&vault = session_.vault(), typed = field_->text().toStdString()] { return vault.testRecoveryCode(typed); },
      [this](Outcome<bool> outcome) {
        working_ = false;
        // An outcome without a value counts as a wrong code.
        const bool right = outcome.value.value_or(false);
        if (right) {
          lastCheck_ = isoUtc(session_.now());
          // A failed write is only logged: lastCheck_ holds the new time for this widget, but the
          // next one reads the older stored value.
          try {
            session_.settings().putSetting(kRecoveryCheckSetting, *lastCheck_);
          } catch (const std::exception& e) {
            qWarning("Enregistrement de l'épreuve impossible : %s", e.what());
          }
          field_->clear();  // clears the answer too: set it afterwards
        }
        answer_ = right ? Answer::Right : Answer::Wrong;
        refresh();
        announce(answerLabel_, Announcement::Status);
        // Another try starts in the field, what was typed selected.
        if (!right) {
          field_->setFocus(Qt::OtherFocusReason);
          field_->selectAll();
        }
      });
}

}  // namespace geno::app
