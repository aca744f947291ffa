#pragma once

// The lists the canvas shows, derived from the document on every change:
// names and household labels as the anonymity mode shows them, the household
// frames, the couple data harmonised and the kinship marks of every line, and
// an accessible label for every person and line. Nothing here is stored.

#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/clinical/households.h"
#include "core/document/model.h"

namespace geno::app::editor {

struct DisplayOptions {
  std::string anonymityMode = "aucun";
  clinical::MeasuredSizes measured;
  // The nodes of folded branches: not shown, nor the lines that touch them.
  std::unordered_set<std::string> hidden;
};

struct DisplayLists {
  std::vector<doc::Node> nodes;
  std::vector<doc::Edge> edges;
  std::vector<clinical::HouseholdFrame> frames;
  // Household label as shown → as stored.
  std::map<std::string, std::string> householdLabels;
  std::unordered_map<std::string, std::string> labels;
  // The left half of a couple drawn in two halves takes no keyboard focus.
  std::unordered_set<std::string> unfocusableEdges;
};

DisplayLists displayLists(const doc::Document& document, const DisplayOptions& options);

}  // namespace geno::app::editor
