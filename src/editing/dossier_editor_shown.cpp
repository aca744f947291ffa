// What the open dossier shows besides its document: the selection, the
// linking mode, which side panel stands open, how names are shown, the
// folded branches and the analysis with its isolated item. None of it is an
// undo step; each change tells the view through notify().

#include "editing/dossier_editor.h"

#include <utility>

#include "core/clinical/households.h"
#include "core/document/graph.h"
#include "core/i18n/messages.h"

namespace geno::editing {

// ---------------------------------------------------------------------------
// Analysis

const clinical::AnalysisResult* DossierEditor::analysis() const {
  if (!analysisOpen()) return nullptr;
  // Its texts are in the language of the moment.
  const std::string language = i18n::currentLanguage();
  // The cached result stands only while both the document revision and the language are unchanged;
  // a language switch alone forces a new computation. The pointer returned leads into this cache,
  // so a later call that recomputes overwrites what it points to.
  if (!analysis_ || analysisRevision_ != revision_ || analysisLanguage_ != language) {
    analysis_ = clinical::computeAnalysis(document_.nodes, document_.edges, analysisMemo_);
    analysisRevision_ = revision_;
    analysisLanguage_ = language;
  }
  return &*analysis_;
}

void DossierEditor::toggleIsolation(const std::string& key) {
  isolated_ = clinical::toggleIsolation(isolated_, key);
  notify();
}

bool DossierEditor::releaseIsolation() {
  // The answer tells the caller whether there was an isolation to release; when there was none,
  // the view is not notified.
  if (!isolated_) return false;
  isolated_.reset();
  notify();
  return true;
}

// ---------------------------------------------------------------------------
// Selection and linking

const doc::Node* DossierEditor::selectedPerson() const {
  // Only the id is kept, so it is looked up again on each call: an id whose node has gone, or is
  // not a person, gives null even though selectedPerson_ is still set.
  if (!selectedPerson_) return nullptr;
  const doc::Node* node = doc::findNode(document_.nodes, *selectedPerson_);
  return node && doc::isPerson(*node) ? node : nullptr;
}

void DossierEditor::selectPerson(const std::string& id) {
  selectedPerson_ = id;
  selectedEdge_.reset();
  selectedHousehold_.reset();
  // Selecting the same person again keeps a rename in progress: with renaming_ at "p1", choosing
  // "p1" leaves it and choosing "p2" ends it.
  if (renaming_ != id) renaming_.reset();
}

void DossierEditor::selectUnion(const std::string& id) {
  const doc::Edge* chosen = nullptr;
  // An edge on the right handle wins at once, wherever it stands in the list; the first one on the
  // left handle is only a fallback. With a left edge e1 listed before a right edge e2, e2 is
  // selected. When neither exists, the current selection stays as it was.
  for (const doc::Edge& edge : document_.edges) {
    if (!doc::isCoupleEdge(edge) || edge.target != id) continue;
    if (doc::textOf(edge.targetHandle) == doc::handle::kUnionRight) {
      chosen = &edge;
      break;
    }
    if (!chosen && doc::textOf(edge.targetHandle) == doc::handle::kUnionLeft) chosen = &edge;
  }
  if (chosen) selectEdge(chosen->id);
}

// Person, edge and household selections exclude one another, so choosing one resets the other two.
// The id is not checked here; shownPanels() looks the edge up before showing its panel.
void DossierEditor::selectEdge(const std::string& id) {
  selectedEdge_ = id;
  selectedPerson_.reset();
  selectedHousehold_.reset();
  renaming_.reset();
  inspectorOpen_ = false;
}

void DossierEditor::clearSelection() {
  selectedPerson_.reset();
  selectedEdge_.reset();
  selectedHousehold_.reset();
  renaming_.reset();
  inspectorOpen_ = false;
}

// ---------------------------------------------------------------------------
// Side panels

ShownPanels DossierEditor::shownPanels() const {
  ShownPanels shown;
  if (analysisOpen_) shown.column = ColumnPanel::Analysis;
  else if (layersOpen_) shown.column = ColumnPanel::Layers;

  const doc::Node* person = selectedPerson();
  // A person inside a folded branch gets no panel, but inspectorOpen_ stays set, so unfolding the
  // branch brings the panel back.
  if (inspectorOpen_ && person && !hiddenNodes().contains(person->id)) {
    shown.overlay = OverlayPanel::Person;
  } else if (selectedEdge_ && doc::findEdge(document_.edges, *selectedEdge_)) {
    shown.overlay = OverlayPanel::Link;
  } else if (selectedHousehold_) {
    // The panel closes by itself once the household has no member left.
    if (!clinical::householdMembers(document_.nodes, *selectedHousehold_).empty()) shown.overlay = OverlayPanel::Household;
  }
  return shown;
}

void DossierEditor::openInspector() {
  // The inspector needs a selected person who still exists; without one the column panels stay as
  // they are.
  if (!selectedPerson()) return;
  inspectorOpen_ = true;
  analysisOpen_ = false;
  layersOpen_ = false;
  notify();
}

void DossierEditor::closeInspector() {
  if (!inspectorOpen_) return;
  inspectorOpen_ = false;
  notify();
}

void DossierEditor::setAnalysisOpen(bool open) {
  // Asking for the state already in place must return before the reset below, or it would drop the
  // current isolation.
  if (open == analysisOpen_) return;
  analysisOpen_ = open;
  // Closing the panel, or opening it again, shows the whole family.
  isolated_.reset();
  if (open) {
    layersOpen_ = false;
    inspectorOpen_ = false;
  }
  notify();
}

void DossierEditor::setLayersOpen(bool open) {
  if (open == layersOpen_) return;
  layersOpen_ = open;
  // Only opening pushes the other panels out; closing the layers reopens nothing.
  if (open) {
    analysisOpen_ = false;
    inspectorOpen_ = false;
  }
  notify();
}

void DossierEditor::selectHousehold(const std::string& key) {
  selectedPerson_.reset();
  selectedEdge_.reset();
  renaming_.reset();
  inspectorOpen_ = false;
  selectedHousehold_ = key;
  notify();
}

void DossierEditor::closeHousehold() {
  if (!selectedHousehold_) return;
  selectedHousehold_.reset();
  notify();
}

void DossierEditor::setAnonymityMode(std::string mode) {
  if (mode == anonymityMode_) return;
  anonymityMode_ = std::move(mode);
  notify();
}

void DossierEditor::setEventsVisible(bool visible) {
  if (visible == eventsVisible_) return;
  eventsVisible_ = visible;
  notify();
}

const clinical::LayerTree& DossierEditor::layers() const {
  // The tree depends on the document alone, so the revision is enough to tell whether it is stale.
  // The reference returned is to the cached tree, which the next rebuild replaces.
  if (!layers_ || layersRevision_ != revision_) {
    layers_ = clinical::layerTree(document_.nodes, document_.edges, clinical::patientIdOf(document_.nodes));
    layersRevision_ = revision_;
  }
  return *layers_;
}

std::unordered_set<std::string> DossierEditor::hiddenNodes() const {
  // With nothing folded, the answer is empty without building the layer tree.
  if (folded_.empty()) return {};
  return clinical::hiddenSet(layers(), folded_);
}

std::optional<clinical::Layer> DossierEditor::selectedLayer() const {
  const doc::Node* person = selectedPerson();
  if (!person) return std::nullopt;
  const clinical::Layer* layer = clinical::findLayer(layers(), person->id);
  // A layer that counts no one is treated as no layer. The result is a copy, so it outlives a
  // rebuild of the cached tree.
  if (!layer || layer->nbPersonnes <= 0) return std::nullopt;
  return *layer;
}

void DossierEditor::toggleSelectedLayer() {
  if (const doc::Node* person = selectedPerson()) toggleLayer(person->id);
}

void DossierEditor::toggleLayer(const std::string& attacheId) {
  // The selected person goes in as well, because the fold can call for the selection to be
  // cleared; the new folded set is stored before that happens.
  clinical::LayerToggle toggled = clinical::toggleLayer(layers(), folded_, attacheId, selectedPerson_);
  folded_ = std::move(toggled.folded);
  if (toggled.clearSelection) clearSelection();
  notify();
}

void DossierEditor::unfoldAll() {
  if (folded_.empty()) return;
  folded_.clear();
  notify();
}

std::size_t DossierEditor::foldedCount() const {
  if (folded_.empty()) return 0;
  // Folded ids can outlast their layer after an edit, so only those still found in the tree count:
  // two folded ids with one left in the tree give 1.
  return static_cast<std::size_t>(std::count_if(folded_.begin(), folded_.end(), [this](const std::string& id) {
    return clinical::findLayer(layers(), id) != nullptr;
  }));
}

void DossierEditor::startLink(PendingLink link) {
  // A message left from an earlier attempt must not show under the new link.
  linking_ = std::move(link);
  linkingMessage_.reset();
}

void DossierEditor::endLink() {
  linking_.reset();
  linkingMessage_.reset();
}

EditResult DossierEditor::designate(const std::string& personId) {
  if (!linking_) return {};
  const doc::Node* origin = selectedPerson();
  const doc::Node* other = doc::findNode(document_.nodes, personId);
  // The link starts from the selected person, so it needs one, and the other end must be a
  // different, existing person. Linking mode stays on after this message, so another person can be
  // designated.
  if (!origin || !other || !doc::isPerson(*other) || personId == origin->id) {
    linkingMessage_ = i18n::translate("lien.garde.autreQueDepart");
    return {};
  }
  // Working from a copy keeps kind, value and direction steady whatever the edit below does to
  // linking_.
  const PendingLink link = *linking_;
  // The guard runs before the edit so that its refusal can be shown as the linking message, with
  // the mode still on.
  std::optional<doc::Refusal> refusal =
      link.kind == "union" ? doc::coupleGuard(origin->id, personId, document_.edges)
                           : doc::transversalLinkGuard(origin->id, personId, document_.edges,
                                                       doc::structural::kNormal, link.value);
  if (refusal) {
    linkingMessage_ = refusal->text();
    return {};
  }
  EditResult result = link.kind == "union"
                          ? linkAsCouple(personId)
                          : addTransversalRelation(personId, link.value, doc::structural::kNormal, link.direction);
  // An edit that changed nothing leaves linking mode open.
  if (result.changed) endLink();
  return result;
}

}  // namespace geno::editing
