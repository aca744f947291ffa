#include "editing/display_lists.h"

#include <algorithm>

#include "core/clinical/anonymise.h"
#include "core/clinical/layers.h"
#include "core/document/graph.h"
#include "core/i18n/messages.h"
#include "core/layout/kinship.h"
#include "core/notation/line_description.h"

namespace geno::editing {
namespace {

// What a person's accessible name says of its analysis dots.
std::string markLabel(const std::vector<clinical::Mark>& marks) {
  return ", " + i18n::translate("noeud.analyseAria", {{"liste", clinical::joinMarkLabels(marks, ", ")}});
}

// The analysis overlay: the dots (their labels also said to assistive
// technology) and, while an item is isolated, everything outside it dimmed.
void applyAnalysis(const clinical::AnalysisResult& analysis, const std::optional<std::string>& isolatedKey,
                   DisplayLists& out) {
  for (clinical::PersonMarks& person : clinical::analysisMarks(analysis.compteurs, out.nodes)) {
    if (person.marks.empty()) continue;
    out.labels[person.personId] += markLabel(person.marks);
    out.marks.emplace(std::move(person.personId), std::move(person.marks));
  }
  const std::optional<clinical::Isolation> isolation = clinical::isolationFor(analysis, isolatedKey);
  if (!isolation) return;
  for (const doc::Node& node : out.nodes)
    if (!isolation->keeps(node.id)) out.dimmed.insert(node.id);
  for (const clinical::HouseholdFrame& frame : out.frames) out.dimmed.insert(frame.id);
  for (const doc::Edge& edge : out.edges)
    if (isolation->fades(edge)) out.dimmed.insert(edge.id);
}

}  // namespace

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
  if (options.analysis) applyAnalysis(*options.analysis, options.isolatedKey, out);

  std::unordered_set<std::string> unionsWithRight;
  for (const doc::Edge& edge : out.edges) {
    if (doc::isCoupleEdge(edge) && doc::textOf(edge.targetHandle) == doc::handle::kUnionRight)
      unionsWithRight.insert(edge.target);
  }
  std::vector<std::string> lineNames = notation::lineAccessibleNames(out.nodes, out.edges);
  for (std::size_t i = 0; i < out.edges.size(); ++i) {
    const doc::Edge& edge = out.edges[i];
    out.labels[edge.id] = std::move(lineNames[i]);
    if (doc::isCoupleEdge(edge) && doc::textOf(edge.targetHandle) == doc::handle::kUnionLeft &&
        unionsWithRight.contains(edge.target))
      out.unfocusableEdges.insert(edge.id);
  }
  return out;
}

namespace {

// The accessible name of a person, with its analysis dots said.
std::string personLabel(const doc::Node& node, const std::vector<clinical::Mark>* marks) {
  std::string label = notation::personAccessibleName(node);
  if (marks && !marks->empty()) label += markLabel(*marks);
  return label;
}

}  // namespace

DisplayChange DisplayCache::update(const doc::Document& document, const DisplayOptions& options, bool whole,
                                   const std::unordered_set<std::string>& changedPersons,
                                   const std::unordered_set<std::string>& changedLines) {
  // The drawn sizes only place the household frames, which a patch makes
  // again; the analysis only adds dots, which a patch follows person by
  // person. An isolated item dims the rest of the genogram: made again.
  const bool patchable = valid_ && !whole && !clinical::isActiveAnonymity(options.anonymityMode) &&
                         options.anonymityMode == options_.anonymityMode && options.hidden == options_.hidden &&
                         !options.isolatedKey && !options_.isolatedKey;
  if (!patchable) {
    lists_ = displayLists(document, options);
    options_ = options;
    valid_ = true;
    nodeIndex_.clear();
    for (std::size_t i = 0; i < lists_.nodes.size(); ++i) nodeIndex_.emplace(lists_.nodes[i].id, i);
    edgeIndex_.clear();
    for (std::size_t i = 0; i < lists_.edges.size(); ++i) edgeIndex_.emplace(lists_.edges[i].id, i);
    return {};
  }
  options_ = options;
  DisplayChange change;
  change.whole = false;
  std::unordered_set<std::string> renamed;
  for (const std::string& id : changedPersons) {
    const auto shown = nodeIndex_.find(id);
    if (shown == nodeIndex_.end()) continue;  // folded away
    const doc::Node* node = doc::findNode(document.nodes, id);
    if (!node) {
      // Gone: only a change of structure removes a person.
      return update(document, options, true, {}, {});
    }
    doc::Node& held = lists_.nodes[shown->second];
    if (doc::personDisplayName(held) != doc::personDisplayName(*node)) renamed.insert(id);
    if (clinical::householdKey(held) != clinical::householdKey(*node)) change.frames = true;
    held = *node;
    change.persons.insert(id);
  }
  // The analysis dots: of the persons whose dots changed, or all of them
  // when the panel opens or closes.
  std::unordered_map<std::string, std::vector<clinical::Mark>> marks;
  if (options.analysis) {
    for (clinical::PersonMarks& person : clinical::analysisMarks(options.analysis->compteurs, lists_.nodes))
      if (!person.marks.empty()) marks.emplace(std::move(person.personId), std::move(person.marks));
  }
  for (const auto* side : {&marks, &lists_.marks}) {
    for (const auto& [id, dots] : *side) {
      const auto now = marks.find(id);
      const auto before = lists_.marks.find(id);
      const bool same = now != marks.end() && before != lists_.marks.end() && now->second == before->second;
      if (!same) change.persons.insert(id);
    }
  }
  lists_.marks = std::move(marks);
  for (const std::string& id : change.persons) {
    const auto shown = nodeIndex_.find(id);
    if (shown == nodeIndex_.end()) continue;
    const auto dots = lists_.marks.find(id);
    lists_.labels[id] = personLabel(lists_.nodes[shown->second], dots == lists_.marks.end() ? nullptr : &dots->second);
  }
  if (!renamed.empty()) {
    // A line is named after the persons at its ends, a couple's and its
    // children's lines after the partners of the union.
    std::unordered_set<std::string> around = renamed;
    for (const doc::Edge& edge : lists_.edges) {
      if (doc::isCoupleEdge(edge) && renamed.contains(edge.source)) around.insert(edge.target);
    }
    for (const doc::Edge& edge : lists_.edges) {
      if (!around.contains(edge.source) && !around.contains(edge.target)) continue;
      lists_.labels[edge.id] = notation::lineAccessibleName(edge, lists_.nodes, lists_.edges);
      change.lineLabels.insert(edge.id);
    }
  }
  if (!changedLines.empty() && !patchLines(document, changedLines, change)) return update(document, options, true, {}, {});
  if (change.frames) {
    lists_.householdLabels.clear();
    for (const std::string& label : clinical::householdLabelsInUse(lists_.nodes)) lists_.householdLabels[label] = label;
  }
  // A frame's size follows its members' drawn sizes, which the options carry.
  std::vector<clinical::HouseholdFrame> frames = clinical::householdFrames(lists_.nodes, options.measured);
  if (frames != lists_.frames) {
    lists_.frames = std::move(frames);
    change.frames = true;
  }
  return change;
}

bool DisplayCache::patchLines(const doc::Document& document, const std::unordered_set<std::string>& changed,
                              DisplayChange& change) {
  // The lines to copy again: the changed ones that show, and with a couple
  // line every couple line of its union (the two halves are harmonised).
  std::unordered_set<std::string> unions;
  std::vector<std::size_t> shown;
  for (const std::string& id : changed) {
    const auto at = edgeIndex_.find(id);
    if (at == edgeIndex_.end()) continue;  // folded away
    shown.push_back(at->second);
    if (doc::isCoupleEdge(lists_.edges[at->second])) unions.insert(lists_.edges[at->second].target);
  }
  if (shown.empty()) return true;
  if (!unions.empty()) {
    for (std::size_t i = 0; i < lists_.edges.size(); ++i) {
      if (doc::isCoupleEdge(lists_.edges[i]) && unions.contains(lists_.edges[i].target) &&
          std::find(shown.begin(), shown.end(), i) == shown.end())
        shown.push_back(i);
    }
  }
  std::unordered_map<std::string_view, const doc::Edge*> stored;
  for (std::size_t i : shown) stored.emplace(lists_.edges[i].id, nullptr);
  for (const doc::Edge& edge : document.edges) {
    if (const auto it = stored.find(edge.id); it != stored.end() && !it->second) it->second = &edge;
  }
  for (std::size_t i : shown) {
    const doc::Edge* edge = stored.at(lists_.edges[i].id);
    // A line gone, or one that now ends elsewhere, is a change of structure.
    if (!edge || edge->source != lists_.edges[i].source || edge->target != lists_.edges[i].target ||
        edge->targetHandle != lists_.edges[i].targetHandle)
      return false;
  }
  for (std::size_t i : shown) lists_.edges[i] = *stored.at(lists_.edges[i].id);
  if (!unions.empty()) {
    std::vector<doc::Edge> couples;
    std::vector<std::size_t> at;
    for (std::size_t i : shown) {
      if (!doc::isCoupleEdge(lists_.edges[i])) continue;
      couples.push_back(lists_.edges[i]);
      at.push_back(i);
    }
    std::vector<doc::Edge> harmonised = doc::reconcileCoupleData(couples).edges;
    for (std::size_t k = 0; k < at.size(); ++k) lists_.edges[at[k]] = std::move(harmonised[k]);
  }
  layout::writeKinshipMarks(lists_.nodes, lists_.edges, shown);
  for (std::size_t i : shown) {
    const doc::Edge& edge = lists_.edges[i];
    lists_.labels[edge.id] = notation::lineAccessibleName(edge, lists_.nodes, lists_.edges);
    change.lines.insert(edge.id);
    change.lineLabels.insert(edge.id);
  }
  return true;
}

}  // namespace geno::editing
