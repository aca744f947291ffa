#include "core/layout/invariants.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

#include "core/document/graph.h"
#include "core/layout/generations.h"
#include "core/layout/kinship.h"
#include "core/layout/structure.h"
#include "core/notation/decoration.h"
#include "core/notation/line_routes.h"

namespace geno::layout {

namespace {

constexpr double kHalfPerson = 30;
constexpr double kHalfUnion = 12;
// A line grazing a symbol's outline is not read as passing through it.
constexpr double kBoxInset = 2;
constexpr double kCentred = 1;

bool sameRow(double a, double b) { return std::abs(a - b) <= 1; }

// Whether the segment a → b enters the open box [x0, x1] × [y0, y1]
// (Liang–Barsky clipping).
bool segmentEntersBox(notation::Point a, notation::Point b, double x0, double y0, double x1, double y1) {
  double t0 = 0;
  double t1 = 1;
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const auto clip = [&](double p, double q) {
    if (p == 0) return q > 0;
    const double r = q / p;
    if (p < 0) {
      if (r > t1) return false;
      t0 = std::max(t0, r);
    } else {
      if (r < t0) return false;
      t1 = std::min(t1, r);
    }
    return true;
  };
  return clip(-dx, a.x - x0) && clip(dx, x1 - a.x) && clip(-dy, a.y - y0) && clip(dy, y1 - a.y) && t0 < t1;
}

class Checker {
 public:
  Checker(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges, const InvariantOptions& options)
      : nodes_(nodes), edges_(edges), named_(options.named), rowLinks_(options.rowLinks) {
    const int patient = findPatient(nodes);
    const Generations generations = computeGenerations(
        nodes, edges, patient >= 0 ? std::optional<std::string_view>(nodes[patient].id) : std::nullopt);
    s_ = computeStructure(nodes, edges, generations, patient);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      if (!s_.isUnion[i]) rows_[nodes[i].position.y].push_back(static_cast<int>(i));
    }
    for (auto& [y, row] : rows_) {
      std::sort(row.begin(), row.end(), [&](int a, int b) { return x(a) < x(b); });
    }
  }

  InvariantFaults run() {
    symbolsOnLines();
    personsBetweenPartners();
    sibshipsOffCentre();
    return std::move(faults_);
  }

 private:
  double x(int node) const { return nodes_[node].position.x; }
  double y(int node) const { return nodes_[node].position.y; }
  double centre(int node) const { return x(node) + (s_.isUnion[node] ? kHalfUnion : kHalfPerson); }
  const std::string& id(int node) const { return nodes_[node].id; }

  // The partners of every other union of the person: a remarried person
  // stands between its partners, and their lines pass by one another.
  bool ownOtherPartner(int person, int other) const {
    if (person < 0 || s_.isUnion[person]) return false;
    for (int u : s_.unionsByPerson[person]) {
      if (s_.isPartner(other, u)) return true;
    }
    return false;
  }

  // Whether `person` may stand on the line joining `from` and `to`: its
  // own ends, and on a couple line the partners of the union and their
  // other partners (a person married several times stands between them,
  // its later couples' lines raised over the earlier ones).
  bool excused(int person, int from, int to) const {
    if (person == from || person == to) return true;
    for (int end : {from, to}) {
      if (end < 0 || !s_.isUnion[end]) continue;
      for (int partner : s_.parentsByUnion[end]) {
        if (partner == person || ownOtherPartner(partner, person)) return true;
      }
    }
    return false;
  }

  void symbolsOnLines() {
    const std::vector<doc::Edge> shown = withDisplayMarks(nodes_, edges_);
    const notation::LineScene scene = notation::makeLineScene(nodes_, shown);
    const notation::EdgeDisplays displays = notation::strokeDisplays(scene);
    // Each line's persons gathered, then counted once each.
    std::vector<int> persons;
    const auto count = [&](std::size_t e) {
      std::sort(persons.begin(), persons.end());
      persons.erase(std::unique(persons.begin(), persons.end()), persons.end());
      for (int person : persons) {
        ++faults_.symbolsOnForeignLines;
        if (named_) note(id(person) + " on the line " + std::string(scene.edges[e].id));
      }
      persons.clear();
    };
    for (std::size_t e = 0; e < scene.edges.size(); ++e) {
      const notation::SceneEdge& edge = scene.edges[e];
      if (!edge.hasEnds()) continue;
      // A link between two rows is read as running from one person to the
      // other whatever it passes over; one along a row is not.
      if (edge.kind == notation::LineKind::kEmotional && !sameRow(y(edge.source), y(edge.target))) continue;
      if (!rowLinks_ && (edge.kind == notation::LineKind::kEmotional || edge.kind == notation::LineKind::kSibling)) {
        continue;
      }
      for (const auto style : {notation::FiliationStyle::kCanvas, notation::FiliationStyle::kStandalone}) {
        for (const notation::Polyline& stroke : notation::lineStrokes(scene, e, displays[e], style)) {
          for (std::size_t k = 1; k < stroke.size(); ++k) checkSegment(stroke[k - 1], stroke[k], edge, persons);
        }
      }
      // Under a twin bracket stands the twin birth alone: anyone else
      // between the twins reads as born with them.
      if (edge.kind == notation::LineKind::kTwin && sameRow(y(edge.source), y(edge.target))) {
        const double lo = std::min(centre(edge.source), centre(edge.target));
        const double hi = std::max(centre(edge.source), centre(edge.target));
        const int set = s_.twinSet[edge.source];
        for (int p : rows_.at(y(edge.source))) {
          if (centre(p) <= lo || centre(p) >= hi || p == edge.source || p == edge.target) continue;
          if (set < 0 || s_.twinSet[p] != set) persons.push_back(p);
        }
      }
      count(e);
    }
  }

  void checkSegment(notation::Point a, notation::Point b, const notation::SceneEdge& edge,
                    std::vector<int>& found) const {
    const double top = std::min(a.y, b.y) - 2 * kHalfPerson;
    const double bottom = std::max(a.y, b.y);
    for (auto row = rows_.lower_bound(top); row != rows_.end() && row->first <= bottom; ++row) {
      const std::vector<int>& persons = row->second;
      const double left = std::min(a.x, b.x) - 2 * kHalfPerson;
      auto it = std::lower_bound(persons.begin(), persons.end(), left, [&](int p, double v) { return x(p) < v; });
      for (; it != persons.end() && x(*it) <= std::max(a.x, b.x); ++it) {
        const int p = *it;
        if (excused(p, edge.source, edge.target)) continue;
        if (segmentEntersBox(a, b, x(p) + kBoxInset, y(p) + kBoxInset, x(p) + 2 * kHalfPerson - kBoxInset,
                             y(p) + 2 * kHalfPerson - kBoxInset)) {
          found.push_back(p);
        }
      }
    }
  }

  void personsBetweenPartners() {
    for (std::size_t u = 0; u < nodes_.size(); ++u) {
      if (!s_.isUnion[u]) continue;
      const std::vector<int>& partners = s_.parentsByUnion[u];
      for (std::size_t i = 0; i < partners.size(); ++i) {
        for (std::size_t j = i + 1; j < partners.size(); ++j) {
          const int a = partners[i];
          const int b = partners[j];
          if (!sameRow(y(a), y(b))) continue;
          const double lo = std::min(centre(a), centre(b));
          const double hi = std::max(centre(a), centre(b));
          const auto row = rows_.find(y(a));
          for (int p : row->second) {
            if (p == a || p == b || centre(p) <= lo || centre(p) >= hi) continue;
            if (ownOtherPartner(a, p) || ownOtherPartner(b, p)) continue;
            ++faults_.personsBetweenPartners;
            if (named_) note(id(p) + " between " + id(a) + " and " + id(b));
          }
        }
      }
    }
  }

  // The persons that move with a sibship: from its first to its last child
  // in the row, and the partners joined to either end.
  std::pair<std::size_t, std::size_t> movingSpan(const std::vector<int>& row, std::size_t first,
                                                 std::size_t last) const {
    const auto joined = [&](int a, int b) { return ownOtherPartner(a, b); };
    while (first > 0 && joined(row[first], row[first - 1])) --first;
    while (last + 1 < row.size() && joined(row[last], row[last + 1])) ++last;
    return {first, last};
  }

  // The first and last places of a row that hold one of the persons (first
  // past last when none does).
  static std::pair<std::size_t, std::size_t> placesOf(const std::vector<int>& row, const std::vector<int>& persons) {
    std::size_t first = row.size();
    std::size_t last = 0;
    for (std::size_t k = 0; k < row.size(); ++k) {
      if (std::find(persons.begin(), persons.end(), row[k]) == persons.end()) continue;
      first = std::min(first, k);
      last = std::max(last, k);
    }
    return {first, last};
  }

  // Whether the persons from `first` to `last` of a row, with the partners
  // joined to either end, can move by d without coming closer to their
  // neighbours than the spacing allows. Nobody moves a pinned person or the
  // patient. `over`: the persons move as the parents of that source, and
  // none may stand under parents of their own nor have other children,
  // whose sibships would move off their own union points.
  bool canShift(const std::vector<int>& row, std::size_t first, std::size_t last, double d, int over = -1) const {
    const auto [from, to] = movingSpan(row, first, last);
    for (std::size_t k = from; k <= to; ++k) {
      const int p = row[k];
      if (s_.pinned[p] || p == s_.patient) return false;
      if (over < 0) continue;
      if (s_.parentUnionOfPerson[p] >= 0) return false;
      if (p != over && !s_.childrenByUnion[p].empty()) return false;
      for (int u : s_.unionsByPerson[p]) {
        if (u != over && !s_.childrenByUnion[u].empty()) return false;
      }
    }
    return d < 0 ? from == 0 || x(row[from]) + d - x(row[from - 1]) >= s_.spacing(row[from - 1], row[from])
                 : to + 1 == row.size() || x(row[to + 1]) - (x(row[to]) + d) >= s_.spacing(row[to], row[to + 1]);
  }

  void sibshipsOffCentre() {
    for (std::size_t source = 0; source < nodes_.size(); ++source) {
      const std::vector<int>& children = s_.childrenByUnion[source];
      if (children.empty()) continue;
      std::map<double, std::vector<int>> byRow;
      for (int child : children) byRow[y(child)].push_back(child);
      for (const auto& [rowY, group] : byRow) {
        const std::vector<int>& row = rows_.at(rowY);
        const auto [first, last] = placesOf(row, group);
        const double middle = (centre(row[first]) + centre(row[last])) / 2;
        const double d = centre(static_cast<int>(source)) - middle;
        if (std::abs(d) <= kCentred) continue;
        // The children may come under the union point, or else the parents
        // over the children: the patient stands at 0 and a pinned person
        // where it was put, and parents with parents of their own stay
        // under them.
        bool room = canShift(row, first, last, d);
        if (!room) {
          std::vector<int> parents = s_.isUnion[source] ? s_.parentsByUnion[source] : std::vector<int>{static_cast<int>(source)};
          if (!parents.empty()) {
            const std::vector<int>& parentRow = rows_.at(y(parents.front()));
            const auto [pf, pl] = placesOf(parentRow, parents);
            room = pf <= pl && canShift(parentRow, pf, pl, -d, static_cast<int>(source));
          }
        }
        if (!room) continue;
        ++faults_.sibshipsOffCentre;
        if (named_) {
          note("the children of " + id(static_cast<int>(source)) + " off its middle by " +
               std::to_string(static_cast<int>(std::lround(d))));
        }
      }
    }
  }

  void note(std::string detail) {
    if (named_) faults_.details.push_back(std::move(detail));
  }

  const std::vector<doc::Node>& nodes_;
  const std::vector<doc::Edge>& edges_;
  bool named_;
  bool rowLinks_;
  Structure s_;
  std::map<double, std::vector<int>> rows_;  // persons by y, then x
  InvariantFaults faults_;
};

}  // namespace

InvariantFaults checkInvariants(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges,
                                const InvariantOptions& options) {
  return Checker(nodes, edges, options).run();
}

}  // namespace geno::layout
