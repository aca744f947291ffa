#include "app/kit/side_panel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QPushButton>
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
  row->setContentsMargins(16, 10, 8, 10);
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
    static_cast<QHBoxLayout*>(title_->parentWidget()->layout())->addWidget(closeButton_);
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

CollapsibleSection::CollapsibleSection(const QString& title, bool open, QWidget* parent)
    : QWidget(parent), title_(title), open_(open) {
  setObjectName("collapsibleSection");
  setAttribute(Qt::WA_StyledBackground);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 4, 0, 4);
  outer->setSpacing(6);
  // A push button: its text keeps to the left edge, as the rows below do.
  heading_ = new QPushButton(this);
  heading_->setObjectName("sectionHeading");
  heading_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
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
  heading_->setText((open_ ? QStringLiteral("▾  ") : QStringLiteral("▸  ")) + title_);
  heading_->setAccessibleName(title_);
  heading_->setAccessibleDescription(QString());
  contentWidget_->setVisible(open_);
}

}  // namespace geno::app
