// The side panels of the dossier view, made once the dossier is loaded. Each
// panel module adds its line here; the view decides which one shows.

#include "app/editor/dossier_panel.h"
#include "app/editor/dossier_view.h"
#include "app/inspectors/link_inspector.h"
#include "app/inspectors/person_inspector.h"

namespace geno::app::editor {

void DossierView::installPanels() {
  installOverlay(OverlayPanel::Link, new inspectors::LinkInspector(*this, region_));
  installOverlay(OverlayPanel::Person, new PersonInspector(*this, region_));
  // installColumn(ColumnPanel::Analysis, new AnalysisPanel(*this, body_));
}

}  // namespace geno::app::editor
