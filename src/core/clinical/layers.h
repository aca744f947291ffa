#pragma once

// Layers: the branches that hang on the genogram through a single person (an
// in-law's family of origin, a family brought in by a partner), which the
// clinician folds away to reread the family core. Folding is view state only:
// it hides the branch's persons, unions and lines on the canvas, the printout
// and the image, and changes nothing in the dossier.
//
// A branch is read on the connection graph: the nodes joined by couple edges
// and by filiation edges leaving a union (emotional, sibling and twin links,
// and filiations drawn from a single parent, connect nothing here). The
// branch of a person p is everything the patient reaches only through p.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/document/model.h"

namespace geno::clinical {

// Layers nest as deep as a line of descent is long: copying, comparing and
// destroying one walk the nested layers on a stack of their own rather than
// recursing, which a long enough line would overflow.
struct Layer {
  std::string attacheId;             // the person through whom the branch hangs
  std::string nom;                   // that person's name, or "Sans nom"
  std::vector<std::string> membres;  // every node of the branch, in node order, the attach person excluded
  int nbPersonnes = 0;               // how many members are persons
  std::vector<Layer> enfants;        // the layers nested inside it

  Layer() = default;
  Layer(const Layer& other);
  Layer(Layer&&) noexcept = default;
  Layer& operator=(const Layer& other);
  Layer& operator=(Layer&& other) noexcept;
  ~Layer();
  friend bool operator==(const Layer& a, const Layer& b);
};

// Top-level layers, each with its nested layers; at every level by person
// count (descending), then attach id.
using LayerTree = std::vector<Layer>;

inline constexpr int kMinimumLayerPersons = 2;

// Empty without a patient or when the patient id names no node. Linear in the
// size of the graph (one depth-first walk finds every cut person) plus the
// size of the member lists.
LayerTree layerTree(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges,
                    std::optional<std::string_view> patientId, int minimumPersons = kMinimumLayerPersons);

// The id of the first person marked as the patient.
std::optional<std::string> patientIdOf(const std::vector<doc::Node>& nodes);

using FoldedSet = std::unordered_set<std::string>;

// The members of every layer whose attach id is folded, at any depth. Folded
// ids whose layer no longer exists hide nothing.
std::unordered_set<std::string> hiddenSet(const LayerTree& tree, const FoldedSet& folded);

struct FilteredLists {
  std::vector<doc::Node> nodes;
  std::vector<doc::Edge> edges;
};

// The nodes not hidden and the edges whose two ends are not hidden.
FilteredLists filterHidden(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges,
                           const std::unordered_set<std::string>& hidden);

struct LayerToggle {
  FoldedSet folded;
  bool clearSelection = false;  // the toggled layer holds the selected person
};

// Folds or unfolds the layer attached to this person.
LayerToggle toggleLayer(const LayerTree& tree, const FoldedSet& folded, std::string_view attacheId,
                        const std::optional<std::string>& selectedPersonId);

// The layer attached to this person, at any depth, or none.
const Layer* findLayer(const LayerTree& tree, std::string_view attacheId);

// One row of the layers panel: the tree in order, nested layers after their
// parent.
struct LayerRow {
  const Layer* layer = nullptr;
  int depth = 0;
  bool folded = false;
  bool insideFolded = false;  // an ancestor is folded: the row is disabled
};
std::vector<LayerRow> layerRows(const LayerTree& tree, const FoldedSet& folded);

}  // namespace geno::clinical
