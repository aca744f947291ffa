#pragma once

// The layers panel: the branches that hang on the genogram through a single
// person, in tree order, each a toggle that folds the branch away from the
// canvas (and from the printout and the image). A row inside a folded branch
// waits, disabled, for its container to be unfolded; "Tout déplier" unfolds
// everything. Folding changes nothing in the dossier.

#include <QString>

#include "app/kit/dossier_panel.h"
#include "app/kit/texts.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace geno::app::panels {

class LayersPanel : public DossierPanel {
  Q_OBJECT

 public:
  static constexpr int kIndentPerDepth = 14;

  LayersPanel(PanelHost& view, QWidget* parent);
  void refresh() override;

 private:
  TextBindings texts_;
  QLabel* description_ = nullptr;
  QLabel* heading_ = nullptr;
  QLabel* none_ = nullptr;
  QWidget* rows_ = nullptr;
  QVBoxLayout* rowsLayout_ = nullptr;
  QPushButton* unfoldAll_ = nullptr;
  // What the rows show, to rebuild them only when it changed.
  QString shown_;
};

}  // namespace geno::app::panels
