// The side panels of the dossier view, made once the dossier is loaded. Each
// panel module adds its line here; the view decides which one shows.

#include "app/kit/dossier_panel.h"
#include "app/editor/dossier_view.h"
#include "app/inspectors/link_inspector.h"
#include "app/inspectors/person_inspector.h"
#include "app/panels/analysis_panel.h"
#include "app/panels/household_panel.h"
#include "app/panels/layers_panel.h"

namespace geno::app::editor {

void DossierView::installPanels() {
  installOverlay(editing::OverlayPanel::Link, new inspectors::LinkInspector(*this, region_));
  installOverlay(editing::OverlayPanel::Person, new PersonInspector(*this, region_));
  installColumn(editing::ColumnPanel::Analysis, new panels::AnalysisPanel(*this, body_));
  installColumn(editing::ColumnPanel::Layers, new panels::LayersPanel(*this, body_));
  installOverlay(editing::OverlayPanel::Household, new panels::HouseholdPanel(*this, region_));
}

}  // namespace geno::app::editor
