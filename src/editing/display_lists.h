#pragma once

// The lists the canvas shows, derived from the document on every change:
// names and household labels as the anonymity mode shows them, the household
// frames, the couple data harmonised and the kinship marks of every line, and
// an accessible label for every person and line; with the analysis panel
// open, the analysis dots of every person and the dimming of what an
// isolated item leaves out. Nothing here is stored.

#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/clinical/analysis.h"
#include "core/clinical/households.h"
#include "core/document/model.h"

namespace geno::editing {

struct DisplayOptions {
  std::string anonymityMode = "aucun";
  clinical::MeasuredSizes measured;
  // The nodes of folded branches: not shown, nor the lines that touch them.
  std::unordered_set<std::string> hidden;
  // The newest analysis while its panel is open, and the isolated item's key.
  const clinical::AnalysisResult* analysis = nullptr;
  std::optional<std::string> isolatedKey;
  friend bool operator==(const DisplayOptions&, const DisplayOptions&) = default;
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
  // The analysis dots of the persons who have any.
  std::unordered_map<std::string, std::vector<clinical::Mark>> marks;
  // The nodes, frames and lines an isolated item leaves out.
  std::unordered_set<std::string> dimmed;
};

DisplayLists displayLists(const doc::Document& document, const DisplayOptions& options);

// What a new turn of the lists changed: everything, or the records of a few
// persons (and the accessible names of the lines that name them) and the
// display copies of a few lines.
struct DisplayChange {
  bool whole = true;
  std::unordered_set<std::string> persons;
  std::unordered_set<std::string> lines;
  std::unordered_set<std::string> lineLabels;
  bool frames = false;  // the household frames or labels changed
};

// Keeps the lists of the last turn, so that typing in a person's record or
// a line's fields costs what it touches instead of the whole genogram: the
// person's node and accessible name, the names of the lines that mention it,
// the household frames; the line's display copy (its couple's two halves
// harmonised, its own kinship mark) and accessible name. Anything else
// (structure, positions, an undo, another anonymity mode or fold) makes the
// lists again.
class DisplayCache {
 public:
  // `changedPersons` and `changedLines`: the persons whose records and the
  // lines whose own data alone changed since the last turn; `whole` when
  // anything else may have.
  DisplayChange update(const doc::Document& document, const DisplayOptions& options, bool whole,
                       const std::unordered_set<std::string>& changedPersons,
                       const std::unordered_set<std::string>& changedLines = {});
  const DisplayLists& lists() const { return lists_; }

 private:
  // The display copies of these lines made again from the document; false
  // when that is not enough (a line gone or moved to other ends).
  bool patchLines(const doc::Document& document, const std::unordered_set<std::string>& changed,
                  DisplayChange& change);
  DisplayLists lists_;
  DisplayOptions options_;
  bool valid_ = false;
  std::unordered_map<std::string, std::size_t> nodeIndex_;
  std::unordered_map<std::string, std::size_t> edgeIndex_;
};

}  // namespace geno::editing
