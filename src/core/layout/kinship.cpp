/*
 * Names the blood relation between two persons by climbing both ancestries and comparing them,
 * then turns it into marks on edges. At the core is kinshipIn: climb fills an Ancestry for each
 * person, a direct line is looked for first, then the nearest shared ancestors choose a message
 * key. The public functions wrap these helpers around a FamilyGraph built from the node and edge
 * lists. The bulk writers share one graph and cache couple kinships by union while they go through
 * the edges.
 */
#include "core/layout/kinship.h"

#include <unordered_set>

#include "core/i18n/messages.h"
#include "core/layout/family_graph.h"

namespace geno::layout {
namespace {

// Climbs one generation per round: `current` holds the persons whose parents are read, `next` the
// parents seen for the first time. It stops when a round finds nobody new, and a maxDepth of 0
// gives an empty ancestry.
Ancestry climb(const FamilyGraph& graph, std::string_view person, int maxDepth) {
  Ancestry ancestry;
  std::unordered_set<std::string_view> reached{person};
  std::vector<std::string_view> current{person};
  for (int distance = 1; !current.empty() && distance <= maxDepth; ++distance) {
    std::vector<std::string_view> next;
    for (const std::string_view child : current) {
      for (const std::string_view parent : graph.parentsOf(child)) {
        // A parent met again is offered again, but Ancestry keeps the first distance, which is the
        // shortest because the climb is breadth first.
        ancestry.add(parent, distance);
        if (reached.insert(parent).second) next.push_back(parent);
      }
    }
    current = std::move(next);
  }
  return ancestry;
}

// d generations between a person and their ancestor.
const char* directLineKey(int d) {
  if (d == 1) return "lien.parente.parentEnfant";
  if (d == 2) return "lien.parente.grandParent";
  return "lien.parente.ascendant";
}

// The nearest common ancestors are l generations above the nearer person and
// u above the farther; c of them stand at exactly those distances (two for
// the parents of full siblings).
const char* collateralKey(int l, int u, int c) {
  // Only here does the count matter: two shared parents at (1, 1) make full siblings, one makes
  // half siblings.
  if (l == 1 && u == 1) return c >= 2 ? "lien.parente.fratrie" : "lien.parente.demiFratrie";
  if (l == 1 && u == 2) return "lien.parente.oncleNiece";
  if (l == 1) return "lien.parente.grandOncle";
  if (l == 2 && u == 2) return "lien.parente.cousins";
  if (l == 2 && u == 3) return "lien.parente.cousinsEcart";
  if (l == 3 && u == 3) return "lien.parente.cousinsIssus";
  return "lien.parente.eloignee";
}

Kinship related(const char* key) { return {true, i18n::translate(key)}; }

Kinship kinshipIn(const FamilyGraph& graph, std::string_view a, std::string_view b) {
  if (a.empty() || b.empty() || a == b) return {};
  const Ancestry ofA = climb(graph, a, kMaxAncestryDepth);
  const Ancestry ofB = climb(graph, b, kMaxAncestryDepth);
  // The direct line must be tested before common ancestors: for a child and a parent, the
  // grandparent stands at 2 and 1, which collateralKey would name as uncle and niece.
  if (const auto d = ofA.distanceTo(b)) return related(directLineKey(*d));
  if (const auto d = ofB.distanceTo(a)) return related(directLineKey(*d));

  // The nearest common ancestor: the first met, in a's order, with the
  // smallest total distance.
  std::optional<std::pair<int, int>> nearest;
  for (const Ancestor& ancestor : ofA.inOrder()) {
    const auto fromB = ofB.distanceTo(ancestor.id);
    if (fromB && (!nearest || ancestor.distance + *fromB < nearest->first + nearest->second)) {
      nearest = {ancestor.distance, *fromB};
    }
  }
  if (!nearest) return {};
  const auto [da, db] = *nearest;
  int count = 0;
  for (const Ancestor& ancestor : ofA.inOrder()) {
    // Only ancestors at this exact pair count, not those with the same total split differently. An
    // ancestor b lacks gives an empty optional, which equals no distance.
    if (ancestor.distance == da && ofB.distanceTo(ancestor.id) == db) ++count;
  }
  return related(collateralKey(std::min(da, db), std::max(da, db), count));
}

Kinship coupleKinshipIn(const FamilyGraph& graph, std::string_view unionId) {
  const auto partners = graph.partnersOf(unionId);
  if (partners.size() < 2) return {};
  return kinshipIn(graph, partners[0], partners[1]);
}

IncestMark incestMarkIn(const FamilyGraph& graph, const doc::Edge& edge) {
  if (doc::emotionalTypeOf(edge.data) != doc::quality::kViolenceSexuelle) return {};
  const doc::Node* source = graph.node(edge.source);
  const doc::Node* target = graph.node(edge.target);
  if (!source || !target || !doc::isPerson(*source) || !doc::isPerson(*target)) return {};
  Kinship kin = kinshipIn(graph, edge.source, edge.target);
  if (!kin.related) return {};
  return {true, std::move(kin.degree)};
}

// Writes a mark on a display copy, or takes it off.
void setMark(doc::Json& extra, const char* flag, const char* degreeField, bool marked,
             const std::optional<std::string>& degree) {
  // The writes and erasures below go by key, so anything but an object is replaced by an empty
  // one, dropping what it held.
  if (!extra.is_object()) extra = doc::Json::object();
  if (marked) {
    extra[flag] = true;
  } else {
    extra.erase(flag);
  }
  // A forced mark on an unrelated couple has no degree: the flag stays, and a degree left from
  // earlier is erased.
  if (marked && degree) {
    extra[degreeField] = *degree;
  } else {
    extra.erase(degreeField);
  }
}

}  // namespace

// The map decides whether an id is new and the vector keeps the order, so both hold the same ids.
// A repeated id leaves its first distance untouched.
void Ancestry::add(std::string_view id, int distance) {
  if (distance_.try_emplace(std::string(id), distance).second) inOrder_.push_back({std::string(id), distance});
}

std::optional<int> Ancestry::distanceTo(std::string_view id) const {
  const auto found = distance_.find(std::string(id));
  if (found == distance_.end()) return std::nullopt;
  return found->second;
}

std::vector<std::string> parentsOf(std::string_view personId, const std::vector<doc::Node>& nodes,
                                   const std::vector<doc::Edge>& edges) {
  const auto parents = FamilyGraph(nodes, edges).parentsOf(personId);
  return {parents.begin(), parents.end()};
}

Ancestry ancestorsOf(std::string_view personId, const std::vector<doc::Node>& nodes,
                     const std::vector<doc::Edge>& edges, int maxDepth) {
  return climb(FamilyGraph(nodes, edges), personId, maxDepth);
}

Kinship kinshipBetween(std::string_view a, std::string_view b, const std::vector<doc::Node>& nodes,
                       const std::vector<doc::Edge>& edges) {
  return kinshipIn(FamilyGraph(nodes, edges), a, b);
}

Kinship coupleKinship(std::string_view unionId, const std::vector<doc::Node>& nodes,
                      const std::vector<doc::Edge>& edges) {
  return coupleKinshipIn(FamilyGraph(nodes, edges), unionId);
}

IncestMark incestMark(const doc::Edge& edge, const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges) {
  return incestMarkIn(FamilyGraph(nodes, edges), edge);
}

// The result is a view into `value` when its text is a known setting, so the caller must keep that
// string alive and unchanged while using it.
std::string_view normaliseConsanguinity(const std::optional<std::string>& value) {
  return value && doc::isOneOf(*value, doc::kConsanguinitySettings) ? std::string_view(*value)
                                                                    : doc::consanguinity::kAuto;
}

ConsanguinityMark consanguinityMark(std::string_view setting, const Kinship& coupleKin) {
  // Tested before the kinship, so an unrelated couple is marked too, with an empty degree.
  if (setting == doc::consanguinity::kForce) return {true, coupleKin.degree};
  if (setting == doc::consanguinity::kOff) return {};
  if (!coupleKin.related) return {};
  return {true, coupleKin.degree};
}

namespace {

// Both couple edges of a union share one computation.
using CoupleKinships = std::unordered_map<std::string_view, Kinship>;

void writeMark(const FamilyGraph& graph, CoupleKinships& couples, doc::Edge& edge) {
  if (!doc::isCoupleEdge(edge)) {
    const IncestMark mark = incestMarkIn(graph, edge);
    setMark(edge.data.extra, "incest", "incestDegree", mark.incest, mark.degree);
    return;
  }
  auto cached = couples.find(edge.target);
  // The key is a view of this edge's target, so that string must stay in place while the cache is
  // used. Kinship is stored before any setting is applied, so edges with different settings can
  // share it.
  if (cached == couples.end()) cached = couples.emplace(edge.target, coupleKinshipIn(graph, edge.target)).first;
  const ConsanguinityMark mark = consanguinityMark(normaliseConsanguinity(edge.data.consanguinity), cached->second);
  setMark(edge.data.extra, "consanguineous", "consanguinityDegree", mark.marked, mark.degree);
}

}  // namespace

std::vector<doc::Edge> withKinshipMarks(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges) {
  const FamilyGraph graph(nodes, edges);
  CoupleKinships couples;
  // The graph is built from the caller's list while marks go to these copies. `out` must keep its
  // size during the loop, since the cache keys point into its strings.
  std::vector<doc::Edge> out(edges.begin(), edges.end());
  for (doc::Edge& edge : out) writeMark(graph, couples, edge);
  return out;
}

void writeKinshipMarks(const std::vector<doc::Node>& nodes, std::vector<doc::Edge>& edges,
                       const std::vector<std::size_t>& indexes) {
  // The marks live in each edge's data, which the graph does not read.
  const FamilyGraph graph(nodes, edges);
  CoupleKinships couples;
  for (std::size_t i : indexes) {
    // An index past the end is skipped, and a repeated one writes the same mark again.
    if (i < edges.size()) writeMark(graph, couples, edges[i]);
  }
}

std::vector<doc::Edge> withDisplayMarks(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges) {
  return withKinshipMarks(nodes, doc::reconcileCoupleData(edges).edges);
}

bool hasMark(const doc::Edge& edge, const char* mark) {
  const auto it = edge.data.extra.find(mark);
  // A missing mark, or one stored as a number or text, reads as not set.
  return it != edge.data.extra.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace geno::layout
