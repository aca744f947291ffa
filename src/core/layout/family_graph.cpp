/*
 * One pass over the nodes and one over the edges fill three hash maps, which every lookup then
 * reads. To find parents, a child's id leads to its filiation edge, then to that edge's source
 * node, then to the partners or the lone person.
 */
#include "core/layout/family_graph.h"

namespace geno::layout {

FamilyGraph::FamilyGraph(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges)
    : nodes_(nodes), edges_(edges) {
  nodeIndex_.reserve(nodes.size());
  // The first of duplicated ids wins: ids A, B, A give A → 0 and B → 1.
  for (std::size_t i = 0; i < nodes.size(); ++i) nodeIndex_.try_emplace(nodes[i].id, i);
  for (const doc::Edge& edge : edges) {
    // Ends are not checked against the nodes, so a partner id may name no node, and a repeated
    // couple edge lists its partner twice.
    if (doc::isCoupleEdge(edge)) partners_[edge.target].push_back(edge.source);
    // Keeps a pointer into the edge list, which a reallocation of that list would leave dangling.
    if (doc::isFiliationEdge(edge)) origin_.try_emplace(edge.target, &edge);
  }
}

std::optional<std::size_t> FamilyGraph::indexOf(std::string_view id) const {
  const auto found = nodeIndex_.find(id);
  if (found == nodeIndex_.end()) return std::nullopt;
  return found->second;
}

const doc::Node* FamilyGraph::node(std::string_view id) const {
  const auto index = indexOf(id);
  return index ? &nodes_[*index] : nullptr;
}

std::span<const std::string_view> FamilyGraph::partnersOf(std::string_view unionId) const {
  const auto found = partners_.find(unionId);
  if (found == partners_.end()) return {};
  return found->second;
}

const doc::Edge* FamilyGraph::originOf(std::string_view personId) const {
  const auto found = origin_.find(personId);
  return found == origin_.end() ? nullptr : found->second;
}

std::vector<std::string_view> FamilyGraph::parentsThrough(const doc::Edge& filiation) const {
  const doc::Node* source = node(filiation.source);
  if (!source) return {};
  // A union that no couple edge enters gives an empty list.
  if (doc::isUnion(*source)) {
    const auto partners = partnersOf(source->id);
    return {partners.begin(), partners.end()};
  }
  if (doc::isPerson(*source)) return {source->id};
  return {};
}

std::vector<std::string_view> FamilyGraph::parentsOf(std::string_view personId) const {
  const doc::Edge* origin = originOf(personId);
  return origin ? parentsThrough(*origin) : std::vector<std::string_view>{};
}

}  // namespace geno::layout
