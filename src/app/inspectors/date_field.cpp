/*
 * Pairs a line edit with a warning line beneath it. An edit by the person updates the warning and
 * is then passed on through `edited`, while `setValue` updates the warning without sending that
 * signal.
 */
#include "app/inspectors/date_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/kit/text_limit.h"
#include "app/kit/texts.h"
#include "core/document/dates.h"

namespace geno::app::inspectors {

DateField::DateField(std::string exampleKey, QWidget* parent) : QWidget(parent), exampleKey_(std::move(exampleKey)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  field_ = new QLineEdit(this);
  layout->addWidget(field_);
  warning_ = makeLabel(this, Role::Warning);
  warning_->hide();
  layout->addWidget(warning_);
  connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
    // The warning is settled before `edited` goes out, because a receiver may answer by calling
    // `setValue`.
    updateWarning();
    Q_EMIT edited(text);
  });
  connect(field_, &QLineEdit::editingFinished, this, &DateField::finished);
  retranslate();
}

QString DateField::value() const { return field_->text(); }

void DateField::setValue(const QString& text) {
  if (field_->text() != text) showLimited(field_, text);
  updateWarning();
}

void DateField::retranslate() {
  field_->setPlaceholderText(text(exampleKey_));
  warning_->setText(text("dates.formatInconnu"));
}

void DateField::updateWarning() {
  // Depends only on the text now in the field.
  warning_->setVisible(doc::needsFormatWarning(field_->text().toStdString()));
}

}  // namespace geno::app::inspectors
