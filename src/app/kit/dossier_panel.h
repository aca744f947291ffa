#pragma once

// A side panel of the dossier view (inspectors, household, analysis,
// layers), and the little it may ask of the screen that holds it. The view
// makes each panel once the dossier is loaded, shows the one the editor's
// `shownPanels()` names in its slot, and calls `refresh()` after every change
// while the panel shows; a hidden panel does no work.
//
// A panel reads and writes the editing state through the editor alone:
// which panel shows next, the selection and every change of the family are
// the editor's. What only the screen can do (say a refusal, ask before a
// deletion, bring a person into sight) goes through PanelHost, so that the
// panels never know the dossier window itself.

#include <string>

#include "app/kit/side_panel.h"
#include "editing/dossier_editor.h"

namespace geno::app {

class PanelHost {
 public:
  virtual ~PanelHost() = default;

  // Nothing until the dossier is loaded.
  virtual editing::DossierEditor* editor() const = 0;
  // Shows a refusal, if any, and redraws.
  virtual void showResult(const editing::EditResult& result) = 0;
  // Deletes the selected person or line, after asking.
  virtual void deleteSelection() = 0;
  // Selects the person and glides the canvas to it.
  virtual void goToPerson(const std::string& personId) = 0;
};

class DossierPanel : public SidePanel {
  Q_OBJECT

 public:
  DossierPanel(Placement placement, PanelHost& view, QWidget* parent) : SidePanel(placement, parent), view_(view) {}

  // Brings the panel up to date with the editing state.
  virtual void refresh() = 0;
  // Called when the panel goes out of sight: a pending edit is written now.
  virtual void commitPending() {}

 protected:
  PanelHost& view() const { return view_; }

 private:
  PanelHost& view_;
};

}  // namespace geno::app
