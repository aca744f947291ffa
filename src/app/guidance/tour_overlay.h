#pragma once

// The guided tour over the live screen: a veil that dims everything but a
// frame around the control the step points at (found by its tour anchor),
// and a bubble with the step's text. The veil and the frame let every click
// through: the user works the real control. An action step moves on once
// its target has been clicked; a landmark step waits for « Suivant ».
// Escape and « Quitter la visite » end the tour.
//
// The overlay does not hold the tour: the application root does, so that it
// survives a change of screen, and tells the overlay what to show.

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "app/kit/texts.h"

class QLabel;
class QPushButton;
class QTimer;

namespace geno::app {

struct GuideSection;

class TourOverlay : public QWidget {
  Q_OBJECT

 public:
  struct Callbacks {
    // Go to that step, or end the tour when given none.
    std::function<void(std::optional<int> index)> step;
    std::function<void()> quit;
  };

  TourOverlay(QWidget* host, Callbacks callbacks);
  ~TourOverlay() override;

  // Shows the step, or hides everything when `section` is empty or unknown.
  void showStep(const std::string& section, int index);
  void stop() { showStep({}, 0); }

  // What is shown now (tests and screenshots).
  std::optional<QRect> highlight() const { return highlight_; }
  QWidget* bubble() const;

  // Looks again for the target now instead of at the next tick.
  void track();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void placeBubble();
  void refreshBubble();
  bool carriesTarget(QObject* object, const QPoint& globalPos) const;
  struct Search {
    std::optional<QRect> rect;      // the target's visible part
    QRect cover;                    // the menu holding it, which hides what lies under it
    bool canvasShown = false;       // a dossier is on screen
    QWidget* partlyHidden = nullptr;  // the anchored widget, when its ancestors hide part of it
  };
  Search findTarget() const;

  QWidget* host_;
  Callbacks callbacks_;
  const GuideSection* section_ = nullptr;
  int index_ = 0;
  std::optional<QRect> highlight_;
  QRect cover_;
  bool canvasShown_ = false;
  bool advancing_ = false;
  bool scrolledIn_ = false;
  QTimer* ticker_ = nullptr;
  QWidget* bubble_ = nullptr;
  QLabel* position_ = nullptr;
  QLabel* text_ = nullptr;
  QLabel* hint_ = nullptr;
  QPushButton* next_ = nullptr;
  QPushButton* quit_ = nullptr;
  TextBindings texts_;
};

}  // namespace geno::app
