#pragma once

// A side panel of the dossier view (inspectors, household, analysis,
// layers). The view makes each panel once the dossier is loaded, shows the
// one the editor's `shownPanels()` names in its slot, and calls `refresh()`
// after every change while the panel shows; a hidden panel does no work.

#include "app/kit/side_panel.h"

namespace geno::app::editor {

class DossierView;

class DossierPanel : public SidePanel {
  Q_OBJECT

 public:
  DossierPanel(Placement placement, DossierView& view, QWidget* parent) : SidePanel(placement, parent), view_(view) {}

  // Brings the panel up to date with the editing state.
  virtual void refresh() = 0;
  // Called when the panel goes out of sight: a pending edit is written now.
  virtual void commitPending() {}

 protected:
  DossierView& view() const { return view_; }

 private:
  DossierView& view_;
};

}  // namespace geno::app::editor
