#pragma once

// The frame every side panel of the dossier view shares: a header that stays
// put while the body scrolls (title, the panel's own buttons, an optional
// close button), and the body. Two placements:
//  - Overlay: over the canvas against its right edge, full height, width
//    min(360, 92 % of the canvas), sliding in from the right (the person
//    inspector, the link inspector, the household panel);
//  - Column: a 300-wide column beside the canvas, which narrows (the
//    analysis and layers panels).
// The panel is an accessible "complementary" region named by the caller.
//
// CollapsibleSection is the titled, folding block the panels are made of.

#include <QFrame>
#include <QPointer>
#include <QString>

class QHBoxLayout;
class QLabel;
class QPropertyAnimation;
class QScrollArea;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace geno::app {

class SidePanel : public QFrame {
  Q_OBJECT

 public:
  enum class Placement { Overlay, Column };

  static constexpr int kColumnWidth = 300;
  static constexpr int kOverlayMaxWidth = 360;
  static constexpr int kSlideMs = 240;
  // The overlay's width over a canvas area this wide.
  static int overlayWidth(int areaWidth);

  SidePanel(Placement placement, QWidget* parent);

  Placement placement() const { return placement_; }
  void setTitle(const QString& title);
  // The header's own buttons, laid out after the title (before the close button).
  QHBoxLayout* headerActions() const { return headerActions_; }
  // Adds the "×" close button; it emits closeRequested.
  QToolButton* addCloseButton(const QString& accessibleName, const QString& toolTip);
  QToolButton* closeButton() const { return closeButton_; }
  // Where the panel's content goes (a vertical layout in the scrolling body).
  QVBoxLayout* body() const { return body_; }
  QWidget* bodyWidget() const { return bodyWidget_; }
  QScrollArea* scrollArea() const { return scroll_; }

  // Overlay placement: sets the geometry against the right edge of `area`
  // (coordinates of the parent). `reveal` slides the panel in when it was
  // hidden (not when the system asks for reduced motion).
  void placeOver(const QRect& area);
  void reveal(const QRect& area);

 Q_SIGNALS:
  void closeRequested();

 private:
  Placement placement_;
  QLabel* title_ = nullptr;
  QHBoxLayout* headerActions_ = nullptr;
  QToolButton* closeButton_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* bodyWidget_ = nullptr;
  QVBoxLayout* body_ = nullptr;
  QPointer<QPropertyAnimation> slide_;
};

// A block with a heading that folds its content away. The heading is a
// button (keyboard: Space or Enter folds), its arrow says whether it is open.
class CollapsibleSection : public QWidget {
  Q_OBJECT

 public:
  CollapsibleSection(const QString& title, bool open, QWidget* parent);

  void setTitle(const QString& title);
  bool isOpen() const { return open_; }
  void setOpen(bool open);
  QVBoxLayout* content() const { return content_; }
  QPushButton* heading() const { return heading_; }

 Q_SIGNALS:
  void toggled(bool open);

 private:
  void updateHeading();

  QPushButton* heading_ = nullptr;
  QWidget* contentWidget_ = nullptr;
  QVBoxLayout* content_ = nullptr;
  QString title_;
  bool open_ = false;
};

}  // namespace geno::app
