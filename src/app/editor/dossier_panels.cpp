// The side panels of the dossier view: made once the dossier is loaded (each
// panel module adds its line here), shown in their slot as the editor decides,
// kept clear of the selection, closed by a press outside them.

#include <QHBoxLayout>
#include <QMenu>

#include "app/editor/canvas_view.h"
#include "app/editor/dossier_view.h"
#include "app/inspectors/link_inspector.h"
#include "app/inspectors/person_inspector.h"
#include "app/kit/dossier_panel.h"
#include "app/panels/analysis_panel.h"
#include "app/panels/household_panel.h"
#include "app/panels/layers_panel.h"
#include "core/document/graph.h"

namespace geno::app::editor {

void DossierView::installPanels() {
  installOverlay(editing::OverlayPanel::Link, new inspectors::LinkInspector(*this, region_));
  installOverlay(editing::OverlayPanel::Person, new PersonInspector(*this, region_));
  installColumn(editing::ColumnPanel::Analysis, new panels::AnalysisPanel(*this, body_));
  installColumn(editing::ColumnPanel::Layers, new panels::LayersPanel(*this, body_));
  installOverlay(editing::OverlayPanel::Household, new panels::HouseholdPanel(*this, region_));
}

void DossierView::installOverlay(editing::OverlayPanel kind, DossierPanel* panel) {
  panel->hide();
  overlays_[kind] = panel;
}

void DossierView::installColumn(editing::ColumnPanel kind, DossierPanel* panel) {
  panel->hide();
  static_cast<QHBoxLayout*>(body_->layout())->addWidget(panel);
  columns_[kind] = panel;
}

DossierPanel* DossierView::overlayPanel(editing::OverlayPanel kind) const {
  const auto found = overlays_.find(kind);
  return found == overlays_.end() ? nullptr : found->second;
}

DossierPanel* DossierView::columnPanel(editing::ColumnPanel kind) const {
  const auto found = columns_.find(kind);
  return found == columns_.end() ? nullptr : found->second;
}

void DossierView::placePanels() {
  const editing::ShownPanels next = editor_->shownPanels();
  for (auto& [kind, panel] : overlays_) {
    if (kind == next.overlay) continue;
    if (panel->isVisible()) {
      panel->commitPending();
      panel->hide();
    }
  }
  for (auto& [kind, panel] : columns_) {
    if (kind == next.column) continue;
    if (panel->isVisible()) {
      panel->commitPending();
      panel->hide();
    }
  }
  shown_ = next;
  if (DossierPanel* column = columnPanel(next.column)) {
    column->refresh();
    column->show();
  }
  if (DossierPanel* overlay = overlayPanel(next.overlay)) {
    overlay->refresh();
    overlay->reveal(region_->rect());
    keepSelectionInSight();
  } else {
    inSightFor_.clear();
  }
}

void DossierView::keepSelectionInSight() {
  const std::vector<doc::Edge>& edges = editor_->document().edges;
  std::string key;
  std::vector<std::string> ends;
  if (const auto person = editor_->selectedPersonId()) {
    key = "p:" + *person;
    ends.push_back(*person);
  } else if (const auto edgeId = editor_->selectedEdgeId()) {
    key = "e:" + *edgeId;
    if (const doc::Edge* edge = doc::findEdge(edges, *edgeId)) {
      ends = {edge->source, edge->target};
      if (const doc::Edge* partner = doc::partnerEdge(edges, *edge)) ends.push_back(partner->source);
    }
  }
  // Once per selection: afterwards the clinician pans as they like.
  if (key == inSightFor_) return;
  inSightFor_ = key;
  QRect shown;
  for (const std::string& end : ends) shown |= canvas_->personRectInViewport(end);  // empty for a union point
  if (shown.isEmpty()) return;
  // Where the panel will stand once it has slid in, in viewport coordinates.
  const int viewportLeft = canvas_->viewport()->mapTo(region_, QPoint(0, 0)).x();
  const int free = region_->width() - SidePanel::overlayWidth(region_->width()) - viewportLeft;
  constexpr int kMargin = 24;
  // Under the panel, or out of sight to the left (selected from the search
  // or the keyboard).
  const bool hidden = shown.right() + kMargin > free || shown.right() < 0;
  if (!hidden || free < 2 * kMargin) return;
  // Centred in the part left free, or from its left edge when wider than it.
  const int left = shown.width() + 2 * kMargin <= free ? (free - shown.width()) / 2 : kMargin;
  const double zoom = canvas_->zoom();
  const QPointF centre = canvas_->mapToScene(canvas_->viewport()->rect().center());
  canvas_->centreOn(centre + QPointF((shown.left() - left) / zoom, 0), zoom, SidePanel::kSlideMs);
}

void DossierView::pressedOutside(QWidget* target) {
  for (QWidget* w = target; w; w = w->parentWidget()) {
    // Panels, the canvas with what floats over it, dialogs and menus keep the press.
    if (w == region_ || qobject_cast<SidePanel*>(w) || qobject_cast<QMenu*>(w) || (w->isWindow() && w != window()))
      return;
  }
  const bool selectedLine = editor_->selectedEdgeId().has_value();
  if (!editor_->inspectorOpen() && !selectedLine && !editor_->selectedHousehold()) return;
  editor_->closeInspector();
  editor_->closeHousehold();
  if (selectedLine) editor_->clearSelection();
  scheduleRefresh();
}

}  // namespace geno::app::editor
