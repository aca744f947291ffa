#include "core/layout/generations.h"

#include <algorithm>
#include <deque>
#include <numeric>
#include <vector>

#include "core/layout/family_graph.h"

namespace geno::layout {
namespace {

// Union–find over node positions, with path compression.
class Clusters {
 public:
  explicit Clusters(std::size_t count) : parent_(count) { std::iota(parent_.begin(), parent_.end(), 0); }
  std::size_t find(std::size_t i) {
    while (parent_[i] != i) {
      parent_[i] = parent_[parent_[i]];
      i = parent_[i];
    }
    return i;
  }
  void merge(std::size_t a, std::size_t b) { parent_[find(a)] = find(b); }

 private:
  std::vector<std::size_t> parent_;
};

// A filiation edge between two nodes of the document, with the parents it
// gives its child.
struct Filiation {
  std::size_t source;
  std::size_t child;
  std::vector<std::size_t> parents;
};

std::vector<Filiation> filiations(const FamilyGraph& graph) {
  std::vector<Filiation> out;
  for (const doc::Edge& edge : graph.edges()) {
    if (!doc::isFiliationEdge(edge)) continue;
    const auto source = graph.indexOf(edge.source);
    const auto child = graph.indexOf(edge.target);
    if (!source || !child) continue;
    Filiation filiation{*source, *child, {}};
    for (std::string_view parent : graph.parentsThrough(edge)) {
      if (const auto index = graph.indexOf(parent)) filiation.parents.push_back(*index);
    }
    out.push_back(std::move(filiation));
  }
  return out;
}

using Levels = std::vector<std::optional<int>>;

// Levels relative to the patient (none without a patient), spread along the filiation edges in both
// directions. They only decide which partners of a union share its row: a
// partner who married into a younger generation must not pull it up.
Levels provisionalLevels(std::size_t nodeCount, const std::vector<Filiation>& links,
                         std::optional<std::size_t> patient) {
  Levels level(nodeCount);
  if (!patient) return level;
  level[*patient] = 0;
  // Bounded: a filiation cycle would otherwise raise levels for ever.
  for (std::size_t round = 0; round < nodeCount + 3; ++round) {
    bool changed = false;
    for (const Filiation& link : links) {
      std::optional<int> highest;
      for (const std::size_t parent : link.parents) {
        if (level[parent] && (!highest || *level[parent] > *highest)) highest = level[parent];
      }
      std::optional<int>& child = level[link.child];
      if (highest && (!child || *child < *highest + 1)) {
        child = *highest + 1;
        changed = true;
      }
      if (!child) continue;
      for (const std::size_t parent : link.parents) {
        if (!level[parent]) {
          level[parent] = *child - 1;
          changed = true;
        }
      }
    }
    if (!changed) break;
  }
  return level;
}

// Each union shares the row of its partners; when their levels disagree, only
// the partner of the highest level (and those without one) joins it.
void mergeUnionsWithPartners(const FamilyGraph& graph, const Levels& level, Clusters& clusters) {
  const auto nodes = graph.nodes();
  for (std::size_t u = 0; u < nodes.size(); ++u) {
    if (!doc::isUnion(nodes[u])) continue;
    std::vector<std::size_t> partners;
    for (std::string_view id : graph.partnersOf(nodes[u].id)) {
      if (const auto index = graph.indexOf(id)) partners.push_back(*index);
    }
    std::optional<std::size_t> highest;
    bool agree = true;
    for (const std::size_t p : partners) {
      if (!level[p]) continue;
      if (highest && *level[p] != *level[*highest]) agree = false;
      if (!highest || *level[p] > *level[*highest]) highest = p;
    }
    for (const std::size_t p : partners) {
      if (agree || !level[p] || p == *highest) clusters.merge(p, u);
    }
  }
}

}  // namespace

Generations computeGenerations(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges,
                               std::optional<std::string_view> patientId) {
  const FamilyGraph graph(nodes, edges);
  const std::vector<Filiation> links = filiations(graph);
  const std::optional<std::size_t> patient = patientId ? graph.indexOf(*patientId) : std::nullopt;

  Clusters clusters(nodes.size());
  const Levels level = provisionalLevels(nodes.size(), links, patient);
  mergeUnionsWithPartners(graph, level, clusters);

  // Cluster edges, both ways, in edge order: forward is one generation down.
  struct Step {
    std::size_t to;
    int delta;
  };
  std::vector<std::vector<Step>> steps(nodes.size());
  for (const Filiation& link : links) {
    const std::size_t from = clusters.find(link.source);
    const std::size_t to = clusters.find(link.child);
    steps[from].push_back({to, +1});
    steps[to].push_back({from, -1});
  }

  // Breadth-first from the patient's cluster, then from every cluster not yet
  // reached in node order; the first value a cluster receives is kept.
  std::vector<std::optional<int>> value(nodes.size());
  std::deque<std::size_t> queue;
  auto layer = [&](std::size_t start) {
    if (value[start]) return;
    value[start] = 0;
    queue.push_back(start);
    while (!queue.empty()) {
      const std::size_t cluster = queue.front();
      queue.pop_front();
      for (const Step& step : steps[cluster]) {
        if (value[step.to]) continue;
        value[step.to] = *value[cluster] + step.delta;
        queue.push_back(step.to);
      }
    }
  };
  if (patient) layer(clusters.find(*patient));
  for (std::size_t i = 0; i < nodes.size(); ++i) layer(clusters.find(i));

  Generations out;
  out.reserve(nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) out.try_emplace(nodes[i].id, *value[clusters.find(i)]);
  return out;
}

}  // namespace geno::layout
