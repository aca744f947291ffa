#include "core/layout/placement.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>
#include <utility>

#include "core/document/graph.h"
#include "core/layout/union_rows.h"

namespace geno::layout {

namespace {

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kHalfPerson = 30;
constexpr double kHalfUnion = 12;
constexpr double kUnderUnion = kHalfUnion - kHalfPerson;  // a person's x centred under a union's x
constexpr double kBesideUnion = kHalfPerson - kHalfUnion;  // a union's x centred on a person's x
constexpr double kSingleChildSnap = 24;
constexpr double kPinnedClearance = 20;
constexpr double kPinnedRowTolerance = 60;
constexpr int kPinnedPasses = 3;
constexpr int kCompactionPasses = 2;
constexpr double kStrayStep = 130;

bool has(double x) { return !std::isnan(x); }

class Placer {
 public:
  Placer(const std::vector<doc::Node>& nodes, const Structure& s, const RowOrder& order, bool gatherStrays)
      : nodes_(nodes), s_(s), order_(order), gatherStrays_(gatherStrays), x_(nodes.size(), kNone) {}

  std::vector<doc::Position> run() {
    placeRows();
    const int p = s_.patient;
    // The family gathers around the patient: at 0, or at the patient's own
    // place when pinned, so that a pinned patient's partner, children and
    // parents stand beside it rather than around 0.
    const double origin = p >= 0 && s_.pinned[p] ? ownX(p) : 0;
    if (p >= 0 && has(x_[p])) shiftAll(origin - x_[p]);
    for (std::size_t i = 0; i < x_.size(); ++i) {
      if (s_.mirror[i] && has(x_[i])) x_[i] = origin + (origin - x_[i]);
    }
    compact();
    if (gatherStrays_) {
      const std::vector<double> before = x_;
      straySiblings();
      straysMoved_ = !std::equal(before.begin(), before.end(), x_.begin(), [](double a, double b) {
        return a == b || (std::isnan(a) && std::isnan(b));
      });
    }
    pinned();
    spaceSortedRows();
    patientBackToZero();
    centreUnions();
    snapSingleChildren();
    parentsOverThePatient();
    avoidPinned();
    return result();
  }

 private:
  double spacing(int a, int b) const { return s_.spacing(a, b); }

  // An unpinned patient away from 0 is brought back, every unpinned node
  // with it, so that the family stands round it as before.
  void patientBackToZero() {
    const int p = s_.patient;
    if (p < 0 || s_.pinned[p] || !has(x_[p]) || x_[p] == 0) return;
    const double shift = -x_[p];
    for (std::size_t i = 0; i < x_.size(); ++i) {
      if (!s_.pinned[i] && has(x_[i])) x_[i] += shift;
    }
  }

  bool anyonePinned() const {
    return std::any_of(s_.pinned.begin(), s_.pinned.end(), [](char pinned) { return pinned != 0; });
  }

  bool isPartner(int person, int u) const { return s_.isPartner(person, u); }

  double ownX(std::size_t i) const { return std::isfinite(nodes_[i].position.x) ? nodes_[i].position.x : 0; }

  void shiftAll(double d) {
    for (double& x : x_) {
      if (has(x)) x += d;
    }
  }

  // --- rows, in ascending generation --------------------------------------

  void placeRows() {
    for (const auto& [g, row] : order_) {
      const std::size_t n = row.size();
      std::vector<double> forced(n, kNone);
      std::vector<char> grouped(n, 0);
      // Sibling groups: the children of one placed source standing together.
      std::map<int, std::vector<std::size_t>> bySource;
      for (std::size_t i = 0; i < n; ++i) {
        const int node = row[i];
        if (s_.isUnion[node] || !s_.childOfUnion[node]) continue;
        const int u = s_.parentUnionOfPerson[node];
        if (u >= 0 && has(x_[u])) bySource[u].push_back(i);
      }
      for (const auto& [u, slots] : bySource) {
        if (slots.back() - slots.front() + 1 != slots.size()) continue;
        std::size_t present = 0;
        for (int child : s_.childrenByUnion[u]) present += s_.generation[child] == g ? 1 : 0;
        if (present != slots.size()) continue;
        double sum = 0;
        for (std::size_t k = 1; k < slots.size(); ++k) sum += spacing(row[slots[k - 1]], row[slots[k]]);
        forced[slots.front()] = x_[u] + kUnderUnion - sum / 2;
        for (std::size_t slot : slots) grouped[slot] = 1;
      }
      for (std::size_t i = 0; i < n; ++i) {
        const int node = row[i];
        double candidate = i > 0 ? x_[row[i - 1]] + spacing(row[i - 1], node) : kNone;
        double bound = forced[i];
        if (!grouped[i] && !s_.isUnion[node] && s_.childOfUnion[node]) {
          const int u = s_.parentUnionOfPerson[node];
          if (u >= 0) bound = x_[u];
        }
        if (has(candidate) && has(bound)) {
          x_[node] = std::max(candidate, bound);
        } else if (has(candidate)) {
          x_[node] = candidate;
        } else if (has(bound)) {
          x_[node] = bound;
        } else {
          x_[node] = 0;
        }
      }
      for (int node : row) {
        if (!s_.isUnion[node]) continue;
        const auto& partners = s_.parentsByUnion[node];
        if (partners.empty()) continue;
        double sum = 0;
        bool all = true;
        for (int partner : partners) {
          all = all && has(x_[partner]);
          sum += x_[partner];
        }
        if (all) x_[node] = sum / static_cast<double>(partners.size()) + kBesideUnion;
      }
      for (std::size_t i = 1; i < n; ++i) {
        x_[row[i]] = std::max(x_[row[i]], x_[row[i - 1]] + spacing(row[i - 1], row[i]));
      }
    }
  }

  // --- compaction toward the patient --------------------------------------

  void compact() {
    const int p = s_.patient;
    if (p < 0 || !has(x_[p])) return;
    const double c = x_[p];
    const int patientRoot = s_.rootOf[p];
    // Rows in their left-to-right order at the start.
    std::vector<std::vector<int>> rows;
    std::vector<std::pair<int, int>> place(x_.size(), {-1, -1});  // node → (row, index)
    for (const auto& [g, row] : order_) {
      std::vector<int> sorted;
      for (int node : row) {
        if (has(x_[node])) sorted.push_back(node);
      }
      std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) { return x_[a] < x_[b]; });
      for (std::size_t i = 0; i < sorted.size(); ++i) place[sorted[i]] = {static_cast<int>(rows.size()), static_cast<int>(i)};
      rows.push_back(std::move(sorted));
    }
    std::map<int, std::vector<int>> groups;
    std::vector<char> pinnedRoot(x_.size(), 0);
    for (std::size_t i = 0; i < x_.size(); ++i) {
      if (s_.pinned[i] && s_.rootOf[i] >= 0) pinnedRoot[s_.rootOf[i]] = 1;
    }
    for (std::size_t i = 0; i < x_.size(); ++i) {
      const int root = s_.rootOf[i];
      if (!has(x_[i]) || root < 0 || root == patientRoot || pinnedRoot[root]) continue;
      groups[root].push_back(static_cast<int>(i));
    }
    std::vector<int> group(x_.size(), -1);
    for (const auto& [root, members] : groups) {
      for (int m : members) group[m] = root;
    }
    for (int pass = 0; pass < kCompactionPasses; ++pass) {
      std::vector<std::pair<double, int>> byDistance;
      for (const auto& [root, members] : groups) {
        double d = std::numeric_limits<double>::infinity();
        for (int m : members) d = std::min(d, std::abs(x_[m] - c));
        byDistance.emplace_back(d, root);
      }
      std::stable_sort(byDistance.begin(), byDistance.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      for (const auto& [distance, root] : byDistance) {
        const std::vector<int>& members = groups[root];
        int nearest = members.front();
        for (int m : members) {
          if (std::abs(x_[m] - c) < std::abs(x_[nearest] - c)) nearest = m;
        }
        const double dir = c > x_[nearest] ? 1 : (c < x_[nearest] ? -1 : 0);
        if (dir == 0) continue;
        double gap = std::numeric_limits<double>::infinity();
        for (int l : members) {
          const auto [r, i] = place[l];
          if (r < 0) continue;
          for (int j : {i - 1, i + 1}) {
            if (j < 0 || j >= static_cast<int>(rows[r].size())) continue;
            const int o = rows[r][j];
            if (group[o] == root) continue;
            if ((x_[o] - x_[l]) * dir <= 0) continue;
            const double need = s_.related(l, o) ? kPersonSpacing : kUnrelatedSpacing;
            gap = std::min(gap, std::abs(x_[o] - x_[l]) - need);
          }
        }
        if (std::isfinite(gap) && gap > 0) {
          for (int m : members) x_[m] += dir * gap;
        }
      }
    }
  }

  // --- stray siblings -----------------------------------------------------

  // A row's obstacles to a sibship: the persons of the row who have a
  // parent union, and the points under the unions with children in the row,
  // each with that union (a sibship's own are not in its way). Sorted by x,
  // and by union then x, so that counting those in a span is two searches.
  struct Obstacles {
    std::vector<double> xs;
    std::vector<std::pair<int, double>> bySource;

    long long between(double lo, double hi, int own) const {
      if (!(lo < hi)) return 0;
      const auto all = std::lower_bound(xs.begin(), xs.end(), hi) - std::upper_bound(xs.begin(), xs.end(), lo);
      const auto mine = std::lower_bound(bySource.begin(), bySource.end(), std::make_pair(own, hi)) -
                        std::upper_bound(bySource.begin(), bySource.end(), std::make_pair(own, lo));
      return all - mine;
    }

    void move(int source, double from, double to) {
      const auto oldX = std::lower_bound(xs.begin(), xs.end(), from);
      if (oldX == xs.end() || *oldX != from) return;
      xs.erase(oldX);
      xs.insert(std::upper_bound(xs.begin(), xs.end(), to), to);
      const auto old = std::lower_bound(bySource.begin(), bySource.end(), std::make_pair(source, from));
      if (old == bySource.end() || *old != std::make_pair(source, from)) return;
      bySource.erase(old);
      const std::pair<int, double> entry{source, to};
      bySource.insert(std::upper_bound(bySource.begin(), bySource.end(), entry), entry);
    }
  };

  void straySiblings() {
    // Each row's placed nodes by x and its obstacles, built when a sibship of
    // the row first needs them and kept up to date as siblings move: rows are
    // long, and most sibships move few nodes or none.
    std::unordered_map<int, std::vector<int>> sortedRows;
    std::unordered_map<int, Obstacles> obstacleRows;
    std::vector<int> placeInRow(x_.size(), -1);  // index in its row's sorted nodes
    std::vector<int> indexInOrder(x_.size(), -1);
    const auto byX = [&](int a, int c) { return x_[a] < x_[c] || (x_[a] == x_[c] && indexInOrder[a] < indexInOrder[c]); };
    const auto obstaclesOf = [&](int g, const std::vector<int>& row) -> const Obstacles& {
      auto [it, toFind] = obstacleRows.try_emplace(g);
      if (toFind) {
        Obstacles& o = it->second;
        for (int node : row) {
          if (s_.isUnion[node]) continue;
          const int source = s_.parentUnionOfPerson[node];
          if (source >= 0 && has(x_[node])) o.bySource.emplace_back(source, x_[node]);
        }
        for (int other : sourcesOfGeneration(g)) {
          if (has(x_[other])) o.bySource.emplace_back(other, x_[other] + kUnderUnion);
        }
        std::sort(o.bySource.begin(), o.bySource.end());
        for (const auto& entry : o.bySource) o.xs.push_back(entry.second);
        std::sort(o.xs.begin(), o.xs.end());
      }
      return it->second;
    };
    // Moves a sibling of row g, keeping what was built for the row in step.
    const auto moveTo = [&](int g, int node, double x) {
      const double from = x_[node];
      if (from == x) return;
      x_[node] = x;
      if (const auto o = obstacleRows.find(g); o != obstacleRows.end()) {
        const int source = s_.parentUnionOfPerson[node];
        if (source >= 0) o->second.move(source, from, x);
      }
      const auto sorted = sortedRows.find(g);
      if (sorted == sortedRows.end()) return;
      std::vector<int>& nodes = sorted->second;
      const auto at = static_cast<std::size_t>(placeInRow[node]);
      nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(at));
      const auto to = static_cast<std::size_t>(std::lower_bound(nodes.begin(), nodes.end(), node, byX) - nodes.begin());
      nodes.insert(nodes.begin() + static_cast<std::ptrdiff_t>(to), node);
      for (std::size_t i = std::min(at, to); i <= std::max(at, to); ++i) placeInRow[nodes[i]] = static_cast<int>(i);
    };
    std::vector<char> isChild(x_.size(), 0);
    std::vector<char> isStray(x_.size(), 0);
    for (std::size_t u = 0; u < x_.size(); ++u) {
      const std::vector<int>& children = s_.childrenByUnion[u];
      if (children.empty() || !has(x_[u])) continue;
      const int g = s_.generation[children.front()];
      const auto rowIt = order_.find(g);
      if (rowIt == order_.end()) continue;
      const std::vector<int>& row = rowIt->second;
      const double b = x_[u] + kUnderUnion;
      // How many obstacles (not the sibship's own) stand strictly between lo and hi.
      const auto obstaclesBetween = [&](double lo, double hi) {
        return obstaclesOf(g, row).between(lo, hi, static_cast<int>(u));
      };
      const auto married = [&](int child) { return !s_.unionsByPerson[child].empty(); };
      if (std::none_of(children.begin(), children.end(), married)) {
        std::vector<int> inRow;
        for (int child : children) {
          if (s_.generation[child] == g && has(x_[child])) inRow.push_back(child);
        }
        if (inRow.empty()) continue;
        double lo = b;
        double hi = b;
        for (int child : inRow) {
          lo = std::min(lo, x_[child]);
          hi = std::max(hi, x_[child]);
        }
        if (obstaclesBetween(lo, hi) == 0) continue;
        std::vector<int> sorted = inRow;
        std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int c) { return x_[a] < x_[c]; });
        const double n = static_cast<double>(sorted.size());
        const double first = b - (n - 1) * (kStrayStep / 2);
        const double last = first + (n - 1) * kStrayStep;
        for (int child : sorted) isChild[child] = 1;
        bool blocked = false;
        for (int node : row) {
          if (isChild[node] || !has(x_[node])) continue;
          const double at = s_.isUnion[node] ? x_[node] + kUnderUnion : x_[node];
          if (first - kStrayStep < at && at < last + kStrayStep) {
            blocked = true;
            break;
          }
        }
        for (int child : sorted) isChild[child] = 0;
        // Nor between another couple's partners, however far apart they stand.
        if (blocked || coupleWithin(g, first, last)) continue;
        for (std::size_t k = 0; k < sorted.size(); ++k) moveTo(g, sorted[k], first + static_cast<double>(k) * kStrayStep);
        continue;
      }
      if (children.size() < 2 || std::all_of(children.begin(), children.end(), married)) continue;
      auto [sortedIt, toSort] = sortedRows.try_emplace(g);
      std::vector<int>& sortedRow = sortedIt->second;
      if (toSort) {
        for (std::size_t i = 0; i < row.size(); ++i) {
          indexInOrder[row[i]] = static_cast<int>(i);
          if (has(x_[row[i]])) sortedRow.push_back(row[i]);
        }
        std::sort(sortedRow.begin(), sortedRow.end(), byX);
        for (std::size_t i = 0; i < sortedRow.size(); ++i) placeInRow[sortedRow[i]] = static_cast<int>(i);
      }
      // The children standing in the row, by their place in it.
      std::vector<int> places;
      for (int child : children) {
        const int i = placeInRow[child];
        if (i >= 0 && static_cast<std::size_t>(i) < sortedRow.size() && sortedRow[i] == child) places.push_back(i);
        isChild[child] = 1;
      }
      std::sort(places.begin(), places.end());
      bool anyStray = false;
      for (int i : places) {
        const int node = sortedRow[i];
        if (married(node)) continue;
        bool joined = false;
        for (int dir : {-1, 1}) {
          for (int j = i + dir; j >= 0 && j < static_cast<int>(sortedRow.size()); j += dir) {
            const int other = sortedRow[j];
            if (!isChild[other]) break;
            if (married(other)) {
              joined = true;
              break;
            }
          }
        }
        if (!joined) isStray[node] = anyStray = true;
      }
      int anchor = -1;
      if (anyStray) {
        for (int i : places) {
          const int node = sortedRow[i];
          if (married(node) && (anchor < 0 || std::abs(x_[node] - b) < std::abs(x_[sortedRow[anchor]] - b))) anchor = i;
        }
      }
      if (anchor >= 0) {
        const auto inBlock = [&](int node) {
          if (isStray[node]) return false;
          if (isChild[node]) return true;
          for (int child : children) {
            if (!married(child)) continue;
            for (int v : s_.unionsByPerson[child]) {
              if (v == node) return true;
              const auto& partners = s_.parentsByUnion[v];
              if (std::find(partners.begin(), partners.end(), node) != partners.end()) return true;
            }
          }
          return false;
        };
        int left = anchor;
        int right = anchor;
        while (left > 0 && inBlock(sortedRow[left - 1])) --left;
        while (right + 1 < static_cast<int>(sortedRow.size()) && inBlock(sortedRow[right + 1])) ++right;
        const double leftX = x_[sortedRow[left]];
        const double rightX = x_[sortedRow[right]];
        const auto between = [&](double a, double c) { return obstaclesBetween(std::min(a, c), std::max(a, c)); };
        const auto leftCount = between(leftX - kStrayStep, b);
        const auto rightCount = between(rightX + kStrayStep, b);
        bool goLeft = leftCount < rightCount ||
                      (leftCount == rightCount && std::abs(leftX - kStrayStep - b) <= std::abs(rightX + kStrayStep - b));
        std::vector<int> ordered;
        for (int child : children) {
          if (isStray[child]) ordered.push_back(child);
        }
        const double count = static_cast<double>(ordered.size());
        // The strays go beside the block, but never between another couple's
        // partners: there they would stand on that couple's line, under its
        // label. When their places reach into a couple, they stand between
        // that couple and the block instead, and the row's spacing makes room.
        double first = goLeft ? leftX - count * kStrayStep : rightX + kStrayStep;
        double step = kStrayStep;
        const double last = first + (count - 1) * kStrayStep;
        if (goLeft) {
          if (const double edge = nearestCoupleEnd(g, first, leftX, true); has(edge)) {
            step = (leftX - edge) / (count + 1);
            first = edge + step;
          }
        } else if (const double edge = nearestCoupleEnd(g, rightX, last, false); has(edge)) {
          step = (edge - rightX) / (count + 1);
          first = rightX + step;
        }
        for (std::size_t k = 0; k < ordered.size(); ++k) moveTo(g, ordered[k], first + static_cast<double>(k) * step);
      }
      for (int child : children) isChild[child] = isStray[child] = 0;
    }
  }

  // Whether a couple of row g reaches into the places from `from` to `to`.
  bool coupleWithin(int g, double from, double to) {
    const std::vector<std::pair<double, double>>& spans = coupleSpans(g);
    return std::any_of(spans.begin(), spans.end(), [&](const auto& span) { return span.second >= from && span.first <= to; });
  }

  // The couples of row g that reach into the places from `from` to `to`
  // without reaching past `to` (towards the left: their right ends, the
  // largest returned) or past `from` (towards the right: their left ends,
  // the smallest returned); none gives kNone. A couple's span runs from one
  // partner's place to the other's.
  double nearestCoupleEnd(int g, double from, double to, bool towardsLeft) {
    double edge = kNone;
    for (const auto& [lo, hi] : coupleSpans(g)) {
      if (hi < from || lo > to) continue;
      if (towardsLeft && hi < to && !(edge >= hi)) edge = hi;
      if (!towardsLeft && lo > from && !(edge <= lo)) edge = lo;
    }
    return edge;
  }

  // Each couple of row g from one partner's place to the other's, found when
  // the row's strays first need them: the strays move, the couples do not.
  const std::vector<std::pair<double, double>>& coupleSpans(int g) {
    auto [it, toFind] = coupleSpans_.try_emplace(g);
    std::vector<std::pair<double, double>>& spans = it->second;
    if (toFind) {
      const auto row = order_.find(g);
      if (row != order_.end()) {
        for (int node : row->second) {
          if (!s_.isUnion[node] || s_.parentsByUnion[node].size() < 2) continue;
          double lo = kInfinity;
          double hi = -kInfinity;
          for (int partner : s_.parentsByUnion[node]) {
            if (s_.generation[partner] != g || !has(x_[partner])) continue;
            lo = std::min(lo, x_[partner]);
            hi = std::max(hi, x_[partner]);
          }
          if (lo < hi) spans.emplace_back(lo, hi);
        }
      }
    }
    return spans;
  }

  const std::vector<int>& sourcesOfGeneration(int g) {
    if (sourcesByGeneration_.empty()) {
      for (std::size_t u = 0; u < x_.size(); ++u) {
        std::vector<int> gens;
        for (int child : s_.childrenByUnion[u]) {
          if (std::find(gens.begin(), gens.end(), s_.generation[child]) == gens.end()) {
            gens.push_back(s_.generation[child]);
            sourcesByGeneration_[s_.generation[child]].push_back(static_cast<int>(u));
          }
        }
      }
      sourcesByGeneration_[std::numeric_limits<int>::min()];  // computed, even when empty
    }
    return sourcesByGeneration_[g];
  }

  // --- pinned persons -----------------------------------------------------

  void pinned() {
    bool anyUsable = false;
    for (std::size_t i = 0; i < x_.size(); ++i) anyUsable = anyUsable || (!s_.pinned[i] && s_.usable[i]);
    std::vector<std::pair<int, double>> moved;
    for (std::size_t i = 0; i < x_.size(); ++i) {
      if (!s_.pinned[i]) continue;
      const double own = ownX(i);
      const double d = has(x_[i]) ? own - x_[i] : 0;
      x_[i] = own;
      if (d != 0) moved.emplace_back(static_cast<int>(i), d);
    }
    if (!anyUsable) return;
    for (const auto& [person, d] : moved) {
      std::vector<int> stack{person};
      std::vector<char> seen(x_.size(), 0);
      seen[person] = 1;
      while (!stack.empty()) {
        const int current = stack.back();
        stack.pop_back();
        for (int u : s_.unionsByPerson[current]) {
          for (int child : s_.childrenByUnion[u]) {
            if (seen[child] || s_.pinned[child] || s_.usable[child]) continue;
            seen[child] = 1;
            if (has(x_[child])) x_[child] += d;
            stack.push_back(child);
          }
        }
      }
    }
  }

  void spaceSortedRows() {
    for (const auto& [g, row] : order_) {
      std::vector<int> sorted;
      for (int node : row) {
        if (has(x_[node])) sorted.push_back(node);
      }
      std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) { return x_[a] < x_[b]; });
      // Pinned persons hold their own x but still take their turn in the
      // spacing: a node pushed past one must not be followed by a node spaced
      // from the pinned person's place only, which would put the two on top
      // of each other.
      if (sorted.empty()) continue;
      double reached = x_[sorted.front()];
      for (std::size_t i = 1; i < sorted.size(); ++i) {
        reached = std::max(x_[sorted[i]], reached + spacing(sorted[i - 1], sorted[i]));
        if (!s_.pinned[sorted[i]]) x_[sorted[i]] = reached;
      }
    }
  }

  void centreUnions() {
    std::vector<char> centredOnce(x_.size(), 0);
    for (std::size_t u = 0; u < x_.size(); ++u) {
      if (!s_.isUnion[u]) continue;
      std::vector<int> placed;
      for (int partner : s_.parentsByUnion[u]) {
        if (has(x_[partner])) placed.push_back(partner);
      }
      if (placed.size() >= 2) {
        double sum = 0;
        for (int partner : placed) sum += x_[partner];
        x_[u] = sum / static_cast<double>(placed.size()) + kBesideUnion;
      } else if (placed.size() == 1 && s_.parentsByUnion[u].size() == 1 && !centredOnce[placed[0]]) {
        centredOnce[placed[0]] = 1;
        x_[u] = x_[placed[0]] + kBesideUnion;
      }
    }
  }

  void snapSingleChildren() {
    const bool anyPinned = anyonePinned();
    bool patientMoved = false;
    // Each row sorted by x, kept sorted as children move.
    std::unordered_map<int, std::vector<std::pair<double, int>>> rows;
    for (const auto& [g, row] : order_) {
      auto& sorted = rows[g];
      for (int node : row) {
        if (has(x_[node])) sorted.emplace_back(x_[node], node);
      }
      std::sort(sorted.begin(), sorted.end());
    }
    for (std::size_t u = 0; u < x_.size(); ++u) {
      if (!s_.isUnion[u] || s_.childrenByUnion[u].size() != 1 || !has(x_[u])) continue;
      const int child = s_.childrenByUnion[u].front();
      if (!has(x_[child]) || s_.pinned[child]) continue;
      const double t = x_[u] + kUnderUnion;
      const double shift = std::abs(t - x_[child]);
      // The patient is placed first, at 0, and not as a child: alone under
      // its parents it would stand wherever their row left it. Without a
      // union of its own, nothing else hangs on it, so it goes under their
      // union point however far that is, and the whole family then moves so
      // that the patient stands at 0 again. Not when someone is pinned: the
      // family would move away from them.
      const bool lonePatient = child == s_.patient && s_.unionsByPerson[child].empty() && !anyPinned;
      if (!(shift > 0 && (shift <= kSingleChildSnap || lonePatient))) continue;
      auto& row = rows[s_.generation[child]];
      int leftNode = -1;
      int rightNode = -1;
      for (auto it = std::upper_bound(row.begin(), row.end(), std::make_pair(t, std::numeric_limits<int>::max()));
           it != row.begin();) {
        --it;
        if (it->second != child) {
          leftNode = it->second;
          break;
        }
      }
      for (auto it = std::lower_bound(row.begin(), row.end(), std::make_pair(t, std::numeric_limits<int>::min()));
           it != row.end(); ++it) {
        if (it->second != child) {
          rightNode = it->second;
          break;
        }
      }
      if (leftNode >= 0 && t - x_[leftNode] < spacing(leftNode, child)) continue;
      if (rightNode >= 0 && x_[rightNode] - t < spacing(child, rightNode)) continue;
      row.erase(std::find(row.begin(), row.end(), std::make_pair(x_[child], child)));
      x_[child] = t;
      row.insert(std::lower_bound(row.begin(), row.end(), std::make_pair(t, child)), {t, child});
      patientMoved = patientMoved || lonePatient;
    }
    if (patientMoved) patientBackToZero();
  }

  // A patient who is an only child but has a union of its own stays beside
  // its partner; its parents come over it instead when they are a couple with
  // no other union and no parents recorded (nothing above or beside them to
  // part from) and their row leaves room.
  void parentsOverThePatient() {
    const int p = s_.patient;
    if (p < 0 || !has(x_[p]) || s_.unionsByPerson[p].empty()) return;
    if (anyonePinned()) return;
    const int u = s_.parentUnionOfPerson[p];
    if (u < 0 || !s_.isUnion[u] || s_.childrenByUnion[u].size() != 1 || !has(x_[u])) return;
    const std::vector<int>& parents = s_.parentsByUnion[u];
    if (parents.size() != 2) return;
    for (int parent : parents) {
      if (!has(x_[parent]) || s_.generation[parent] != s_.generation[u] || s_.unionsByPerson[parent].size() != 1 ||
          s_.parentUnionOfPerson[parent] >= 0) {
        return;
      }
    }
    const double d = x_[p] - (x_[u] + kUnderUnion);
    if (d == 0) return;
    const int left = x_[parents[0]] <= x_[parents[1]] ? parents[0] : parents[1];
    const int right = left == parents[0] ? parents[1] : parents[0];
    const double lo = x_[left];
    const double hi = x_[right];
    const auto row = order_.find(s_.generation[u]);
    if (row == order_.end()) return;
    for (int other : row->second) {
      if (other == u || other == parents[0] || other == parents[1] || !has(x_[other])) continue;
      const double x = x_[other];
      if (x > lo && x < hi) return;  // someone stands between them
      if (x <= lo && lo + d - x < spacing(other, left)) return;
      if (x >= hi && x - (hi + d) < spacing(right, other)) return;
    }
    x_[u] += d;
    for (int parent : parents) x_[parent] += d;
  }

  // --- keeping clear of pinned persons --------------------------------------

  void avoidPinned() {
    std::vector<int> pinnedPersons;
    for (std::size_t i = 0; i < x_.size(); ++i) {
      if (s_.pinned[i]) pinnedPersons.push_back(static_cast<int>(i));
    }
    if (pinnedPersons.empty()) return;
    for (const auto& [g, row] : order_) {
      const double y = kRowHeight * g;
      std::vector<double> obstacles;
      for (int p : pinnedPersons) {
        const double py = std::isfinite(nodes_[p].position.y) ? nodes_[p].position.y : 0;
        if (std::abs(py - y) <= kPinnedRowTolerance) obstacles.push_back(x_[p]);  // its own x since step 9
      }
      if (obstacles.empty()) continue;
      std::sort(obstacles.begin(), obstacles.end());
      const auto forbidden = [&](double width) {
        std::vector<std::pair<double, double>> spans;
        for (double o : obstacles) {
          const double lo = o - width - kPinnedClearance;
          const double hi = o + 60 + kPinnedClearance;
          if (!spans.empty() && lo <= spans.back().second) {
            spans.back().second = std::max(spans.back().second, hi);
          } else {
            spans.emplace_back(lo, hi);
          }
        }
        return spans;
      };
      const auto personSpans = forbidden(60);
      const auto unionSpans = forbidden(24);
      const auto spansOf = [&](int node) -> const std::vector<std::pair<double, double>>& {
        return s_.isUnion[node] ? unionSpans : personSpans;
      };
      const auto inside = [&](int node, double x) -> const std::pair<double, double>* {
        for (const auto& span : spansOf(node)) {
          if (span.first < x && x < span.second) return &span;
        }
        return nullptr;
      };
      for (int pass = 0; pass < kPinnedPasses; ++pass) {
        std::vector<int> sorted;
        for (int node : row) {
          if (!s_.pinned[node] && has(x_[node])) sorted.push_back(node);
        }
        std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) { return x_[a] < x_[b]; });
        bool moved = false;
        for (std::size_t i = 0; i < sorted.size(); ++i) {
          const int node = sorted[i];
          const auto* span = inside(node, x_[node]);
          if (!span) continue;
          moved = true;
          const bool toLeft = x_[node] - span->first <= span->second - x_[node];
          x_[node] = toLeft ? span->first : span->second;
          if (toLeft) {
            for (std::size_t j = i; j-- > 0;) {
              const int next = sorted[j + 1];
              const int current = sorted[j];
              double limit = x_[next] - spacing(current, next);
              if (x_[current] <= limit) break;
              if (const auto* other = inside(current, limit)) limit = other->first;
              x_[current] = limit;
            }
          } else {
            for (std::size_t j = i + 1; j < sorted.size(); ++j) {
              const int previous = sorted[j - 1];
              const int current = sorted[j];
              double limit = x_[previous] + spacing(previous, current);
              if (x_[current] >= limit) break;
              if (const auto* other = inside(current, limit)) limit = other->second;
              x_[current] = limit;
            }
          }
        }
        if (!moved) break;
      }
    }
  }

  // --- result, with the union rows ----------------------------------------

  std::vector<doc::Position> result() {
    std::vector<double> x(x_.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
      x[i] = s_.pinned[i] ? ownX(i) : (has(x_[i]) && std::isfinite(x_[i]) ? x_[i] : 0);
    }
    return withUnionRows(nodes_, s_, x);
  }

  const std::vector<doc::Node>& nodes_;
  const Structure& s_;
  const RowOrder& order_;
  bool gatherStrays_;

 public:
  bool straysMoved_ = false;

 private:
  std::vector<double> x_;
  std::map<int, std::vector<int>> sourcesByGeneration_;
  std::unordered_map<int, std::vector<std::pair<double, double>>> coupleSpans_;  // by row, while strays move
};

}  // namespace

std::vector<doc::Position> placeOrder(const std::vector<doc::Node>& nodes, const Structure& structure,
                                      const RowOrder& order, bool gatherStrays, bool* straysMoved) {
  Placer placer(nodes, structure, order, gatherStrays);
  std::vector<doc::Position> positions = placer.run();
  if (straysMoved) *straysMoved = placer.straysMoved_;
  return positions;
}

}  // namespace geno::layout
