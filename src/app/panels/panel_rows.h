#pragma once

// The row buttons of the analysis and layers panels: a toggle whose face
// holds a leading mark (a coloured dot, a fold marker), a label that wraps or
// is cut with an ellipsis, and a trailing count. Its accessible name is what
// the face says.

#include <QPushButton>
#include <QString>

class QHBoxLayout;
class QLabel;
class QLayout;

namespace geno::app::panels {

class PanelRowButton : public QPushButton {
  Q_OBJECT

 public:
  explicit PanelRowButton(QWidget* parent);

  void setLeading(const QString& mark);
  // A round dot of this colour as the leading mark.
  void setDot(const QString& colour);
  void setLabel(const QString& label, bool elide);
  void setTrailing(const QString& trailing, bool bold);
  void setIndent(int pixels);
  QString label() const { return label_; }

  // The face's layout decides the size (a push button's own hint knows only
  // its text).
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void updateName();
  void elideLabel();

  QHBoxLayout* row_;
  QLabel* leading_;
  QLabel* labelText_;
  QLabel* trailing_;
  QString label_;
  bool elide_ = false;
};

// Deletes every widget and item of a layout.
void clearLayout(QLayout* layout);

}  // namespace geno::app::panels
