/*
 * Turns a backup badge into a pill-shaped tool button and a popup panel that repeats its label
 * with the detail and one action button. The constructor builds the widgets once, without badge
 * texts; setBadge then fills button and panel from the same value, so the two agree. A click on
 * the button shows or hides the panel, with openPanel placing it. The panel's button passes the
 * stored badge's action string to the callback given at construction.
 */
#include "app/editor/status_badge.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/kit/theme.h"

namespace geno::app::editor {
namespace {

constexpr int kPanelWidth = 270;

// An empty value selects the fallback. The size is passed explicitly because a string_view need
// not end in a null character.
QString colourOf(std::string_view value, const char* fallback) {
  return value.empty() ? QString::fromLatin1(fallback)
                       : QString::fromLatin1(value.data(), static_cast<int>(value.size()));
}

// Paints an 8-pixel disc in the middle of a transparent 16-pixel square (4 + 8 + 4), the same size
// as the icon size set in the constructor.
QIcon dotIcon(const QString& colour) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(colour));
  p.drawEllipse(QRectF(4, 4, 8, 8));
  return QIcon(pixmap);
}

}  // namespace

StatusBadge::StatusBadge(std::function<void(const std::string&)> act, QWidget* parent)
    : QToolButton(parent), act_(std::move(act)) {
  setObjectName("statusBadge");
  setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  setIconSize(QSize(16, 16));
  setCursor(Qt::PointingHandCursor);

  // A popup: it closes by itself on a press outside it and on Escape.
  panel_ = new QFrame(this, Qt::Popup);
  panel_->setObjectName("statusBadgePanel");
  panel_->setAttribute(Qt::WA_StyledBackground);
  panel_->setFixedWidth(kPanelWidth);
  auto* column = new QVBoxLayout(panel_);
  column->setContentsMargins(14, 12, 14, 14);
  column->setSpacing(8);
  panelTitle_ = new QLabel(panel_);
  panelTitle_->setTextFormat(Qt::RichText);
  column->addWidget(panelTitle_);
  panelDetail_ = new QLabel(panel_);
  panelDetail_->setTextFormat(Qt::PlainText);
  panelDetail_->setWordWrap(true);
  setRole(panelDetail_, Role::Muted);
  column->addWidget(panelDetail_);
  panelAction_ = new QPushButton(panel_);
  setRole(panelAction_, Role::Primary);
  panelAction_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  column->addWidget(panelAction_);
  // The panel goes away and the badge takes the focus back before the callback runs, so a dialog
  // opened by the callback is neither covered by the popup nor robbed of the focus. An empty
  // callback is skipped, since calling one would throw.
  connect(panelAction_, &QPushButton::clicked, this, [this] {
    panel_->hide();
    setFocus(Qt::OtherFocusReason);
    if (act_) act_(badge_.action);
  });

  connect(this, &QToolButton::clicked, this, [this] {
    if (panel_->isVisible()) panel_->hide();
    else openPanel();
  });
}

void StatusBadge::setBadge(const platform::BackupBadge& badge) {
  // The first badge may equal the default-constructed badge_; the test on the text lets it
  // through, otherwise the button would stay blank and unstyled.
  if (badge == badge_ && !text().isEmpty()) return;
  badge_ = badge;
  const platform::BadgeColours colours = platform::badgeColours(badge.tone);
  const QString dot = colourOf(colours.dot, palette::kInkSoft);
  const QString ink = colourOf(colours.text, palette::kInkSoft);
  const QString border = colourOf(colours.border, palette::kBorder);
  const QString label = QString::fromStdString(badge.label);
  setText(label);
  setIcon(dotIcon(dot));
  setToolTip(label);
  // Assistive technologies read the label and the detail as one status line.
  setAccessibleName(label);
  setAccessibleDescription(label + QStringLiteral(". ") + QString::fromStdString(badge.detail));
  // The rules are tied to the object name set in the constructor; without that selector they would
  // also apply to the panel, which is a child of this button.
  setStyleSheet(QStringLiteral("#statusBadge { color: %1; border: 1px solid %2; border-radius: 13px; "
                               "padding: 3px 10px 3px 6px; font-size: 12px; background: %3; }"
                               "#statusBadge:hover { background: %4; }")
                    .arg(ink, border, palette::kSurface, palette::kShade));
  // This label is rich text for the coloured dot, so the badge's label must be escaped: "A<B"
  // becomes "A&lt;B". The detail goes to a plain-text label and needs no escaping.
  panelTitle_->setText(QStringLiteral("<span style='color:%1'>●</span>&nbsp;<b>%2</b>").arg(dot, label.toHtmlEscaped()));
  panelDetail_->setText(QString::fromStdString(badge.detail));
  panelAction_->setText(QString::fromStdString(badge.actionLabel));
  panelAction_->setVisible(!badge.actionLabel.empty());
}

void StatusBadge::setCompact(bool compact) {
  setToolButtonStyle(compact ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
}

void StatusBadge::openPanel() {
  // The detail wraps, so the panel's height depends on the current badge and is settled before
  // showing.
  panel_->adjustSize();
  // Under the badge, its right edge on the badge's, inside the window.
  const QRect area = window()->geometry();
  QPoint at = mapToGlobal(QPoint(width() - panel_->width(), height() + 6));
  // With a window from x = 100 to 1099 and a panel of 270, x stays between 104 and 825. In a
  // window narrower than the panel the upper bound would fall below the lower one, which
  // std::clamp forbids; the max then makes both equal and the panel keeps to the left edge.
  at.setX(std::clamp(at.x(), area.left() + 4, std::max(area.left() + 4, area.right() - panel_->width() - 4)));
  panel_->move(at);
  panel_->show();
  panelAction_->setFocus(Qt::PopupFocusReason);
}

}  // namespace geno::app::editor
