/*
 * Asks for the first vault password on a full page, with the explanations beside or above the
 * form. Typing keeps the button in step with the fields; submit checks them again, freezes the
 * form and creates the vault through the session's background runner. A failure gives the form
 * back with a message, while a success shows the recovery code, if there is one, and emits ready.
 * The busy flag and the error key are shared by these steps, and the text binding turns them into
 * what is displayed.
 */
#include "app/shell/vault_setup_screen.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/shell/recovery_sheet.h"
#include "app/session/session.h"
#include "app/shell/strength_meter.h"

namespace geno::app {
namespace {

// Side by side from this width on; one readable column below it.
constexpr int kWideWidth = 1100;
// Greatest width of the column when the form sits below the explanations.
constexpr int kNarrowWidth = 640;
// Exact width of the form when side by side. Of the 1100 pixels, the 480 of the form and the
// spacing of 28 leave at most 592 to the explanations.
constexpr int kFormWidth = 480;

}  // namespace

VaultSetupScreen::VaultSetupScreen(Session& session, QWidget* parent) : QWidget(parent), session_(session) {
  setObjectName("page");
  setAttribute(Qt::WA_StyledBackground);
  QVBoxLayout* layout = scrollingColumn(this, kWideWidth, {24, 28, 24, 28}, 8);
  // The content is parented to this inner column, not to the page, so that resizeEvent can limit
  // its width.
  QWidget* column = layout->parentWidget();
  column_ = column;
  column->setObjectName("portail-coffre");

  auto* title = makeLabel(column, Role::Title);
  auto* subtitle = makeLabel(column, Role::Muted);
  layout->addWidget(title);
  layout->addWidget(subtitle);
  layout->addSpacing(12);
  // A starting direction; resizeEvent sets the real one from the width of the page.
  columns_ = new QBoxLayout(QBoxLayout::TopToBottom);
  columns_->setSpacing(28);
  layout->addLayout(columns_);
  auto* explanation = new QWidget(column);
  auto* explanationLayout = new QVBoxLayout(explanation);
  explanationLayout->setContentsMargins(0, 0, 0, 0);
  explanationLayout->setSpacing(8);
  // The stretch of 1, against 0 for the form, gives the spare width to the explanations.
  columns_->addWidget(explanation, 1);
  auto* whyTitle = makeLabel(explanation, Role::Heading);
  auto* why = makeLabel(explanation);
  auto* howTitle = makeLabel(explanation, Role::Heading);
  auto* how = makeLabel(explanation);
  how->setTextFormat(Qt::RichText);
  explanationLayout->addWidget(whyTitle);
  explanationLayout->addWidget(why);
  explanationLayout->addSpacing(8);
  explanationLayout->addWidget(howTitle);
  explanationLayout->addWidget(how);
  explanationLayout->addSpacing(8);

  auto* implies = new QFrame(explanation);
  setRole(implies, Role::DangerFrame);
  auto* impliesLayout = new QVBoxLayout(implies);
  impliesLayout->setContentsMargins(18, 14, 18, 14);
  impliesLayout->setSpacing(6);
  auto* impliesTitle = makeLabel(implies, Role::Heading);
  impliesTitle->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(palette::kDanger)));
  auto* impliesList = makeLabel(implies);
  impliesList->setTextFormat(Qt::RichText);
  impliesLayout->addWidget(impliesTitle);
  impliesLayout->addWidget(impliesList);
  explanationLayout->addWidget(implies);

  existing_ = makeLabel(explanation, Role::Warning);
  existing_->setObjectName("existants");
  // Hidden until the count of dossiers arrives, and for good if it is zero.
  existing_->hide();
  explanationLayout->addWidget(existing_);
  explanationLayout->addStretch();

  auto* form = new QFrame(column);
  form_ = form;
  setRole(form, Role::Card);
  auto* formLayout = new QVBoxLayout(form);
  formLayout->setContentsMargins(22, 20, 22, 20);
  formLayout->setSpacing(8);
  auto* passwordLabel = makeLabel(form);
  password_ = makePasswordField(form, "mdp");
  passwordLabel->setBuddy(password_);
  auto* meter = new StrengthMeter(password_, form);
  auto* confirmationLabel = makeLabel(form);
  confirmation_ = makePasswordField(form, "confirmation");
  confirmationLabel->setBuddy(confirmation_);
  withCode_ = new QCheckBox(form);
  withCode_->setObjectName("code-case");
  withCode_->setChecked(true);
  auto* codeHelp = makeLabel(form, Role::Small);
  codeHelp->setContentsMargins(26, 0, 0, 0);
  error_ = makeLabel(form, Role::Error);
  error_->setObjectName("erreur");
  error_->hide();
  button_ = new QPushButton(form);
  button_->setObjectName("chiffrer");
  setRole(button_, Role::Primary);
  button_->setMinimumHeight(40);
  formLayout->addWidget(passwordLabel);
  formLayout->addWidget(password_);
  formLayout->addWidget(meter);
  formLayout->addSpacing(4);
  formLayout->addWidget(confirmationLabel);
  formLayout->addWidget(confirmation_);
  formLayout->addSpacing(6);
  formLayout->addWidget(withCode_);
  formLayout->addWidget(codeHelp);
  formLayout->addWidget(error_);
  formLayout->addSpacing(6);
  formLayout->addWidget(button_);
  // Aligned to the top, the card keeps its own height instead of stretching to that of the
  // explanations.
  columns_->addWidget(form, 0, Qt::AlignTop);
  layout->addStretch();

  // Both fields are watched because the match can be made or broken from either side.
  connect(password_, &QLineEdit::textChanged, this, &VaultSetupScreen::refreshButton);
  connect(confirmation_, &QLineEdit::textChanged, this, &VaultSetupScreen::refreshButton);
  // Return reaches submit even while the button is disabled. This is how a short or mismatched
  // password gets its message.
  connect(password_, &QLineEdit::returnPressed, this, &VaultSetupScreen::submit);
  connect(confirmation_, &QLineEdit::returnPressed, this, &VaultSetupScreen::submit);
  connect(button_, &QPushButton::clicked, this, &VaultSetupScreen::submit);

  texts_.bind([=, this] {
    column->setAccessibleName(text("coffre.portail.titre"));
    title->setText(text("coffre.portail.titre"));
    subtitle->setText(text("coffre.portail.sousTitre"));
    whyTitle->setText(text("coffre.portail.pourquoi.titre"));
    why->setText(text("coffre.portail.pourquoi.texte"));
    howTitle->setText(text("coffre.portail.comment.titre"));
    QString steps;
    int number = 1;
    // The number goes in first and the step last, so a "%1" inside a translated step would not be
    // replaced. The step is escaped because the label renders HTML.
    for (const std::string& step : i18n::numberedTexts("coffre.portail.comment")) {
      steps += QStringLiteral("<p style='margin:0 0 4px 0'>%1.&nbsp;&nbsp;%2</p>")
                   .arg(number++)
                   .arg(QString::fromStdString(step).toHtmlEscaped());
    }
    how->setText(steps);
    impliesTitle->setText(text("coffre.portail.implique.titre"));
    QString bullets;
    for (const std::string& item : i18n::numberedTexts("coffre.portail.implique")) {
      bullets += QStringLiteral("<p style='margin:0 0 4px 0'>•&nbsp;&nbsp;%1</p>")
                     .arg(QString::fromStdString(item).toHtmlEscaped());
    }
    impliesList->setText(bullets);
    // Written with the count known so far, 0 at first; the label is still hidden then, and the
    // text is redone when the count arrives.
    existing_->setText(text("coffre.portail.existants", {{"n", dossierCount_}}));
    passwordLabel->setText(text("coffre.portail.champMdp"));
    password_->setAccessibleName(text("coffre.portail.champMdp"));
    confirmationLabel->setText(text("coffre.portail.champConfirme"));
    confirmation_->setAccessibleName(text("coffre.portail.champConfirme"));
    withCode_->setText(text("coffre.portail.codeCase"));
    codeHelp->setText(text("coffre.portail.codeAide"));
    if (!errorKey_.empty()) error_->setText(text(errorKey_));
    button_->setText(text(working_ ? "coffre.portail.enCours" : "coffre.portail.bouton"));
  });
  // With both fields empty, this leaves the button disabled from the start.
  refreshButton();

  // Dossiers about to be encrypted (the earlier generation's data migrates here).
  session_.background().run(
      this,
      [&session] {
        try {
          return static_cast<int>(session.store().listDossiers().size());
        } catch (const std::exception&) {
          // The count merely informs: if the store cannot be read, 0 keeps the notice hidden and
          // the setup goes on.
          return 0;
        }
      },
      [this](Outcome<int> outcome) {
        dossierCount_ = outcome.value.value_or(0);
        existing_->setVisible(dossierCount_ > 0);
        // Runs the binding again so that the notice carries the new count.
        texts_.refresh();
      });
  password_->setFocus();
}

// At 1100 the two parts stand side by side; at 1099 they stack. The width tested is that of the
// page, which the limits set here on the column do not alter.
void VaultSetupScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const bool wide = width() >= kWideWidth;
  columns_->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  column_->setMaximumWidth(wide ? kWideWidth : kNarrowWidth);
  form_->setMinimumWidth(wide ? kFormWidth : 0);
  // Both limits are set in both cases: without the return to QWIDGETSIZE_MAX, Qt's value for no
  // limit, a form once shown wide would stay at 480 in the single column.
  form_->setMaximumWidth(wide ? kFormWidth : QWIDGETSIZE_MAX);
}

// Applies the same rules as submit, 8 units at least and two equal fields; a change to one must be
// made in the other.
void VaultSetupScreen::refreshButton() {
  button_->setEnabled(!working_ && password_->text().size() >= 8 && password_->text() == confirmation_->text());
}

// The flag is set first, since the binding reads it for the button's label and refreshButton for
// its state.
void VaultSetupScreen::setWorking(bool working) {
  working_ = working;
  password_->setEnabled(!working);
  confirmation_->setEnabled(!working);
  withCode_->setEnabled(!working);
  texts_.refresh();
  refreshButton();
}

void VaultSetupScreen::submit() {
  if (working_) return;
  const QString password = password_->text();
  errorKey_.clear();
  // One error at a time, the length before the match.
  if (password.size() < 8) {
    errorKey_ = "coffre.portail.err.min8";
  } else if (password != confirmation_->text()) {
    errorKey_ = "coffre.portail.err.confirmation";
  }
  error_->setVisible(!errorKey_.empty());
  if (!errorKey_.empty()) {
    // The binding is what writes the message, from the key just chosen.
    texts_.refresh();
    QLineEdit* field = errorKey_ == "coffre.portail.err.confirmation" ? confirmation_ : password_;
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
    return;
  }
  setWorking(true);
  const bool withCode = withCode_->isChecked();
  // The password is copied into the task, which therefore never reads the fields.
  session_.background().run(
      this, [&vault = session_.vault(), secret = password.toStdString(), withCode] {
        return vault.setupVault(secret, withCode);
      },
      [this](Outcome<std::optional<std::string>> outcome) {
        if (outcome.failed()) {
          qWarning("Activation du coffre impossible : %s", outcome.error.c_str());
          // The key is set before setWorking, whose refresh writes the message. The focus comes
          // after it, because a disabled field cannot take it.
          errorKey_ = "coffre.portail.err.echec";
          error_->show();
          setWorking(false);
          password_->setFocus(Qt::OtherFocusReason);
          return;
        }
        // The passwords do not stay in the fields after a success. The page remains in its working
        // state, so nothing can be submitted again while whoever receives ready takes over.
        password_->clear();
        confirmation_->clear();
        if (const auto& code = *outcome.value) showRecoverySheet(this, QString::fromStdString(*code));
        Q_EMIT ready();
      });
}

// Accepting Escape also keeps it from travelling up to the parent widgets; other keys follow Qt's
// usual path.
void VaultSetupScreen::keyPressEvent(QKeyEvent* event) {
  // No way around the setup: Escape does nothing.
  if (event->key() == Qt::Key_Escape) return event->accept();
  QWidget::keyPressEvent(event);
}

}  // namespace geno::app
