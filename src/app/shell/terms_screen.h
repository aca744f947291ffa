#pragma once

// The terms of use, shown over a dark layer until they are accepted: a
// summary of three points or the ten articles, and an acceptance that needs
// its box ticked. Escape does nothing: there is no way around it.

#include <QWidget>

#include "app/kit/texts.h"

class QCheckBox;
class QPushButton;
class QScrollArea;

namespace geno::app {

class TermsScreen : public QWidget {
  Q_OBJECT

 public:
  explicit TermsScreen(QWidget* parent = nullptr);

  bool showsFullText() const;
  // Shows the articles or the summary, each from its top.
  void showFullText(bool full);
  QScrollArea* body() const { return scroll_; }

 Q_SIGNALS:
  void accepted();

 private:
  QWidget* buildSummary();
  QWidget* buildFullText();

  // One of the two shows; the body is as tall as the one shown.
  QWidget* summary_ = nullptr;
  QWidget* fullText_ = nullptr;
  QPushButton* read_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QCheckBox* box_ = nullptr;
  QPushButton* accept_ = nullptr;
  TextBindings texts_;
};

}  // namespace geno::app
