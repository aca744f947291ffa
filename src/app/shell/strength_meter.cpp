/*
 * Rates the text of a line edit and draws the result as a bar and a coloured label. A change in
 * the field goes to follow, which stores the new rating in strength_ and calls showStrength to
 * redraw from it. The bound closure redraws from the same stored rating, so new texts need no
 * access to the password.
 */
#include "app/shell/strength_meter.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include "app/kit/theme.h"

namespace geno::app {

class StrengthMeter::Bar : public QWidget {
 public:
  explicit Bar(QWidget* parent) : QWidget(parent) { setFixedHeight(6); }
  void set(int percent, QColor colour) {
    percent_ = percent;
    colour_ = colour;
    QWidget::update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xe5, 0xe7, 0xeb));
    painter.drawRoundedRect(rect(), 3, 3);
    QRectF filled = rect();
    // The width is a share of the whole track: 60 percent of 200 px fills 120 px.
    filled.setWidth(width() * percent_ / 100.0);
    painter.setBrush(colour_);
    painter.drawRoundedRect(filled, 3, 3);
  }

 private:
  int percent_ = 0;
  QColor colour_;
};

StrengthMeter::StrengthMeter(QLineEdit* field, QWidget* parent) : QWidget(parent) {
  setObjectName("robustesse");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 2, 0, 0);
  layout->setSpacing(4);
  bar_ = new Bar(this);
  label_ = makeLabel(this, Role::Small);
  label_->setObjectName("robustesse-texte");
  layout->addWidget(bar_);
  layout->addWidget(label_);
  connect(field, &QLineEdit::textChanged, this, &StrengthMeter::follow);
  // Rates what the field already holds, since textChanged reports later edits only.
  follow(field->text());
  texts_.bind([this] { showStrength(); });
}

void StrengthMeter::follow(const QString& password) {
  const std::string before = strength_.label;
  strength_ = platform::passwordStrength(password.toStdString());
  showStrength();
  // Read out when the verdict changes, not at every key.
  if (strength_.label != before && strength_.percent > 0) announce(label_, Announcement::Status);
}

void StrengthMeter::showStrength() {
  setVisible(strength_.percent > 0);
  const QColor colour = strengthColour(strength_.score);
  bar_->set(strength_.percent, colour);
  // strength_.label is a translation key, so it is translated before it goes into the sentence.
  label_->setText(text("mdp.robustesse", {{"niveau", i18n::translate(strength_.label)}}));
  label_->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
}

}  // namespace geno::app
