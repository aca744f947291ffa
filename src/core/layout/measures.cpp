/*
 * Computes readability figures for nodes at the positions they already have. measureLayout works
 * out the centres once and hands them to the crossing count and the couple check, while text
 * overlaps and invariant faults are read from the nodes and edges themselves. Centres are looked
 * up by node index, so they must come from the same nodes in the same order.
 */
#include "core/layout/measures.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "core/document/graph.h"
#include "core/notation/standalone.h"
#include "core/notation/text_overlaps.h"

namespace geno::layout {

namespace {

// The keys are views of the node ids, so the map must not outlive the nodes. With duplicate ids,
// the first node wins.
std::unordered_map<std::string_view, std::size_t> indexOf(const std::vector<doc::Node>& nodes) {
  std::unordered_map<std::string_view, std::size_t> index;
  for (std::size_t i = 0; i < nodes.size(); ++i) index.try_emplace(nodes[i].id, i);
  return index;
}

}  // namespace

std::vector<Centre> nodeCentres(const std::vector<doc::Node>& nodes) {
  std::vector<Centre> centres;
  centres.reserve(nodes.size());
  for (const doc::Node& node : nodes) {
    const double half = doc::isUnion(node) ? 12 : 30;
    centres.push_back({node.position.x + half, node.position.y + half});
  }
  return centres;
}

CrossingCount straightCrossings(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges,
                                const std::vector<Centre>& centres) {
  const auto index = indexOf(nodes);
  std::vector<CountedLine> lines;
  for (const doc::Edge& edge : edges) {
    const bool couple = doc::isCoupleEdge(edge);
    if (!couple && !doc::isFiliationEdge(edge)) continue;
    const auto from = index.find(edge.source);
    const auto to = index.find(edge.target);
    if (from == index.end() || to == index.end()) continue;
    if (couple && !doc::isUnion(nodes[to->second])) continue;  // sibling and twin links
    const Centre a = centres[from->second];
    const Centre b = centres[to->second];
    CountedLine line;
    line.strokes.push_back({{a.x, a.y}, {b.x, b.y}});
    line.couple = couple;
    line.filiation = !couple;
    // Couple edges end at the union point, and filiation edges start from it or from a single
    // parent.
    line.unionNode = static_cast<int>(couple ? to->second : from->second);
    lines.push_back(std::move(line));
  }
  return countCrossings(lines);
}

int couplesApart(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges,
                 const std::vector<Centre>& centres) {
  const auto index = indexOf(nodes);
  std::map<std::size_t, std::vector<std::size_t>> partners;  // union → partners
  for (const doc::Edge& edge : edges) {
    if (!doc::isCoupleEdge(edge)) continue;
    const auto from = index.find(edge.source);
    const auto to = index.find(edge.target);
    if (from == index.end() || to == index.end() || !doc::isUnion(nodes[to->second])) continue;
    auto& list = partners[to->second];
    // Two edges from the same partner count once, so the size test below sees distinct people.
    if (std::find(list.begin(), list.end(), from->second) == list.end()) list.push_back(from->second);
  }
  // Persons by row height, then by x.
  std::vector<std::pair<double, double>> persons;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (doc::isPerson(nodes[i])) persons.emplace_back(centres[i].y, centres[i].x);
  }
  std::sort(persons.begin(), persons.end());
  int apart = 0;
  for (const auto& [unionNode, people] : partners) {
    if (people.size() != 2) continue;
    const Centre a = centres[people[0]];
    const Centre b = centres[people[1]];
    if (std::abs(a.y - b.y) > 1) {
      ++apart;
      continue;
    }
    const double lo = std::min(a.x, b.x);
    const double hi = std::max(a.x, b.x);
    bool between = false;
    // Pairs compare height first, so the search starts at the first person with a height of at
    // least a.y - 1. Persons in the band may differ slightly in height, so their x values need not
    // ascend and the loop cannot stop at the first x past hi.
    for (auto it = std::lower_bound(persons.begin(), persons.end(), std::make_pair(a.y - 1, -HUGE_VAL));
         it != persons.end() && it->first <= a.y + 1 && !between; ++it) {
      // Strict bounds leave out the partners themselves: with centres at 30 and 230, a person at
      // 130 parts them, one at 230 does not.
      between = it->second > lo && it->second < hi;
    }
    if (between) ++apart;
  }
  return apart;
}

LayoutMeasures measureLayout(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges) {
  LayoutMeasures measures;
  const std::vector<Centre> centres = nodeCentres(nodes);
  measures.straight = straightCrossings(nodes, edges, centres);
  measures.couplesApart = couplesApart(nodes, edges, centres);
  // Without a drawing, textOverlaps stays 0.
  if (const auto drawing = notation::standaloneDrawing(nodes, edges, {})) {
    measures.textOverlaps = notation::countTextOverlaps(*drawing, nodes);
  }
  measures.faults = checkInvariants(nodes, edges);
  return measures;
}

}  // namespace geno::layout
