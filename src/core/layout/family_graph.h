#pragma once

// The reading of the genogram graph that generations and kinship share,
// indexed once so that a whole document can be walked without scanning the
// edge list at every step. Views into the given lists: keep them alive.

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/document/graph.h"

namespace geno::layout {

class FamilyGraph {
 public:
  FamilyGraph(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges);

  const std::vector<doc::Node>& nodes() const { return nodes_; }
  const std::vector<doc::Edge>& edges() const { return edges_; }

  // Position of the first node with this id.
  std::optional<std::size_t> indexOf(std::string_view id) const;
  const doc::Node* node(std::string_view id) const;

  // The sources of the couple edges entering the union, in edge order.
  std::span<const std::string_view> partnersOf(std::string_view unionId) const;
  // A person's filiation line: the first filiation edge that targets it.
  const doc::Edge* originOf(std::string_view personId) const;

  // The parents a filiation edge gives its child: the partners of its source
  // union, or its source person alone; none when the source is not a node.
  std::vector<std::string_view> parentsThrough(const doc::Edge& filiation) const;
  // The parents through the person's filiation line.
  std::vector<std::string_view> parentsOf(std::string_view personId) const;

 private:
  const std::vector<doc::Node>& nodes_;
  const std::vector<doc::Edge>& edges_;
  std::unordered_map<std::string_view, std::size_t> nodeIndex_;
  std::unordered_map<std::string_view, std::vector<std::string_view>> partners_;
  std::unordered_map<std::string_view, const doc::Edge*> origin_;
};

}  // namespace geno::layout
