#pragma once

// The analysis panel: the genogram read as a whole, computed again after
// every change while the panel shows (never while it is closed) and never
// stored. Counters, inconsistencies and missing fields are toggles that
// isolate the persons concerned on the canvas; generation patterns, notable
// links and the family timeline are read only.

#include <QString>

#include <vector>

#include "app/kit/dossier_panel.h"
#include "app/kit/texts.h"

class QLabel;
class QVBoxLayout;

namespace geno::app::panels {

class TextRows;
class PanelRowButton;

class AnalysisPanel : public DossierPanel {
  Q_OBJECT

 public:
  AnalysisPanel(PanelHost& view, QWidget* parent);
  void refresh() override;

  // The toggle of an item (counter, inconsistency, missing field) by its key.
  PanelRowButton* itemButton(const QString& key) const;

 private:
  // One block of the panel: its heading and what it lists, built again only
  // when what it says changed.
  struct Block {
    QLabel* heading = nullptr;
    QWidget* content = nullptr;
    QVBoxLayout* layout = nullptr;
    QString shown = kNothingShown;
  };
  // Differs from what any block shows: the next refresh builds it.
  static inline const QString kNothingShown = QStringLiteral("\x01");
  Block addBlock(const char* name);
  void updateToggles();

  TextBindings texts_;
  QLabel* description_ = nullptr;
  Block repetitions_, incoherences_, manques_, schemas_, liens_, chronologie_;
  TextRows* links_ = nullptr;
  TextRows* timeline_ = nullptr;
  QLabel* timelineNone_ = nullptr;
  std::vector<PanelRowButton*> toggles_;
};

}  // namespace geno::app::panels
