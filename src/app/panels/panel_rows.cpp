/*
 * Draws a push button's face with three labels in a horizontal layout, and empties layouts for
 * panels that rebuild their rows. The setters write to the labels, while label_ keeps the full
 * text from which both the elided label and the accessible name are derived. A change of width
 * cuts the label again from that text.
 */
#include "app/panels/panel_rows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>

namespace geno::app::panels {
namespace {

QLabel* faceLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  // The press belongs to the button.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  label->setStyleSheet(QStringLiteral("background: transparent; border: none; color: inherit;"));
  return label;
}

}  // namespace

PanelRowButton::PanelRowButton(QWidget* parent)
    : QPushButton(parent), row_(new QHBoxLayout(this)), leading_(faceLabel(this)), labelText_(faceLabel(this)),
      trailing_(faceLabel(this)) {
  setProperty("panelRow", true);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
  row_->setContentsMargins(10, 6, 10, 6);
  row_->setSpacing(8);
  row_->addWidget(leading_, 0, Qt::AlignTop);
  // The label alone has a stretch factor, so it takes the spare width and pushes the trailing text
  // to the right edge.
  row_->addWidget(labelText_, 1);
  row_->addWidget(trailing_, 0, Qt::AlignTop);
  leading_->hide();
  trailing_->hide();
  labelText_->setMinimumWidth(20);
}

QSize PanelRowButton::sizeHint() const { return row_->sizeHint(); }

QSize PanelRowButton::minimumSizeHint() const { return row_->minimumSize(); }

void PanelRowButton::setLeading(const QString& mark) {
  leading_->setText(mark);
  leading_->setFixedWidth(leading_->fontMetrics().horizontalAdvance(mark) + 2);
  leading_->show();
}

void PanelRowButton::setDot(const QString& colour) {
  leading_->setText(QString());
  leading_->setFixedSize(10, 10);
  // A radius of 5 on a 10 by 10 label makes the square a circle.
  leading_->setStyleSheet(QStringLiteral("background: %1; border: none; border-radius: 5px;").arg(colour));
  row_->setAlignment(leading_, Qt::AlignVCenter);
  leading_->show();
}

void PanelRowButton::setLabel(const QString& label, bool elide) {
  label_ = label;
  elide_ = elide;
  labelText_->setWordWrap(!elide);
  // Ignored drops the text's own width from the layout's reckoning, so a long name is cut to the
  // room available instead of widening the row.
  labelText_->setSizePolicy(elide ? QSizePolicy::Ignored : QSizePolicy::Preferred, QSizePolicy::Preferred);
  if (elide) elideLabel();
  else labelText_->setText(label);
  updateName();
}

void PanelRowButton::setTrailing(const QString& trailing, bool bold) {
  trailing_->setText(trailing);
  QFont font = trailing_->font();
  font.setBold(bold);
  trailing_->setFont(font);
  trailing_->setVisible(!trailing.isEmpty());
  updateName();
}

// The indent replaces the previous one: calling this twice with 14 gives a left margin of 24, not
// 38.
void PanelRowButton::setIndent(int pixels) { row_->setContentsMargins(10 + pixels, 6, 10, 6); }

void PanelRowButton::resizeEvent(QResizeEvent* event) {
  QPushButton::resizeEvent(event);
  if (elide_) elideLabel();
}

// Starts from label_, not from the text on show, or a label once cut could not grow back when the
// row widens. The floor of 20 matches the label's minimum width and covers a smaller current
// width.
void PanelRowButton::elideLabel() {
  const int room = std::max(20, labelText_->width());
  labelText_->setText(labelText_->fontMetrics().elidedText(label_, Qt::ElideRight, room));
}

void PanelRowButton::updateName() {
  // A label "Ana" with trailing "3" reads as "Ana, 3"; the full name is used even when the face
  // shows it cut.
  setAccessibleName(trailing_->text().isEmpty() ? label_ : label_ + QStringLiteral(", ") + trailing_->text());
}

// The layout must not be null. takeAt() hands each item over to the caller, hence the delete;
// deleting a widget's item does not delete the widget, which is dealt with separately. A nested
// layout is its own item, so it is emptied first and then deleted by the same line.
void clearLayout(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      // Out of the panel at once (a row may be the one whose click led
      // here): deleted once its signal is over.
      widget->hide();
      widget->setParent(nullptr);
      widget->deleteLater();
    } else if (QLayout* inner = item->layout()) {
      clearLayout(inner);
    }
    delete item;
  }
}

}  // namespace geno::app::panels
