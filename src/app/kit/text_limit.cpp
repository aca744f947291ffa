#include "app/kit/text_limit.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextCursor>
#include <QToolTip>

#include <algorithm>

#include "app/kit/texts.h"
#include "app/kit/theme.h"

namespace geno::app {
namespace {

// The box layout that holds `widget`: its parent's, or one of a widget
// inside its parent (a section's content).
QBoxLayout* holdingLayout(QWidget* widget, int& index) {
  QWidget* parent = widget->parentWidget();
  if (!parent) return nullptr;
  for (QBoxLayout* layout : parent->findChildren<QBoxLayout*>()) {
    index = layout->indexOf(widget);
    if (index >= 0) return layout;
  }
  return nullptr;
}

// The limit of one field, its allowance (the limit, or the length of a
// longer text it was given, shrinking as that text is shortened) and the
// line that speaks of it.
class TextLimit : public QObject {
 public:
  TextLimit(QWidget* field, int limit) : QObject(field), field_(field), limit_(limit), allowance_(limit) {
    setObjectName(QStringLiteral("textLimit"));
  }

  int limit() const { return limit_; }
  int allowance() const { return allowance_; }
  void allowFor(int length) { allowance_ = std::max(limit_, length); }
  // After a change: a text over the limit that was shortened may not grow back.
  void follow(int length) {
    allowance_ = std::max(limit_, std::min(allowance_, length));
    speak(length);
  }

 private:
  void speak(int length) {
    const bool near = length * 10 >= limit_ * 9;
    if (!near && !note_) return;
    QString said;
    if (length > limit_) {
      said = text("limites.depassee", {{"n", length}, {"max", limit_}});
    } else if (length == limit_) {
      said = text("limites.atteinte", {{"max", limit_}});
    } else if (near) {
      said = text("limites.compte", {{"n", length}, {"max", limit_}});
    }
    field_->setProperty("invalid", length > limit_);
    field_->style()->unpolish(field_);
    field_->style()->polish(field_);
    if (!ensureNote()) {
      // A field on its own (the name typed on the canvas): a tip under it.
      if (!said.isEmpty()) QToolTip::showText(field_->mapToGlobal(QPoint(0, field_->height())), said, field_);
      return;
    }
    note_->setText(said);
    setRole(note_, length >= limit_ ? Role::Warning : Role::Small);
    note_->setVisible(!said.isEmpty());
  }

  bool ensureNote() {
    if (note_) return true;
    if (triedNote_) return false;
    triedNote_ = true;
    int index = -1;
    QBoxLayout* layout = holdingLayout(field_, index);
    if (!layout || !layout->parentWidget()) return false;
    note_ = makeLabel(layout->parentWidget(), Role::Small);
    note_->setObjectName(QStringLiteral("limite-") + field_->objectName());
    note_->setTextFormat(Qt::PlainText);
    note_->setWordWrap(true);
    note_->hide();
    layout->insertWidget(index + 1, note_);
    return true;
  }

  QWidget* field_;
  int limit_;
  int allowance_;
  QLabel* note_ = nullptr;
  bool triedNote_ = false;
};

TextLimit* limitOf(QWidget* field) {
  return field->findChild<TextLimit*>(QStringLiteral("textLimit"), Qt::FindDirectChildrenOnly);
}

int plainLength(const QPlainTextEdit* field) { return field->document()->characterCount() - 1; }

}  // namespace

void limitLength(QLineEdit* field, int limit) {
  auto* held = new TextLimit(field, limit);
  field->setMaxLength(limit);
  QObject::connect(field, &QLineEdit::textChanged, held, [field, held](const QString& now) {
    held->follow(static_cast<int>(now.size()));
    if (field->maxLength() != held->allowance()) field->setMaxLength(held->allowance());
  });
}

void limitLength(QPlainTextEdit* field, int limit) {
  auto* held = new TextLimit(field, limit);
  // Where the last change put its characters, to cut what passes the limit
  // from them and nothing else.
  auto inserted = std::make_shared<std::pair<int, int>>(0, 0);
  QObject::connect(field->document(), &QTextDocument::contentsChange, held, [inserted](int position, int, int added) {
    *inserted = {position, added};
  });
  QObject::connect(field, &QPlainTextEdit::textChanged, held, [field, held, inserted] {
    const int length = plainLength(field);
    const int over = length - held->allowance();
    if (over > 0 && inserted->second > 0) {
      const int cut = std::min(over, inserted->second);
      int end = inserted->first + inserted->second;
      int start = end - cut;
      // Never half of a character outside the basic plane.
      const QString all = field->toPlainText();
      if (start > 0 && start < all.size() && all.at(start).isLowSurrogate()) --start;
      QTextCursor cursor(field->document());
      cursor.setPosition(start);
      cursor.setPosition(end, QTextCursor::KeepAnchor);
      *inserted = {0, 0};
      cursor.joinPreviousEditBlock();
      cursor.removeSelectedText();
      cursor.endEditBlock();
      return;  // the cut comes back through this handler
    }
    held->follow(length);
  });
}

// The caller may show the stored text with the field's signals blocked (so
// that showing it is not taken for typing): the line under the field is
// brought up to date here rather than by the change signal.
void showLimited(QLineEdit* field, const QString& value) {
  TextLimit* held = limitOf(field);
  if (held) {
    held->allowFor(static_cast<int>(value.size()));
    field->setMaxLength(held->allowance());
  }
  field->setText(value);
  if (held) held->follow(static_cast<int>(value.size()));
}

void showLimited(QPlainTextEdit* field, const QString& value) {
  TextLimit* held = limitOf(field);
  if (held) held->allowFor(static_cast<int>(value.size()));
  field->setPlainText(value);
  if (held) held->follow(plainLength(field));
}

}  // namespace geno::app
