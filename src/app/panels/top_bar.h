#pragma once

// The dossier view's own tools in its top bar: the person search, the
// « Calques » button (with the number of folded branches), the « Analyse »
// button and the help button. The view lays them out in the bar; their
// states follow the editing state at each refresh.

#include <QObject>

#include "app/kit/texts.h"

class QPushButton;
class QWidget;

namespace geno::app {
class PanelHost;
}

namespace geno::app::panels {

class SearchField;

class TopBarTools : public QObject {
  Q_OBJECT

 public:
  // `header` holds the buttons; `host` holds the search results over the
  // rest of the view.
  TopBarTools(PanelHost& view, QWidget* header, QWidget* host);

  SearchField* search() const { return search_; }
  QPushButton* layersButton() const { return layers_; }
  QPushButton* analysisButton() const { return analysis_; }
  QPushButton* helpButton() const { return help_; }

  void refresh();

 Q_SIGNALS:
  void helpRequested();

 private:
  PanelHost& view_;
  SearchField* search_;
  QPushButton* layers_;
  QPushButton* analysis_;
  QPushButton* help_;
  TextBindings texts_;
};

}  // namespace geno::app::panels
