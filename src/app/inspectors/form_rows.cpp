/*
 * Makes the rows, buttons, labels and boxes that the inspector forms share, and sets their roles,
 * margins and size policies. Most functions take a parent for the new widgets and a layout to
 * append to, and return the widgets so that the caller can fill in texts and connections. The
 * choice list is a combo box that draws its own text, so that a long entry is shortened instead of
 * widening the panel.
 */
#include "app/inspectors/form_rows.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QVBoxLayout>

#include "app/kit/texts.h"

namespace geno::app {
namespace {

// Overrides the painting to end a long entry with an ellipsis, and offers the full text as a
// tooltip. Both measure against `textArea`.
class ChoiceBox : public QComboBox {
 public:
  explicit ChoiceBox(QWidget* parent) : QComboBox(parent) {
    connect(this, &QComboBox::currentTextChanged, this, [this] { updateTip(); });
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // This draws the frame and the arrow but not the current entry, whose text is drawn separately
    // below.
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect area = textArea(option);
    style()->drawItemText(&painter, area, Qt::AlignLeft | Qt::AlignVCenter, option.palette, isEnabled(),
                          fontMetrics().elidedText(option.currentText, Qt::ElideRight, area.width()),
                          QPalette::ButtonText);
  }
  void resizeEvent(QResizeEvent* event) override {
    QComboBox::resizeEvent(event);
    updateTip();
  }

 private:
  // The text runs up to the arrow: under the style sheet the edit field the
  // style reports leaves the arrow's room out a second time, which cut
  // entries that fit.
  QRect textArea(const QStyleOptionComboBox& option) const {
    QRect area = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    const QRect arrow = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
    // With the arrow starting at 180 and the area ending at 150, the area is extended to 176,
    // leaving a gap of 4. An arrow that is not to the right of the area changes nothing.
    if (arrow.isValid() && arrow.left() > area.right()) area.setRight(arrow.left() - 4);
    return area;
  }
  void updateTip() {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Uses the same width as `paintEvent`; an empty tooltip means that none is shown.
    const bool cut = fontMetrics().horizontalAdvance(currentText()) > textArea(option).width();
    setToolTip(cut ? currentText() : QString());
  }
};

}  // namespace

QFrame* makeMenuForm(QWidget* parent, QVBoxLayout*& column) {
  auto* form = new QFrame(parent);
  setRole(form, Role::Section);
  column = new QVBoxLayout(form);
  column->setContentsMargins(12, 10, 12, 12);
  column->setSpacing(6);
  return form;
}

// Both buttons come back without text or connections.
FormButtons addFormButtons(QBoxLayout* layout, QWidget* parent, const char* submitName) {
  FormButtons buttons;
  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  buttons.submit = new QPushButton(parent);
  buttons.submit->setObjectName(submitName);
  setRole(buttons.submit, Role::Primary);
  buttons.cancel = new QPushButton(parent);
  setRole(buttons.cancel, Role::Secondary);
  row->addWidget(buttons.submit);
  row->addWidget(buttons.cancel);
  row->addStretch(1);
  layout->addSpacing(4);
  layout->addLayout(row);
  return buttons;
}

QLabel* addFormRow(QBoxLayout* layout, QWidget* parent, QWidget* field) {
  auto* label = makeLabel(parent, Role::FieldLabel);
  label->setBuddy(field);
  layout->addSpacing(2);
  layout->addWidget(label);
  layout->addWidget(field);
  return label;
}

QComboBox* makeChoice(QWidget* parent, const char* objectName) {
  auto* combo = new ChoiceBox(parent);
  combo->setObjectName(objectName);
  // The width is worked out from 8 characters rather than from the entries, and the expanding
  // policy then fills whatever room the panel has.
  combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  combo->setMinimumContentsLength(8);
  combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  return combo;
}

// A push button does not wrap its own text, so a label inside it carries the text. The button
// itself has none, which is why its accessible name is set.
QPushButton* makeWrappingButton(const QString& text, QWidget* parent) {
  auto* button = new QPushButton(parent);
  button->setAccessibleName(text);
  auto* label = new QLabel(text, button);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignCenter);
  label->setTextFormat(Qt::PlainText);
  // Without this the label would take the mouse events meant for the button.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  label->setStyleSheet(QStringLiteral("background: transparent;"));
  auto* inside = new QVBoxLayout(button);
  inside->setContentsMargins(10, 6, 10, 6);
  inside->addWidget(label);
  button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  return button;
}

QLabel* addHelpLine(QBoxLayout* layout, QWidget* parent) {
  auto* label = makeLabel(parent, Role::Small);
  label->setTextFormat(Qt::PlainText);
  layout->addWidget(label);
  return label;
}

QLabel* addWarningBox(QBoxLayout* layout, QWidget* parent, const char* objectName) {
  auto* box = makeLabel(parent, Role::Warning);
  box->setObjectName(objectName);
  box->setTextFormat(Qt::PlainText);
  box->setProperty("box", true);
  box->hide();
  layout->addWidget(box);
  return box;
}

}  // namespace geno::app
