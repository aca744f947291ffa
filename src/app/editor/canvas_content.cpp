// The canvas's items made from the content handed over: persons, union
// points, household frames and relation lines, kept by id, each rebuilt only
// when what it shows changed; a patch redraws only the items it names.

#include <string_view>
#include <utility>

#include "app/editor/canvas_view_impl.h"
#include "app/kit/texts.h"
#include "core/i18n/messages.h"
#include "core/layout/kinship.h"

namespace geno::app::editor {
namespace {

QPointF positionOf(const doc::Node& node) { return {node.position.x, node.position.y}; }

// What the lines depend on in a node: where it is and how its outline runs.
bool sameForLines(const doc::Node& a, const doc::Node& b) {
  if (a.id != b.id || a.type != b.type || !(a.position == b.position)) return false;
  // Only the gender and the life symbol of the shape count, so a new name on a person who stays in
  // place does not lay the lines out again.
  const notation::PersonShape sa = notation::personShape(a);
  const notation::PersonShape sb = notation::personShape(b);
  return sa.gender == sb.gender && sa.lifeSymbol == sb.lifeSymbol;
}

// The lists are compared place by place: the same nodes in another order count as different.
bool sameForLines(const std::vector<doc::Node>& a, const std::vector<doc::Node>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!sameForLines(a[i], b[i])) return false;
  }
  return true;
}

bool isShown(const doc::Node& node) { return doc::isPerson(node) || doc::isUnion(node); }

}  // namespace

// The topmost item of ours under a viewport point; the labels of lines never count.
QGraphicsItem* CanvasView::Impl::itemAt(QPoint point) const {
  // QGraphicsView lists the items under a point from the topmost down, so the first one that
  // passes both tests is the answer.
  for (QGraphicsItem* item : view.items(point)) {
    if (item->type() == RelationDecorItem::Type) continue;
    // Dimmed union points and frames accept no button; they are passed over and what lies beneath
    // them can be found.
    if (!item->acceptedMouseButtons()) continue;
    return item;
  }
  return nullptr;
}

// Looks up with find, since operator[] would leave a null entry in the map for an unknown id.
PersonItem* CanvasView::Impl::personItem(const std::string& id) const {
  const auto it = persons.find(id);
  return it == persons.end() ? nullptr : it->second;
}

// Takes an item off the canvas without deleting it here, so a pointer to it still holds when the
// call returns. The item's own rectangle leaves out its children, so theirs is added to the area
// whose tiles are invalidated.
void CanvasView::Impl::bury(QGraphicsItem* item) {
  tiles.invalidate(item->sceneBoundingRect() | item->mapRectToScene(item->childrenBoundingRect()));
  item->hide();
  buried.push_back(item);
}

// Brings the person and union items in line with content.nodes: an item is created at the first
// sight of its id and reused afterwards. The ids met are collected for removeMissing. Persons and
// unions have separate sets, so a node that changes kind is no longer among the ids of its old
// map.
void CanvasView::Impl::updateNodes() {
  std::unordered_set<std::string> personIds, unionIds;
  for (const doc::Node& node : content.nodes) {
    const bool dimmed = content.dimmed.contains(node.id);
    if (doc::isPerson(node)) {
      // When an id comes twice, the first node wins.
      if (!personIds.insert(node.id).second) continue;
      PersonItem*& item = persons[node.id];
      if (!item) {
        item = new PersonItem(node.id);
        item->onFocus = [this](PersonItem& focused) { personFocused(focused); };
        scene.addItem(item);
      }
      item->show(node, lookOf(node));
      // The person being dragged keeps the place the gesture gave it; the position in the content
      // would pull it back under the pointer.
      if (!(gesture == Gesture::Dragging && pressed == item)) item->setPos(positionOf(node));
      fade(*item, dimmed ? kDimmedPerson : 1);
      const auto label = content.labels.find(node.id);
      // A person without a label gets an empty one, so that a label from an earlier content does
      // not stay.
      item->accessibleLabel = label == content.labels.end() ? QString() : label->second;
    } else if (doc::isUnion(node)) {
      if (!unionIds.insert(node.id).second) continue;
      UnionItem*& item = unions[node.id];
      if (!item) {
        item = new UnionItem(node.id);
        scene.addItem(item);
      }
      item->setPos(positionOf(node));
      // A dimmed union point is out of reach of the pointer.
      item->setAcceptedMouseButtons(dimmed ? Qt::NoButton : Qt::LeftButton);
    }
  }
  removeMissing(persons, personIds);
  removeMissing(unions, unionIds);
}

// Works as updateNodes does: items reused by id, the first of two equal ids kept, the others
// handed to removeMissing. A dimmed frame accepts no mouse button, so itemAt looks through it.
void CanvasView::Impl::updateFrames() {
  std::unordered_set<std::string> ids;
  for (const clinical::HouseholdFrame& frame : content.frames) {
    if (!ids.insert(frame.id).second) continue;
    FrameItem*& item = frames[frame.id];
    if (!item) {
      item = new FrameItem;
      scene.addItem(item);
    }
    item->show(frame, content.selectedFrameId == frame.id);
    item->setToolTip(text("foyer.gererAria"));
    fade(*item, content.dimmed.contains(frame.id) ? kDimmedOther : 1);
    item->setAcceptedMouseButtons(content.dimmed.contains(frame.id) ? Qt::NoButton : Qt::LeftButton);
  }
  removeMissing(frames, ids);
}

// Lays the lines out again only if the edges, or what sameForLines reads in the shown nodes,
// differ from the copies kept at the last layout. The force argument is for changes this
// comparison cannot see, such as the language.
void CanvasView::Impl::updateLines(bool force) {
  std::vector<doc::Node> nodes;
  nodes.reserve(content.nodes.size());
  for (const doc::Node& node : content.nodes) {
    if (isShown(node)) nodes.push_back(node);
  }
  if (force || !lines || content.edges != lineEdges || !sameForLines(nodes, lineNodes)) {
    // The drawing is built on lineNodes and lineEdges, so it goes before they are replaced. Both
    // are members because they have to last as long as the drawing.
    lines.reset();
    lineNodes = std::move(nodes);
    lineEdges = content.edges;
    lines = std::make_unique<notation::LineDrawing>(lineNodes, lineEdges, /*namesOnTwoLines=*/true);
    std::unordered_set<std::string> ids;
    for (std::size_t i : lines->paintingOrder()) {
      // An edge that draws nothing has no piece; its id stays out of the set, and an item it had
      // before is removed.
      if (std::optional<notation::LinePiece> piece = lines->piece(i); piece && ids.insert(piece->edgeId).second)
        showPiece(*piece);
    }
    removeMissing(relations, ids);
  }
  // Runs even when the layout was kept, because selection, dimming, focus and labels are not part
  // of the comparison above.
  for (auto& [id, item] : relations) {
    item->setSelected(content.selectedEdgeId == id);
    item->setDimmed(content.dimmed.contains(id));
    item->setFlag(QGraphicsItem::ItemIsFocusable, !content.unfocusableEdges.contains(id));
    const auto label = content.labels.find(id);
    item->accessibleLabel = label == content.labels.end() ? QString() : label->second;
  }
}

void CanvasView::Impl::showPiece(const notation::LinePiece& piece) {
  RelationItem*& item = relations[piece.edgeId];
  if (!item) {
    // The decoration is an item of its own, which lets itemAt tell it from the line. It enters the
    // scene first and so lies under the line at equal Z values.
    auto* decor = new RelationDecorItem;
    item = new RelationItem(piece.edgeId, decor);
    scene.addItem(decor);
    scene.addItem(item);
  }
  item->show(piece);
}

// The lines touching a node follow it; nothing else is redrawn.
void CanvasView::Impl::followNode(const std::string& id, QPointF position) {
  // Nothing is done when there is no drawing yet or when moveNode reports false. content.nodes is
  // left as it is.
  if (!lines || !lines->moveNode(id, {position.x(), position.y()})) return;
  for (std::size_t i : lines->edgesTouching(id)) {
    if (std::optional<notation::LinePiece> piece = lines->piece(i)) {
      if (const auto it = relations.find(piece->edgeId); it != relations.end()) it->second->show(*piece);
    }
  }
}

// Lines whose own data changed (a label, a quality, a type that keeps
// them where they were) are drawn again alone. The decoration pass read
// the lines' kinds, ends and marks only: when one of those changed, every
// line is laid out again.
void CanvasView::Impl::patchLines(const std::vector<std::size_t>& changed) {
  // Holds places in lineEdges, while changed holds places in content.edges; the two lists run in
  // parallel. Every line is checked before the first one is written, so that the fallback still
  // finds lineEdges different from the content and lays out again without force.
  std::vector<std::size_t> indexes;
  for (std::size_t i : changed) {
    const doc::Edge& edge = content.edges[i];
    const std::optional<std::size_t> index = lines ? lines->edgeIndex(edge.id) : std::nullopt;
    if (!index || !samePlace(lineEdges[*index], edge)) {
      updateLines(false);
      return;
    }
    indexes.push_back(*index);
  }
  for (std::size_t k = 0; k < changed.size(); ++k) {
    // samePlace has confirmed the id, the ends and the handles, so copying the data is enough. The
    // next piece is expected to show it.
    lineEdges[indexes[k]].data = content.edges[changed[k]].data;
    const auto item = relations.find(lineEdges[indexes[k]].id);
    std::optional<notation::LinePiece> piece = lines->piece(indexes[k]);
    if (!piece || item == relations.end()) {
      // It starts or stops drawing anything.
      updateLines(true);
      return;
    }
    item->second->show(*piece);
  }
}

// What the decoration of the lines reads in one of them.
bool CanvasView::Impl::samePlace(const doc::Edge& a, const doc::Edge& b) {
  // A new label leaves this true. A line that gains the "consanguineous" mark, or becomes or stops
  // being kJumeauxMono, makes it false, and patchLines then lays out all the lines.
  return a.id == b.id && a.source == b.source && a.target == b.target && a.sourceHandle == b.sourceHandle &&
         a.targetHandle == b.targetHandle && notation::lineKind(a) == notation::lineKind(b) &&
         (doc::structuralTypeOf(a.data) == doc::structural::kJumeauxMono) ==
             (doc::structuralTypeOf(b.data) == doc::structural::kJumeauxMono) &&
         layout::hasMark(a, "consanguineous") == layout::hasMark(b, "consanguineous");
}

// Gathers what a person's picture takes from the canvas rather than from the node. A change in one
// of these shows only once the item is given a new look, as updateNodes and patchContent do.
PersonLook CanvasView::Impl::lookOf(const doc::Node& node) const {
  const auto marks = content.marks.find(node.id);
  return {content.selectedPersonId == node.id, content.eventsVisible, naming(node.id),
          marks == content.marks.end() ? std::vector<clinical::Mark>{} : marks->second};
}

void CanvasView::setContent(CanvasContent content) {
  Impl& d = *impl_;
  const bool languageChanged = d.language != i18n::currentLanguage();
  if (languageChanged) {
    d.language = i18n::currentLanguage();
    // Every text drawn in the items follows the language.
    for (auto& [id, item] : d.persons) item->invalidate();
  }
  d.content = std::move(content);
  // finishedNaming lasts only while editingPersonId still names the same person.
  if (d.content.editingPersonId != d.finishedNaming) d.finishedNaming.clear();
  d.updateFrames();
  d.updateNodes();
  // A language change alone leaves nodes and edges equal, so the layout has to be forced.
  d.updateLines(languageChanged);
  d.updateSceneRect();
  d.updateNameField();
  // The view is fitted once, at the first content that holds a person. An empty content does not
  // use up this fit, and later contents leave the user's zoom and position alone.
  if (!d.fitted && !d.persons.empty()) {
    d.fitted = true;
    fitView();
  }
}

const CanvasContent& CanvasView::content() const { return impl_->content; }

// Replaces the named persons and lines in the canvas's own content and shows their items again,
// without walking through the other items. Unless it falls back on setContent, it adds and removes
// no node or edge: an id the canvas does not hold is ignored.
void CanvasView::patchContent(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges,
                              const std::unordered_map<std::string, QString>& labels, const Patch& patch,
                              CanvasContent state) {
  Impl& d = *impl_;
  // The patched lines' copies, in the canvas's own list.
  std::vector<std::size_t> patchedLines;
  if (!patch.lines.empty()) {
    // The keys are views of the ids inside edges, valid for the length of this call.
    std::unordered_map<std::string_view, const doc::Edge*> shown;
    for (const doc::Edge& edge : edges) {
      if (patch.lines.contains(edge.id)) shown.emplace(edge.id, &edge);
    }
    for (std::size_t i = 0; i < d.content.edges.size(); ++i) {
      const auto it = shown.find(d.content.edges[i].id);
      if (it == shown.end()) continue;
      // Done before the test below, because the fallback takes its edges from this list and would
      // lose the patch otherwise.
      d.content.edges[i] = *it->second;
      patchedLines.push_back(i);
    }
  }
  if (d.language != i18n::currentLanguage() || state.eventsVisible != d.content.eventsVisible ||
      state.dimmed != d.content.dimmed) {
    // Not a patch after all: every item follows.
    state.nodes = nodes;
    state.edges = d.content.edges;
    state.labels = d.content.labels;
    // The labels received override the ones the canvas had; the others are kept.
    for (const auto& [id, label] : labels) state.labels[id] = label;
    setContent(std::move(state));
    return;
  }
  // The persons whose picture may change: the patched ones, and those that
  // gain or lose the selection or the naming field.
  std::unordered_set<std::string> touched = patch.persons;
  // Read before the moves below, while the old and new values both exist. When the selection goes
  // from "p1" to "p2", both are touched: one loses its mark, the other gains it.
  for (const auto* id : {&d.content.selectedPersonId, &state.selectedPersonId, &d.content.editingPersonId,
                         &state.editingPersonId}) {
    if (*id) touched.insert(**id);
  }
  const std::optional<std::string> oldEdge = d.content.selectedEdgeId;
  d.content.selectedPersonId = std::move(state.selectedPersonId);
  d.content.selectedEdgeId = std::move(state.selectedEdgeId);
  d.content.editingPersonId = std::move(state.editingPersonId);
  if (d.content.editingPersonId != d.finishedNaming) d.finishedNaming.clear();
  // A new frame selection alone also takes over state.frames, so that list must be complete even
  // when patch.frames is false.
  if (patch.frames || state.selectedFrameId != d.content.selectedFrameId) {
    d.content.frames = std::move(state.frames);
    d.content.selectedFrameId = std::move(state.selectedFrameId);
    d.updateFrames();
  }

  // The analysis dots follow the patched persons.
  d.content.marks = std::move(state.marks);

  std::unordered_map<std::string_view, const doc::Node*> shownNodes;
  if (!patch.persons.empty()) {
    shownNodes.reserve(nodes.size());
    for (const doc::Node& node : nodes) shownNodes.emplace(node.id, &node);
  }
  bool outlines = false;
  bool boxes = false;
  for (doc::Node& node : d.content.nodes) {
    if (!touched.contains(node.id)) continue;
    // A person touched only by the selection or the naming field keeps its node and label and just
    // gets a new look.
    if (patch.persons.contains(node.id)) {
      const auto found = shownNodes.find(node.id);
      if (found == shownNodes.end()) continue;
      const doc::Node& shown = *found->second;
      // Compared before the assignment, which overwrites the old outline.
      if (!sameForLines(node, shown)) outlines = true;
      node = shown;
      if (const auto label = labels.find(node.id); label != labels.end()) d.content.labels[node.id] = label->second;
    }
    PersonItem* item = d.personItem(node.id);
    if (!item) continue;
    const QRectF before = item->wholeBox();
    item->show(node, d.lookOf(node));
    boxes = boxes || item->wholeBox() != before;
    const auto label = d.content.labels.find(node.id);
    item->accessibleLabel = label == d.content.labels.end() ? QString() : label->second;
  }
  // The layout reads content.edges, where the patched lines already are, so patchLines is needed
  // only when the outlines stayed the same.
  if (outlines) d.updateLines(false);
  else if (!patchedLines.empty()) d.patchLines(patchedLines);
  for (const std::string& id : patch.lineLabels) {
    const auto label = labels.find(id);
    // A line named without a label in the map keeps its old one.
    if (label == labels.end()) continue;
    d.content.labels[id] = label->second;
    if (const auto it = d.relations.find(id); it != d.relations.end()) it->second->accessibleLabel = label->second;
  }
  if (oldEdge != d.content.selectedEdgeId) {
    // From "e1" to "e2", the first is compared with the new selection and gets false, the second
    // gets true. An empty side is skipped.
    for (const std::optional<std::string>* id : {&oldEdge, &std::as_const(d.content.selectedEdgeId)}) {
      if (!*id) continue;
      if (const auto it = d.relations.find(**id); it != d.relations.end())
        it->second->setSelected(d.content.selectedEdgeId == **id);
    }
  }
  // Waits until the persons have been shown again, and is spared when no box changed size.
  if (boxes) d.updateSceneRect();
  d.updateNameField();
}

}  // namespace geno::app::editor
