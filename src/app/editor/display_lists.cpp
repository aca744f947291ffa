/*
 * Turns a document and the display options into the lists the canvas draws, working on copies so
 * the document stays untouched. Each step reads the previous one's result: anonymising or copying,
 * filtering, then frames and edge marks, and last the accessible labels, which therefore describe
 * the nodes and edges as displayed.
 */
#include "app/editor/display_lists.h"

#include "core/clinical/anonymise.h"
#include "core/clinical/layers.h"
#include "core/document/graph.h"
#include "core/i18n/messages.h"
#include "core/layout/kinship.h"
#include "core/notation/line_description.h"

namespace geno::app::editor {

DisplayLists displayLists(const doc::Document& document, const DisplayOptions& options) {
  DisplayLists out;
  if (clinical::isActiveAnonymity(options.anonymityMode)) {
    clinical::AnonymisedGenogram shown =
        clinical::anonymiseGenogram(document.nodes, document.edges, options.anonymityMode);
    out.nodes = std::move(shown.nodes);
    out.edges = std::move(shown.edges);
    out.householdLabels = std::move(shown.households);
  } else {
    out.nodes = document.nodes;
    out.edges = document.edges;
    // Taken before the hidden filter runs, so a household whose persons are all filtered out still
    // has its entry.
    for (const std::string& label : clinical::householdLabelsInUse(document.nodes)) out.householdLabels[label] = label;
  }
  if (!options.hidden.empty()) {
    clinical::FilteredLists shown = clinical::filterHidden(out.nodes, out.edges, options.hidden);
    out.nodes = std::move(shown.nodes);
    out.edges = std::move(shown.edges);
  }
  out.frames = clinical::householdFrames(out.nodes, options.measured);
  out.edges = layout::withDisplayMarks(out.nodes, out.edges);

  for (const doc::Node& node : out.nodes) {
    if (doc::isPerson(node)) {
      out.labels[node.id] = notation::personAccessibleName(node);
    } else if (doc::isUnion(node)) {
      out.labels[node.id] = i18n::translate("aria.pointUnion");
    }
  }
  // Collected in a pass of its own because a union's right half may come after its left half in
  // the list.
  std::unordered_set<std::string> unionsWithRight;
  for (const doc::Edge& edge : out.edges) {
    if (doc::isCoupleEdge(edge) && doc::textOf(edge.targetHandle) == doc::handle::kUnionRight)
      unionsWithRight.insert(edge.target);
  }
  std::vector<std::string> lineNames = notation::lineAccessibleNames(out.nodes, out.edges);
  for (std::size_t i = 0; i < out.edges.size(); ++i) {
    const doc::Edge& edge = out.edges[i];
    // Names pair with edges by index, so the edges must not be reordered or filtered after the
    // names are built.
    out.labels[edge.id] = std::move(lineNames[i]);
    // A left half with no right half at its union stays focusable; otherwise the keyboard could
    // not reach that couple.
    if (doc::isCoupleEdge(edge) && doc::textOf(edge.targetHandle) == doc::handle::kUnionLeft &&
        unionsWithRight.contains(edge.target))
      out.unfocusableEdges.insert(edge.id);
  }
  return out;
}

}  // namespace geno::app::editor
