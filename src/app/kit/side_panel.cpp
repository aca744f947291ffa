#include "app/kit/side_panel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace geno::app {

int SidePanel::overlayWidth(int areaWidth) {
  return std::min(kOverlayMaxWidth, static_cast<int>(std::floor(areaWidth * 0.92)));
}

SidePanel::SidePanel(Placement placement, QWidget* parent) : QFrame(parent), placement_(placement) {
  setObjectName("sidePanel");
  setAttribute(Qt::WA_StyledBackground);
  // Assistive technologies present the panel as a complementary region.
  setProperty("accessibleRole", QStringLiteral("complementary"));
  if (placement_ == Placement::Column) setFixedWidth(kColumnWidth);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  auto* header = new QWidget(this);
  header->setObjectName("sidePanelHeader");
  header->setAttribute(Qt::WA_StyledBackground);
  auto* row = new QHBoxLayout(header);
  // The header's right margin matches the body's; the close button, light
  // and padded, stands nearer the edge.
  row->setContentsMargins(16, 10, 16, 10);
  row->setSpacing(8);
  title_ = new QLabel(header);
  title_->setTextFormat(Qt::PlainText);
  row->addWidget(title_, 1);
  headerActions_ = new QHBoxLayout;
  headerActions_->setSpacing(6);
  row->addLayout(headerActions_);
  outer->addWidget(header);

  scroll_ = new QScrollArea(this);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The body only ever scrolls down. Without a bar the area still slides
  // sideways to show a focused field wider than the panel, and every label
  // then loses its left edge until the panel is reopened.
  QScrollBar* sideways = scroll_->horizontalScrollBar();
  connect(sideways, &QScrollBar::valueChanged, sideways, [sideways](int value) {
    if (value != 0) sideways->setValue(0);
  });
  bodyWidget_ = new QWidget(scroll_);
  body_ = new QVBoxLayout(bodyWidget_);
  body_->setContentsMargins(16, 12, 16, 16);
  body_->setSpacing(10);
  scroll_->setWidget(bodyWidget_);
  outer->addWidget(scroll_, 1);
}

void SidePanel::setTitle(const QString& title) { title_->setText(title); }

QToolButton* SidePanel::addCloseButton(const QString& accessibleName, const QString& toolTip) {
  if (!closeButton_) {
    closeButton_ = new QToolButton(title_->parentWidget());
    closeButton_->setObjectName("sidePanelClose");
    closeButton_->setText(QStringLiteral("×"));
    closeButton_->setCursor(Qt::PointingHandCursor);
    auto* row = static_cast<QHBoxLayout*>(title_->parentWidget()->layout());
    row->addWidget(closeButton_);
    const QMargins margins = row->contentsMargins();
    row->setContentsMargins(margins.left(), margins.top(), 8, margins.bottom());
    connect(closeButton_, &QToolButton::clicked, this, &SidePanel::closeRequested);
  }
  closeButton_->setAccessibleName(accessibleName);
  closeButton_->setToolTip(toolTip);
  return closeButton_;
}

void SidePanel::placeOver(const QRect& area) {
  if (slide_) slide_->stop();
  const int width = overlayWidth(area.width());
  setGeometry(area.right() + 1 - width, area.top(), width, area.height());
  raise();
}

void SidePanel::reveal(const QRect& area) {
  const bool wasHidden = isHidden();
  placeOver(area);
  show();
  raise();
  if (!wasHidden || placement_ != Placement::Overlay) return;
  // Sliding in says where the panel came from; when the desktop asks for
  // no animations it simply appears.
  if (!QApplication::isEffectEnabled(Qt::UI_General)) return;
  const QRect end = geometry();
  auto* slide = new QPropertyAnimation(this, "pos", this);
  slide->setDuration(kSlideMs);
  slide->setEasingCurve(QEasingCurve::OutCubic);
  slide->setStartValue(QPoint(end.right() + 1, end.top()));
  slide->setEndValue(end.topLeft());
  slide_ = slide;
  slide->start(QAbstractAnimation::DeleteWhenStopped);
}

// ---------------------------------------------------------------------------

namespace {

// A section's heading: its title wraps onto a second line rather than widen
// a narrow panel past its edge. Its height follows its width from its own
// resize, so that the panel's column needs no height-for-width pass (the
// scroll area sizes such a column as if it had no scroll bar).
class SectionHeading : public QPushButton {
 public:
  explicit SectionHeading(QWidget* parent) : QPushButton(parent) {
    auto* row = new QHBoxLayout(this);
    row->setSizeConstraint(QLayout::SetNoConstraint);
    row->setContentsMargins(2, 6, 2, 6);
    row->setSpacing(8);
    // The arrow in its own column: a second line starts under the title.
    arrow_ = new QLabel(this);
    arrow_->setAttribute(Qt::WA_TransparentForMouseEvents);
    arrow_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(arrow_, 0, Qt::AlignTop);
    title_ = new QLabel(this);
    title_->setTextFormat(Qt::PlainText);
    title_->setWordWrap(true);
    title_->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(title_, 1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  void setTitle(bool open, const QString& title) {
    arrow_->setText(open ? QStringLiteral("▾") : QStringLiteral("▸"));
    title_->setText(title);
    updateGeometry();
  }
  QSize sizeHint() const override { return {kNarrowest, heightFor(width())}; }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QPushButton::resizeEvent(event);
    if (event->oldSize().width() != width()) updateGeometry();
  }

 private:
  static constexpr int kNarrowest = 120;
  int heightFor(int width) const {
    const QMargins margins = layout()->contentsMargins();
    const int inner = std::max(kNarrowest, width) - margins.left() - margins.right() -
                      arrow_->sizeHint().width() - layout()->spacing();
    return title_->heightForWidth(inner) + margins.top() + margins.bottom();
  }

  QLabel* arrow_ = nullptr;
  QLabel* title_ = nullptr;
};

}  // namespace

CollapsibleSection::CollapsibleSection(const QString& title, bool open, QWidget* parent)
    : QWidget(parent), title_(title), open_(open) {
  setObjectName("collapsibleSection");
  setAttribute(Qt::WA_StyledBackground);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 4, 0, 4);
  outer->setSpacing(6);
  // A push button: its title keeps to the left edge, as the rows below do.
  heading_ = new SectionHeading(this);
  heading_->setObjectName("sectionHeading");
  heading_->setCursor(Qt::PointingHandCursor);
  outer->addWidget(heading_);
  contentWidget_ = new QWidget(this);
  content_ = new QVBoxLayout(contentWidget_);
  content_->setContentsMargins(0, 0, 0, 6);
  content_->setSpacing(8);
  outer->addWidget(contentWidget_);
  connect(heading_, &QPushButton::clicked, this, [this] { setOpen(!open_); });
  updateHeading();
}

void CollapsibleSection::setTitle(const QString& title) {
  title_ = title;
  updateHeading();
}

void CollapsibleSection::setOpen(bool open) {
  if (open == open_) return;
  open_ = open;
  updateHeading();
  Q_EMIT toggled(open_);
}

void CollapsibleSection::updateHeading() {
  static_cast<SectionHeading*>(heading_)->setTitle(open_, title_);
  heading_->setAccessibleName(title_);
  heading_->setAccessibleDescription(QString());
  contentWidget_->setVisible(open_);
}

}  // namespace geno::app
