#include "app/kit/dialogs.h"

#include <QApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "app/kit/modal_loops.h"
#include "app/kit/texts.h"
#include "app/kit/theme.h"

namespace geno::app {

// Covers the window behind an open dialog: every press on it belongs to the
// dialog, which may take it as "no".
class Backdrop : public QWidget {
 public:
  Backdrop(QWidget* window, ModalDialog* dialog, bool closesDialog)
      : QWidget(window), window_(window), dialog_(dialog), closesDialog_(closesDialog) {
    setObjectName("fond-modal");
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("background: %1;").arg(QLatin1String(palette::kBackdrop)));
    setGeometry(window->rect());
    window->installEventFilter(this);
    show();
    raise();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Resize) setGeometry(window_->rect());
    // The window behind came forward (the system's window switcher): the
    // keyboard goes back to the dialog.
    if (watched == window_ && event->type() == QEvent::WindowActivate) {
      QTimer::singleShot(0, dialog_, [dialog = dialog_] {
        if (!dialog || !dialog->isVisible()) return;
        dialog->raise();
        dialog->activateWindow();
      });
    }
    return QWidget::eventFilter(watched, event);
  }
  void mousePressEvent(QMouseEvent* event) override {
    event->accept();
    if (closesDialog_ && dialog_) dialog_->reject();
  }
  void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
  void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
  void wheelEvent(QWheelEvent* event) override { event->accept(); }

 private:
  QWidget* window_;
  QPointer<ModalDialog> dialog_;
  bool closesDialog_;
};

namespace {

// Open dialogs, the front one last.
std::vector<QPointer<ModalDialog>>& openDialogs() {
  static std::vector<QPointer<ModalDialog>> dialogs;
  return dialogs;
}

}  // namespace

ModalDialog::ModalDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("page");
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  // Drawn as a card over the darkened window, not as a window of its own
  // with the system's title bar.
  setWindowFlag(Qt::FramelessWindowHint, true);
  setAttribute(Qt::WA_StyledBackground);
}

ModalDialog::~ModalDialog() { removeBackdrop(); }

ModalDialog* ModalDialog::shown() {
  auto& dialogs = openDialogs();
  std::erase_if(dialogs, [](const QPointer<ModalDialog>& dialog) { return !dialog || !dialog->isVisible(); });
  return dialogs.empty() ? nullptr : dialogs.back().data();
}

int ModalDialog::exec() {
  QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
  ModalLoop counted;
  if (!window) return QDialog::exec();
  // Qt's own modality would block every press on the window behind, the
  // backdrop's included: the backdrop does the blocking instead.
  QPointer<QWidget> focus = QApplication::focusWidget();
  QPointer<ModalDialog> self = this;
  backdrop_ = new Backdrop(window, this, closesOnBackdrop_);
  openDialogs().push_back(this);
  setResult(QDialog::Rejected);
  QEventLoop loop;
  connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
  show();
  // The keyboard goes to the dialog at once, also when the window behind is
  // still being given back its activation (after a file dialog closed).
  raise();
  activateWindow();
  QTimer::singleShot(0, this, [this] {
    if (isVisible() && !isActiveWindow()) activateWindow();
  });
  if (isVisible()) loop.exec(QEventLoop::DialogExec);
  if (!self) return QDialog::Rejected;
  removeBackdrop();
  if (focus) {
    focus->activateWindow();
    focus->setFocus();
  }
  return result();
}

void ModalDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Centred on the window it covers. Qt's own placement makes room for a
  // title bar and borders this card does not have, and keeps to the screen
  // rather than to the window.
  if (QWidget* window = parentWidget() ? parentWidget()->window() : nullptr) {
    const QPoint origin = window->mapToGlobal(QPoint(0, 0));
    move(origin.x() + std::max(0, (window->width() - width()) / 2),
         origin.y() + std::max(0, (window->height() - height()) / 2));
  }
  // Opened without exec() (the guide): the same darkened window behind.
  if (!backdrop_ && parentWidget()) backdrop_ = new Backdrop(parentWidget()->window(), this, closesOnBackdrop_);
  if (alertMessage_) announce(alertMessage_, Announcement::Alert);
}

void ModalDialog::done(int result) {
  QDialog::done(result);
  removeBackdrop();
}

void ModalDialog::removeBackdrop() {
  // The press that answered the dialog may still be on its way through the
  // backdrop: off the window at once, deleted later.
  if (!backdrop_) return;
  backdrop_->hide();
  backdrop_->setParent(nullptr);
  backdrop_->deleteLater();
  backdrop_ = nullptr;
}

QVBoxLayout* dialogLayout(QDialog* dialog, int spacing) {
  auto* layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(24, 22, 24, 20);
  layout->setSpacing(spacing);
  return layout;
}

namespace {

// A message and its buttons, the last one the main one: the one look of
// every question, alert and notice. The message is an alert for assistive
// technology; the first button has the focus.
struct MessageDialog {
  QVBoxLayout* layout;
  QHBoxLayout* buttons;
};

MessageDialog messageDialog(ModalDialog& dialog, const char* name, const QString& message) {
  dialog.setObjectName(name);
  dialog.setClosesOnBackdrop(true);
  dialog.setWindowTitle(text("marque.produit"));
  dialog.setAccessibleDescription(message);
  auto* layout = dialogLayout(&dialog);
  auto* label = makeLabel(&dialog);
  label->setObjectName("question");
  label->setText(glued(message));
  label->setMinimumWidth(380);
  label->setMaximumWidth(560);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(label);
  dialog.setAlertMessage(label);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  layout->addLayout(buttons);
  return {layout, buttons};
}

QPushButton* addButton(ModalDialog& dialog, MessageDialog& parts, const char* name, const QString& label) {
  auto* button = new QPushButton(label, &dialog);
  button->setObjectName(name);
  button->setAutoDefault(false);
  parts.buttons->addWidget(button);
  return button;
}

}  // namespace

bool askConfirmation(QWidget* parent, const QString& question) {
  // One question at a time: a new one answers the open one no.
  static QPointer<ModalDialog> open;
  if (open) open->reject();
  ModalDialog dialog(parent);
  open = &dialog;
  MessageDialog parts = messageDialog(dialog, "confirmation", question);
  auto* cancel = addButton(dialog, parts, "annuler", text("confirmation.annuler"));
  auto* confirm = addButton(dialog, parts, "confirmer", text("confirmation.confirmer"));
  setRole(confirm, Role::Primary);
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  QObject::connect(confirm, &QPushButton::clicked, &dialog, &QDialog::accept);
  cancel->setFocus();
  return dialog.exec() == QDialog::Accepted;
}

void showAlert(QWidget* parent, const QString& message) {
  ModalDialog dialog(parent);
  MessageDialog parts = messageDialog(dialog, "alerte", message);
  auto* ok = addButton(dialog, parts, "ok", text("alerte.ok"));
  setRole(ok, Role::Primary);
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  ok->setFocus();
  dialog.exec();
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
  auto* field = makePasswordField(&dialog, "mdp");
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
  submit->setEnabled(false);
  cancel->setAutoDefault(false);
  submit->setDefault(true);
  buttons->addWidget(cancel);
  buttons->addWidget(submit);
  layout->addLayout(buttons);
  QObject::connect(field, &QLineEdit::textChanged, submit,
                   [submit](const QString& typed) { submit->setEnabled(!typed.isEmpty()); });
  QObject::connect(field, &QLineEdit::returnPressed, &dialog, [&] {
    if (!field->text().isEmpty()) dialog.accept();
  });
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  QObject::connect(submit, &QPushButton::clicked, &dialog, &QDialog::accept);
  field->setFocus();
  if (dialog.exec() != QDialog::Accepted || field->text().isEmpty()) return std::nullopt;
  std::string password = field->text().toStdString();
  field->clear();
  return password;
}

}  // namespace geno::app
