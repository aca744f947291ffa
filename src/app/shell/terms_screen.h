#pragma once

// The terms of use, shown over a dark layer until they are accepted: a
// summary of three points or the ten articles, and an acceptance that needs
// its box ticked. Escape does nothing: there is no way around it.

#include <QWidget>

#include "app/kit/texts.h"

class QCheckBox;
class QPushButton;
class QStackedWidget;

namespace geno::app {

class TermsScreen : public QWidget {
  Q_OBJECT

 public:
  explicit TermsScreen(QWidget* parent = nullptr);

  bool showsFullText() const;

 Q_SIGNALS:
  void accepted();

 private:
  QWidget* buildSummary();
  QWidget* buildFullText();

  QStackedWidget* body_ = nullptr;
  QCheckBox* box_ = nullptr;
  QPushButton* accept_ = nullptr;
  TextBindings texts_;
};

}  // namespace geno::app
