#include "core/clinical/layers.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "core/document/graph.h"

namespace geno::clinical {
namespace {

// Everything but the nested layers.
void copyOwnFields(const Layer& from, Layer& to) {
  to.attacheId = from.attacheId;
  to.nom = from.nom;
  to.membres = from.membres;
  to.nbPersonnes = from.nbPersonnes;
}

bool sameOwnFields(const Layer& a, const Layer& b) {
  return a.attacheId == b.attacheId && a.nom == b.nom && a.membres == b.membres && a.nbPersonnes == b.nbPersonnes &&
         a.enfants.size() == b.enfants.size();
}

// Moves the nested layers out one level at a time, so that each layer is
// destroyed with no nested layer left below it.
void dismantle(std::vector<Layer>&& layers) {
  std::vector<Layer> pending = std::move(layers);
  while (!pending.empty()) {
    std::vector<Layer> below = std::move(pending.back().enfants);
    pending.pop_back();
    for (Layer& layer : below) pending.push_back(std::move(layer));
  }
}

}  // namespace

Layer::Layer(const Layer& other) {
  copyOwnFields(other, *this);
  // Each copy's place is reserved before any is taken, so the pointers to
  // copies still to be filled stay valid.
  std::vector<std::pair<const Layer*, Layer*>> pending{{&other, this}};
  while (!pending.empty()) {
    const auto [from, to] = pending.back();
    pending.pop_back();
    to->enfants.reserve(from->enfants.size());
    for (const Layer& nested : from->enfants) {
      Layer& copy = to->enfants.emplace_back();
      copyOwnFields(nested, copy);
      pending.emplace_back(&nested, &copy);
    }
  }
}

Layer& Layer::operator=(const Layer& other) {
  if (this != &other) *this = Layer(other);
  return *this;
}

Layer& Layer::operator=(Layer&& other) noexcept {
  if (this == &other) return *this;
  std::vector<Layer> old = std::move(enfants);
  attacheId = std::move(other.attacheId);
  nom = std::move(other.nom);
  membres = std::move(other.membres);
  nbPersonnes = other.nbPersonnes;
  enfants = std::move(other.enfants);
  dismantle(std::move(old));
  return *this;
}

Layer::~Layer() { dismantle(std::move(enfants)); }

bool operator==(const Layer& a, const Layer& b) {
  std::vector<std::pair<const Layer*, const Layer*>> pending{{&a, &b}};
  while (!pending.empty()) {
    const auto [x, y] = pending.back();
    pending.pop_back();
    if (!sameOwnFields(*x, *y)) return false;
    for (std::size_t i = 0; i < x->enfants.size(); ++i) pending.emplace_back(&x->enfants[i], &y->enfants[i]);
  }
  return true;
}

namespace {

using doc::Edge;
using doc::Node;

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// The connection graph as adjacency lists over node positions.
std::vector<std::vector<std::size_t>> connectionGraph(const std::vector<Node>& nodes, const std::vector<Edge>& edges,
                                                      const std::unordered_map<std::string_view, std::size_t>& index) {
  std::vector<std::vector<std::size_t>> adjacent(nodes.size());
  for (const Edge& edge : edges) {
    const auto source = index.find(edge.source);
    const auto target = index.find(edge.target);
    if (source == index.end() || target == index.end() || source->second == target->second) continue;
    if (!doc::isUnion(nodes[source->second]) && !doc::isUnion(nodes[target->second])) continue;
    adjacent[source->second].push_back(target->second);
    adjacent[target->second].push_back(source->second);
  }
  return adjacent;
}

// One depth-first walk from the patient: discovery order, low points and the
// walk's tree. Removing a vertex v other than the root cuts off the subtree
// of each tree child c with low[c] >= disc[v], and nothing else.
struct Walk {
  std::vector<std::size_t> disc;  // kNone: not reached
  std::vector<std::size_t> low;
  std::vector<std::size_t> parent;
  std::vector<std::size_t> subtreeEnd;  // one past the last discovery number of the subtree
  std::vector<std::size_t> order;       // vertices by discovery number
  std::vector<std::vector<std::size_t>> children;

  bool cuts(std::size_t vertex, std::size_t child) const { return low[child] >= disc[vertex]; }
};

Walk walkFrom(std::size_t root, const std::vector<std::vector<std::size_t>>& adjacent) {
  const std::size_t count = adjacent.size();
  Walk walk{std::vector<std::size_t>(count, kNone),
            std::vector<std::size_t>(count, kNone),
            std::vector<std::size_t>(count, kNone),
            std::vector<std::size_t>(count, kNone),
            {},
            std::vector<std::vector<std::size_t>>(count)};
  // Iterative, so that a long line of descent cannot exhaust the stack.
  std::vector<std::pair<std::size_t, std::size_t>> stack;  // vertex, next neighbour to look at
  const auto discover = [&](std::size_t vertex) {
    walk.disc[vertex] = walk.low[vertex] = walk.order.size();
    walk.order.push_back(vertex);
    stack.emplace_back(vertex, 0);
  };
  discover(root);
  while (!stack.empty()) {
    auto& [vertex, next] = stack.back();
    if (next < adjacent[vertex].size()) {
      const std::size_t neighbour = adjacent[vertex][next++];
      if (walk.disc[neighbour] == kNone) {
        walk.parent[neighbour] = vertex;
        walk.children[vertex].push_back(neighbour);
        discover(neighbour);
      } else {
        walk.low[vertex] = std::min(walk.low[vertex], walk.disc[neighbour]);
      }
      continue;
    }
    const std::size_t done = vertex;
    stack.pop_back();
    walk.subtreeEnd[done] = walk.order.size();
    if (walk.parent[done] != kNone) {
      walk.low[walk.parent[done]] = std::min(walk.low[walk.parent[done]], walk.low[done]);
    }
  }
  return walk;
}

// Layers nest as deep as a line of descent is long, so every walk of the
// tree below keeps its own stack instead of recursing.

void sortLevels(std::vector<Layer>& tree) {
  std::vector<std::vector<Layer>*> pending{&tree};
  while (!pending.empty()) {
    std::vector<Layer>& level = *pending.back();
    pending.pop_back();
    std::sort(level.begin(), level.end(), [](const Layer& a, const Layer& b) {
      if (a.nbPersonnes != b.nbPersonnes) return a.nbPersonnes > b.nbPersonnes;
      return a.attacheId < b.attacheId;
    });
    for (Layer& layer : level) pending.push_back(&layer.enfants);
  }
}

void collectHidden(const LayerTree& tree, const FoldedSet& folded, std::unordered_set<std::string>& hidden) {
  std::vector<const Layer*> pending;
  for (const Layer& layer : tree) pending.push_back(&layer);
  while (!pending.empty()) {
    const Layer& layer = *pending.back();
    pending.pop_back();
    if (folded.contains(layer.attacheId)) {
      hidden.insert(layer.membres.begin(), layer.membres.end());  // nested members included
    } else {
      for (const Layer& nested : layer.enfants) pending.push_back(&nested);
    }
  }
}

// Every layer in panel order (each followed by its nested layers), with its
// depth and whether an ancestor is folded.
void collectRows(const LayerTree& tree, const FoldedSet& folded, std::vector<LayerRow>& rows) {
  struct Pending {
    const Layer* layer;
    int depth;
    bool insideFolded;
  };
  std::vector<Pending> pending;
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) pending.push_back({&*it, 0, false});
  while (!pending.empty()) {
    const Pending item = pending.back();
    pending.pop_back();
    const bool isFolded = folded.contains(item.layer->attacheId);
    rows.push_back({item.layer, item.depth, isFolded, item.insideFolded});
    const auto& nested = item.layer->enfants;
    for (auto it = nested.rbegin(); it != nested.rend(); ++it) {
      pending.push_back({&*it, item.depth + 1, item.insideFolded || isFolded});
    }
  }
}

}  // namespace

std::optional<std::string> patientIdOf(const std::vector<doc::Node>& nodes) {
  for (const Node& node : nodes) {
    if (doc::isPerson(node) && doc::isPatient(node)) return node.id;
  }
  return std::nullopt;
}

LayerTree layerTree(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges,
                    std::optional<std::string_view> patientId, int minimumPersons) {
  std::unordered_map<std::string_view, std::size_t> index;
  for (std::size_t i = 0; i < nodes.size(); ++i) index.emplace(nodes[i].id, i);
  if (!patientId) return {};
  const auto root = index.find(*patientId);
  if (root == index.end()) return {};

  const Walk walk = walkFrom(root->second, connectionGraph(nodes, edges, index));

  // The branch of every reached person other than the patient.
  std::vector<Layer> layers;
  std::vector<std::size_t> layerAt(nodes.size(), kNone);
  for (std::size_t vertex : walk.order) {
    if (vertex == root->second || !doc::isPerson(nodes[vertex])) continue;
    std::vector<std::size_t> members;
    for (std::size_t child : walk.children[vertex]) {
      if (!walk.cuts(vertex, child)) continue;
      for (std::size_t d = walk.disc[child]; d < walk.subtreeEnd[child]; ++d) members.push_back(walk.order[d]);
    }
    const auto persons =
        std::count_if(members.begin(), members.end(), [&nodes](std::size_t m) { return doc::isPerson(nodes[m]); });
    if (persons < minimumPersons) continue;
    std::sort(members.begin(), members.end());
    Layer layer;
    layer.attacheId = nodes[vertex].id;
    layer.nom = doc::personDisplayName(nodes[vertex]);
    layer.nbPersonnes = static_cast<int>(persons);
    layer.membres.reserve(members.size());
    for (std::size_t m : members) layer.membres.push_back(nodes[m].id);
    layerAt[vertex] = layers.size();
    layers.push_back(std::move(layer));
  }

  // Branches nest along the walk's tree: the smallest layer holding a
  // person's branch is the one of the nearest ancestor whose branch holds it.
  std::vector<std::size_t> parentLayer(layers.size(), kNone);
  for (std::size_t vertex = 0; vertex < nodes.size(); ++vertex) {
    if (layerAt[vertex] == kNone) continue;
    std::size_t below = vertex;
    for (std::size_t above = walk.parent[vertex]; above != kNone && above != root->second;
         below = above, above = walk.parent[above]) {
      if (layerAt[above] != kNone && walk.cuts(above, below)) {
        parentLayer[layerAt[vertex]] = layerAt[above];
        break;
      }
    }
  }

  // Assemble from the deepest layers up: a layer's parent is discovered
  // before it, so walking in reverse discovery order moves children first.
  std::vector<std::vector<Layer>> nested(layers.size());
  LayerTree tree;
  for (auto it = walk.order.rbegin(); it != walk.order.rend(); ++it) {
    const std::size_t at = layerAt[*it];
    if (at == kNone) continue;
    layers[at].enfants = std::move(nested[at]);
    if (parentLayer[at] == kNone) {
      tree.push_back(std::move(layers[at]));
    } else {
      nested[parentLayer[at]].push_back(std::move(layers[at]));
    }
  }
  sortLevels(tree);
  return tree;
}

std::unordered_set<std::string> hiddenSet(const LayerTree& tree, const FoldedSet& folded) {
  std::unordered_set<std::string> hidden;
  if (!folded.empty()) collectHidden(tree, folded, hidden);
  return hidden;
}

FilteredLists filterHidden(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges,
                           const std::unordered_set<std::string>& hidden) {
  if (hidden.empty()) return {nodes, edges};
  FilteredLists out;
  for (const Node& node : nodes) {
    if (!hidden.contains(node.id)) out.nodes.push_back(node);
  }
  for (const Edge& edge : edges) {
    if (!hidden.contains(edge.source) && !hidden.contains(edge.target)) out.edges.push_back(edge);
  }
  return out;
}

const Layer* findLayer(const LayerTree& tree, std::string_view attacheId) {
  for (const LayerRow& row : layerRows(tree, {})) {
    if (row.layer->attacheId == attacheId) return row.layer;
  }
  return nullptr;
}

LayerToggle toggleLayer(const LayerTree& tree, const FoldedSet& folded, std::string_view attacheId,
                        const std::optional<std::string>& selectedPersonId) {
  LayerToggle out{folded, false};
  const std::string id(attacheId);
  if (!out.folded.erase(id)) out.folded.insert(id);
  if (const Layer* layer = findLayer(tree, attacheId); layer && selectedPersonId) {
    out.clearSelection =
        std::find(layer->membres.begin(), layer->membres.end(), *selectedPersonId) != layer->membres.end();
  }
  return out;
}

std::vector<LayerRow> layerRows(const LayerTree& tree, const FoldedSet& folded) {
  std::vector<LayerRow> rows;
  collectRows(tree, folded, rows);
  return rows;
}

}  // namespace geno::clinical
