#pragma once

// Blood kinship read from the filiation lines, and the two marks that follow
// from it without any input: a couple of blood relatives is a consanguineous
// union (unless the practitioner forced or suppressed the mark), and a sexual
// abuse link between blood relatives is incest. Nothing here is stored: the
// marks are recomputed on the display copies each time the genogram is drawn.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/document/graph.h"

namespace geno::layout {

// How far up ancestries are climbed.
inline constexpr int kMaxAncestryDepth = 12;

struct Kinship {
  bool related = false;
  std::optional<std::string> degree;  // in the current language
  friend bool operator==(const Kinship&, const Kinship&) = default;
};

// One ancestor and its distance in generations (1 = a parent).
struct Ancestor {
  std::string id;
  int distance = 0;
  friend bool operator==(const Ancestor&, const Ancestor&) = default;
};

// A person's ancestors in order of discovery (parents, then grandparents …),
// each once, at the distance it was first met.
class Ancestry {
 public:
  void add(std::string_view id, int distance);
  std::optional<int> distanceTo(std::string_view id) const;
  const std::vector<Ancestor>& inOrder() const { return inOrder_; }

 private:
  std::vector<Ancestor> inOrder_;
  std::unordered_map<std::string, int> distance_;
};

// The parents through the person's filiation line: both partners of the
// source union, or the single parent.
std::vector<std::string> parentsOf(std::string_view personId, const std::vector<doc::Node>& nodes,
                                   const std::vector<doc::Edge>& edges);

// Breadth first, at most `maxDepth` generations up; a filiation cycle cannot
// loop, since nobody enters a generation twice.
Ancestry ancestorsOf(std::string_view personId, const std::vector<doc::Node>& nodes,
                     const std::vector<doc::Edge>& edges, int maxDepth = kMaxAncestryDepth);

// The degree of kinship, named from the nearest common ancestors.
Kinship kinshipBetween(std::string_view a, std::string_view b, const std::vector<doc::Node>& nodes,
                       const std::vector<doc::Edge>& edges);

// The kinship of a union's first two partners; not related with fewer.
Kinship coupleKinship(std::string_view unionId, const std::vector<doc::Node>& nodes,
                      const std::vector<doc::Edge>& edges);

struct IncestMark {
  bool incest = false;
  std::optional<std::string> degree;
  friend bool operator==(const IncestMark&, const IncestMark&) = default;
};

// Marked when a sexual-abuse link joins two persons who are blood relatives.
IncestMark incestMark(const doc::Edge& edge, const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges);

// A couple's consanguinity setting as the rules read it: "force" and "off" as
// stored, "auto" for anything else (missing, older or unknown values).
std::string_view normaliseConsanguinity(const std::optional<std::string>& value);

struct ConsanguinityMark {
  bool marked = false;
  std::optional<std::string> degree;
  friend bool operator==(const ConsanguinityMark&, const ConsanguinityMark&) = default;
};

// "force": marked (with the degree when related); "off": never; "auto":
// exactly when the couple is related.
ConsanguinityMark consanguinityMark(std::string_view setting, const Kinship& coupleKin);

// The display copies of the edges with the marks written into their data
// (`incest`, `incestDegree`, `consanguineous`, `consanguinityDegree`), or
// removed where there is no mark. Each couple edge follows its own setting,
// so reconcile the two couple edges of each union first. Kinship is read on
// the whole document given, whatever the view folds away.
std::vector<doc::Edge> withKinshipMarks(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges);

// The same marks written onto the display copies at `indexes` of `edges`
// alone, kinship read on the whole lists: what a change of those lines'
// own data (a quality, a consanguinity setting) leaves to redo.
void writeKinshipMarks(const std::vector<doc::Node>& nodes, std::vector<doc::Edge>& edges,
                       const std::vector<std::size_t>& indexes);

// The edges as every drawing of the genogram shows them: the two couple
// edges of each union reconciled, then the kinship marks written.
std::vector<doc::Edge> withDisplayMarks(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges);

// Whether a mark written above (`incest`, `consanguineous`) is set.
bool hasMark(const doc::Edge& edge, const char* mark);

}  // namespace geno::layout
