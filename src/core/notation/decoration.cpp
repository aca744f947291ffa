/*
 * Decides how the lines of a scene make way for each other and for the persons, and writes the
 * result into one display record per edge, found by the edge's index. decorateLines() runs the
 * whole chain: parallel offsets, sibling staggers, row detours, filiation staggers, couple marks.
 * The offsets and sibling staggers must come before the detours, which test each line as it would
 * be drawn with them. Staggers and detours share one method: sort the horizontal spans, then give
 * each the lowest level free of overlapping earlier ones. For filiations, Band goes on to swap
 * neighbours in that order to reduce crossings.
 */
#include "core/notation/decoration.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <optional>
#include <queue>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "core/base/hash.h"
#include "core/layout/placement.h"

namespace geno::notation {

namespace {

constexpr double kStaggerStep = 16;
constexpr double kSiblingStaggerMax = 41;
constexpr int kFiliationLevelCap = 3;
constexpr int kFiliationSwapPasses = 3;
constexpr double kParallelGap = 9;
constexpr double kMarkObstacleInset = 5;
constexpr double kMarkClearance = 9.5;
constexpr double kMarkHeightWeight = 1.5;

// Rows are keyed by whole numbers. A coordinate a file set beyond what a
// long long holds takes the nearest end (one that is not a number, the lowest)
// rather than a conversion whose result is undefined.
long long nearestInteger(double v) {
  constexpr double kLimit = 9.2e18;
  const double rounded = std::floor(v + 0.5);
  if (rounded >= kLimit) return std::numeric_limits<long long>::max();
  // Written as a negation because a NaN fails every ordered comparison: it is caught here and
  // never reaches the cast.
  if (!(rounded > -kLimit)) return std::numeric_limits<long long>::min();
  return static_cast<long long>(rounded);
}

struct Span {
  double min = 0;
  double max = 0;
  // Strict on both sides, so spans that only touch, such as 0–10 and 10–20, may share a level.
  bool overlaps(const Span& other) const { return min < other.max && other.min < max; }
};

// The smallest level ≥ 0 that no earlier overlapping span of `placed` uses.
int freeLevel(const std::vector<std::pair<Span, int>>& placed, const Span& span) {
  // The levels in use are sorted and walked upwards until a gap shows. With 0, 0, 1 and 3 in use,
  // the level climbs to 2 and the 3 ends the search; the repeated 0 changes nothing.
  std::vector<int> used;
  for (const auto& [other, level] : placed) {
    if (other.overlaps(span)) used.push_back(level);
  }
  std::sort(used.begin(), used.end());
  int level = 0;
  for (int u : used) {
    if (u == level) ++level;
    if (u > level) break;
  }
  return level;
}

// --- filiation staggers --------------------------------------------------

struct Sibship {
  // All the filiation edges leaving one union. The trunk is the x of the union point, the pipes
  // are the children's centres, one per edge, and the span covers them all. Edges and pipes are
  // appended together and stay in step.
  int unionIndex = -1;
  std::string_view unionId;
  double trunk = 0;
  std::vector<double> pipes;
  Span span;
  long long row = 0;
  std::vector<std::size_t> edges;
  int level = 0;
};

// The ends are excluded: a line that meets a run exactly at its end joins it and is not counted as
// a crossing.
bool strictlyInside(double x, double a, double b) { return std::min(a, b) < x && x < std::max(a, b); }

// Crossings between the runs of u (drawn higher: lower level) and v.
long long pairCrossings(const Sibship& u, const Sibship& v) {
  // The pipes of u come down through v's runs, and the trunk of v comes down through u's runs,
  // once for each of v's children. Take u with trunk 100 and pipes 50 and 150, v with trunk 120
  // and pipes 140 and 200. With u higher, pipe 150 cuts the run 120–200 and v's trunk cuts the run
  // 100–150, counted twice: 3 in all. With v higher, only pipe 140 cuts a run of u: 1.
  long long count = 0;
  for (double pipe : u.pipes) {
    for (double bar : v.pipes) count += strictlyInside(pipe, v.trunk, bar) ? 1 : 0;
  }
  long long barsAroundTrunk = 0;
  for (double bar : u.pipes) barsAroundTrunk += strictlyInside(v.trunk, u.trunk, bar) ? 1 : 0;
  return count + static_cast<long long>(v.pipes.size()) * barsAroundTrunk;
}

// One band's sibships. Only overlapping sibships share levels or cross, and
// what two of them cost does not depend on the order: it is computed once
// per pair, so that each candidate order costs a pass over the pairs.
class Band {
 private:
  struct Pair {
    std::size_t a;
    std::size_t b;
    long long aOverB;  // a drawn higher (lower level)
    long long bOverA;
  };

 public:
  Band(std::vector<Sibship>& all, std::vector<std::size_t> members) : all_(all), members_(std::move(members)) {
    // Sorting by left end lets the inner loop stop at the first span that starts past the current
    // one's right end, so distant sibships are never compared. Indices in this class are local to
    // the band; sib() translates them.
    const std::size_t n = members_.size();
    neighbours_.assign(n, {});
    std::vector<std::size_t> byMin(n);
    std::iota(byMin.begin(), byMin.end(), 0);
    std::sort(byMin.begin(), byMin.end(),
              [&](std::size_t a, std::size_t b) { return sib(a).span.min < sib(b).span.min; });
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = i + 1; j < n && sib(byMin[j]).span.min < sib(byMin[i]).span.max; ++j) {
        const std::size_t a = byMin[i];
        const std::size_t b = byMin[j];
        // Still needed after the loop's own test: a sibship whose span is a single point can start
        // exactly where a wider one starts without overlapping it.
        if (!sib(a).span.overlaps(sib(b).span)) continue;
        neighbours_[a].push_back(b);
        neighbours_[b].push_back(a);
        // Sibships of different rows still keep to separate levels when they overlap, but their
        // crossings are not counted.
        if (sib(a).row == sib(b).row) pairs_.push_back({a, b, pairCrossings(sib(a), sib(b)), pairCrossings(sib(b), sib(a))});
      }
    }
  }

  bool overlapping(std::size_t a, std::size_t b) const {
    return std::find(neighbours_[a].begin(), neighbours_[a].end(), b) != neighbours_[a].end();
  }

  // Levels of the whole order, noting every sibship whose level changed
  // with its former level.
  void relevel(std::vector<std::pair<std::size_t, int>>& changed) {
    // All positions are set before the first level, because assign() compares positions to find
    // who comes later.
    for (std::size_t i = 0; i < order_.size(); ++i) position_[order_[i]] = i;
    for (std::size_t i = 0; i < order_.size(); ++i) setLevel(order_[i], changed);
  }

  // The same after exchanging the sibships at positions i and i + 1: only
  // those two have other sibships before them than they had, so only they
  // and, in order, whoever comes after a sibship whose level changed can
  // take another level; the others keep theirs.
  void relevelSwapped(std::size_t i, std::vector<std::pair<std::size_t, int>>& changed) {
    // The smallest position comes out first, and only later positions are ever added. A sibship is
    // therefore settled after those before it and appears at most once in `changed`, which delta()
    // and the rollback in stagger() rely on.
    std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> due;  // positions
    const auto schedule = [&](std::size_t at) {
      if (!queued_[at]) {
        queued_[at] = 1;
        due.push(at);
      }
    };
    schedule(i);
    schedule(i + 1);
    while (!due.empty()) {
      const std::size_t at = due.top();
      due.pop();
      queued_[at] = 0;
      const std::size_t me = order_[at];
      const int before = levels_[me];
      if (!setLevel(me, changed)) continue;
      // Only a sibship after it whose own level is no more the smallest free
      // one can change: the level it left was below its own and is free now,
      // or the level it took is its own.
      const int now = levels_[me];
      for (std::size_t other : neighbours_[me]) {
        if (position_[other] <= at) continue;
        const int level = levels_[other];
        // The tallies are already up to date here. A level that was left is free for `other` only
        // if no other overlapping sibship before it still holds that level, hence the test for 0.
        if (now == level || (before >= 0 && before < level && tallyOf(other, before) == 0)) {
          schedule(position_[other]);
        }
      }
    }
  }

  // The smallest level that none of the overlapping sibships before `me`
  // uses; true when that changed its level.
  bool setLevel(std::size_t me, std::vector<std::pair<std::size_t, int>>& changed) {
    // Walks the counts up to the first level nobody holds: counts 1, 2, 0, 1 give level 2. The old
    // level is noted before assign() overwrites it, so that the change can be measured and undone.
    const std::vector<int>& used = below_[me];
    int level = 0;
    while (static_cast<std::size_t>(level) < used.size() && used[level] > 0) ++level;
    if (level == levels_[me]) return false;
    changed.emplace_back(me, levels_[me]);
    assign(me, level);
    return true;
  }

  // Each sibship counts the levels taken by the overlapping sibships before
  // it, so that finding its level does not go through all of them again.
  void tally(std::size_t me, int level, int d) {
    // A level of -1 means the sibship has not been placed yet, so there is nothing to take off the
    // count.
    if (level < 0) return;
    std::vector<int>& used = below_[me];
    if (used.size() <= static_cast<std::size_t>(level)) used.resize(static_cast<std::size_t>(level) + 1, 0);
    used[level] += d;
  }

  int tallyOf(std::size_t me, int level) const {
    const std::vector<int>& used = below_[me];
    return static_cast<std::size_t>(level) < used.size() ? used[level] : 0;
  }

  // Moves the sibship's entry from its old level to the new one in the tallies of the overlapping
  // sibships after it. Those before it do not count it. Changing levels_ without this would leave
  // below_ out of step, and setLevel() would choose wrongly.
  void assign(std::size_t me, int level) {
    const int old = levels_[me];
    levels_[me] = level;
    for (std::size_t other : neighbours_[me]) {
      if (position_[other] <= position_[me]) continue;
      tally(other, old, -1);
      tally(other, level, 1);
    }
  }

  // The overlapping sibships at places i and i + 1 exchanged.
  void exchangePlaces(std::size_t i) {
    // The sibship that moves forward no longer has the other before it, and the one that moves
    // back gains it; every other sibship has the same predecessors as before. The two must
    // overlap, since tallies cover overlapping sibships alone. With the levels unchanged, a second
    // call undoes the first.
    std::swap(order_[i], order_[i + 1]);
    const std::size_t first = order_[i];
    const std::size_t second = order_[i + 1];
    position_[first] = i;
    position_[second] = i + 1;
    tally(first, levels_[second], -1);
    tally(second, levels_[first], 1);
  }

  long long cost(const Pair& pair) const {
    const int la = levels_[pair.a];
    const int lb = levels_[pair.b];
    if (la == lb) return 0;
    return la < lb ? pair.aOverB : pair.bOverA;
  }

  long long total() const {
    long long count = 0;
    for (const Pair& pair : pairs_) count += cost(pair);
    return count;
  }

  // The change of the count when the noted sibships took their new levels.
  long long delta(std::vector<std::pair<std::size_t, int>>& changed) {
    // Looks only at pairs with a changed member, instead of summing all of them again. The new
    // cost is taken first, then the old levels are swapped in for the old cost and swapped back.
    // The tallies are not touched meanwhile, so the second swap must not be skipped.
    long long before = 0;
    long long after = 0;
    for (const auto& [me, old] : changed) mark_[me] = 1;
    for (const auto& [me, old] : changed) {
      for (std::size_t p : pairsOf_[me]) {
        const Pair& pair = pairs_[p];
        const std::size_t other = pair.a == me ? pair.b : pair.a;
        // A pair whose two members both changed would be met from each side; it is counted from
        // the member with the smaller index.
        if (mark_[other] && other < me) continue;  // both changed: counted once
        after += cost(pair);
      }
    }
    for (auto& [me, old] : changed) std::swap(levels_[me], old);
    for (const auto& [me, old] : changed) {
      for (std::size_t p : pairsOf_[me]) {
        const Pair& pair = pairs_[p];
        const std::size_t other = pair.a == me ? pair.b : pair.a;
        if (mark_[other] && other < me) continue;
        before += cost(pair);
      }
    }
    for (auto& [me, old] : changed) std::swap(levels_[me], old);
    for (const auto& [me, old] : changed) mark_[me] = 0;
    return after - before;
  }

  // Starts from a fixed order, widest span first, then leftmost, then by union id, and gives
  // levels greedily. It then tries to exchange neighbours in the order and keeps an exchange only
  // when it lowers the number of crossings. It ends at zero crossings, after a pass without gain,
  // or after the last allowed pass, so the result is good but not necessarily the best possible.
  void stagger() {
    const std::size_t n = members_.size();
    order_.resize(n);
    std::iota(order_.begin(), order_.end(), 0);
    std::sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
      const double la = sib(a).span.max - sib(a).span.min;
      const double lb = sib(b).span.max - sib(b).span.min;
      if (la != lb) return la > lb;
      if (sib(a).span.min != sib(b).span.min) return sib(a).span.min < sib(b).span.min;
      return sib(a).unionId < sib(b).unionId;
    });
    position_.assign(n, 0);
    levels_.assign(n, -1);
    below_.assign(n, {});
    mark_.assign(n, 0);
    queued_.assign(n, 0);
    pairsOf_.assign(n, {});
    for (std::size_t p = 0; p < pairs_.size(); ++p) {
      pairsOf_[pairs_[p].a].push_back(p);
      pairsOf_[pairs_[p].b].push_back(p);
    }
    std::vector<std::pair<std::size_t, int>> changed;
    relevel(changed);
    // The full sum is needed once; from here on `count` is kept current by adding the changes that
    // are accepted.
    long long count = total();
    for (int pass = 0; pass < kFiliationSwapPasses && count > 0 && n > 1; ++pass) {
      bool improved = false;
      for (std::size_t i = 0; i + 1 < n && count > 0; ++i) {
        // Two sibships that do not overlap keep every level when swapped.
        if (!overlapping(order_[i], order_[i + 1])) continue;
        exchangePlaces(i);
        changed.clear();
        relevelSwapped(i, changed);
        const long long d = delta(changed);
        if (d < 0) {
          count += d;
          improved = true;
        } else {
          // Undone in reverse: the levels go back while the exchanged places still hold, then the
          // places. The other order would shift entries in the tallies of the wrong sibships.
          for (const auto& [me, old] : changed) assign(me, old);
          exchangePlaces(i);
        }
      }
      if (!improved) break;
    }
    // Levels are written back uncapped; the caller limits them when it turns them into distances.
    for (std::size_t i = 0; i < n; ++i) sib(i).level = levels_[i];
  }

 private:
  Sibship& sib(std::size_t local) { return all_[members_[local]]; }
  const Sibship& sib(std::size_t local) const { return all_[members_[local]]; }

  std::vector<Sibship>& all_;
  std::vector<std::size_t> members_;
  std::vector<std::vector<std::size_t>> neighbours_;
  std::vector<Pair> pairs_;
  std::vector<std::vector<std::size_t>> pairsOf_;
  std::vector<std::size_t> order_;
  std::vector<std::size_t> position_;
  std::vector<int> levels_;
  std::vector<std::vector<int>> below_;  // per sibship: how many overlapping sibships before it take each level
  std::vector<char> mark_;
  std::vector<char> queued_;  // by position
};

// --- detours under a row -------------------------------------------------

constexpr double kDetourDepth = 24;  // under the box, clear of the name written 4 below it
// Each further lane runs this much lower than the one before it.
constexpr double kDetourLaneStep = 7;
constexpr double kDetourInset = 6;
constexpr double kDetourInsetStep = 6;
constexpr int kDetourInsetLevels = 4;  // the legs of both sides of a 70-wide gap stay apart
constexpr double kDetourRiseStep = 5;
constexpr int kDetourRiseLevels = 3;   // the highest exit stays below the symbol's middle

// Whether the segment a → b runs through the inside of the square; running
// along its edge or touching a corner does not count.
bool crossesBox(Point a, Point b, doc::Position box, double size) {
  // Clips the segment against the four sides (the Liang–Barsky method), narrowing the part
  // from..to that lies inside. For a box at (0, 0) of size 60 and a segment from (-30, 30) to (90,
  // 30), the left side gives 0.25 and the right side 0.75, so it crosses. A corner touch leaves
  // from equal to to, which the strict comparison rejects.
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const std::pair<double, double> sides[] = {
      {-dx, a.x - box.x}, {dx, box.x + size - a.x}, {-dy, a.y - box.y}, {dy, box.y + size - a.y}};
  double from = 0;
  double to = 1;
  for (const auto& [p, q] : sides) {
    // The segment is parallel to this side: either it lies outside or on the edge, and cannot
    // cross, or this side sets no limit.
    if (p == 0) {
      if (q <= 0) return false;
      continue;
    }
    const double t = q / p;
    if (p < 0) {
      from = std::max(from, t);
    } else {
      to = std::min(to, t);
    }
  }
  return from < to;
}

// The persons by height, for finding those near a row.
class PersonsByHeight {
 public:
  explicit PersonsByHeight(const LineScene& scene) : scene_(scene) {
    for (std::size_t i = 0; i < scene.nodes.size(); ++i) {
      const SceneNode& node = scene.nodes[i];
      // Non-finite positions are left out: a NaN would break the ordering that the sort and the
      // binary search depend on.
      if (!node.isUnion && std::isfinite(node.position.x) && std::isfinite(node.position.y)) persons_.push_back(i);
    }
    std::sort(persons_.begin(), persons_.end(),
              [&](std::size_t a, std::size_t b) { return scene.nodes[a].position.y < scene.nodes[b].position.y; });
  }

  // Whether a → b runs through the box of a person other than the two given.
  bool crossesSomeone(Point a, Point b, int skipA, int skipB) const {
    // A position is the top of its box, so a person one box height above the segment's highest
    // point can no longer touch it. Starting there and stopping at the lowest point restricts the
    // exact test to persons near the row.
    const double top = std::min(a.y, b.y) - kPersonSize;
    const double bottom = std::max(a.y, b.y);
    auto it = std::lower_bound(persons_.begin(), persons_.end(), top, [&](std::size_t i, double y) {
      return scene_.nodes[i].position.y < y;
    });
    for (; it != persons_.end() && scene_.nodes[*it].position.y < bottom; ++it) {
      if (static_cast<int>(*it) == skipA || static_cast<int>(*it) == skipB) continue;
      if (crossesBox(a, b, scene_.nodes[*it].position, kPersonSize)) return true;
    }
    return false;
  }

 private:
  const LineScene& scene_;
  std::vector<std::size_t> persons_;
};

}  // namespace

// Bars leaving from a person's side are grouped by the height of their source, and overlapping
// ones are set at different levels. The widest are placed first and so keep level 0; ties go to
// the leftmost, then to the edge id, which keeps the result independent of the order of the list.
void applySiblingStaggers(const LineScene& scene, EdgeDisplays& displays) {
  struct Bar {
    std::size_t edge;
    Span span;
  };
  std::map<long long, std::vector<Bar>> rows;
  for (std::size_t i = 0; i < scene.edges.size(); ++i) {
    const SceneEdge& edge = scene.edges[i];
    if (edge.kind != LineKind::kSibling || !edge.hasEnds()) continue;
    if (edge.sourceHandle != doc::handle::kRight && edge.sourceHandle != doc::handle::kLeft) continue;
    const doc::Position& a = scene.nodes[static_cast<std::size_t>(edge.source)].position;
    const doc::Position& b = scene.nodes[static_cast<std::size_t>(edge.target)].position;
    rows[nearestInteger(a.y)].push_back({i, {std::min(a.x, b.x), std::max(a.x, b.x)}});
  }
  for (auto& [row, bars] : rows) {
    std::sort(bars.begin(), bars.end(), [&](const Bar& a, const Bar& b) {
      const double la = a.span.max - a.span.min;
      const double lb = b.span.max - b.span.min;
      if (la != lb) return la > lb;
      if (a.span.min != b.span.min) return a.span.min < b.span.min;
      return scene.edges[a.edge].id < scene.edges[b.edge].id;
    });
    std::vector<std::pair<Span, int>> placed;
    for (const Bar& bar : bars) {
      const int level = freeLevel(placed, bar.span);
      placed.emplace_back(bar.span, level);
      // Levels 1 and 2 give 16 and 32; level 3 would give 48 and is held at 41, as are all levels
      // above it.
      displays[bar.edge].siblingStagger = level > 0 ? std::min(kStaggerStep * level, kSiblingStaggerMax) : 0;
    }
  }
}

std::size_t FiliationLevels::hashOf(const std::vector<Sibship>& band) {
  // Covers the same values that find() compares. Two bands with equal hashes are told apart there
  // by full comparison, so a collision costs time but cannot return another band's levels.
  std::size_t h = band.size();
  for (const Sibship& s : band) {
    hashCombine(h, std::hash<std::string_view>()(s.unionId));
    hashCombine(h, std::hash<double>()(s.trunk));
    hashCombine(h, std::hash<long long>()(s.row));
    for (double pipe : s.pipes) hashCombine(h, std::hash<double>()(pipe));
  }
  return h;
}

const std::vector<int>* FiliationLevels::find(const std::vector<Sibship>& band) const {
  const auto [from, to] = known_.equal_range(hashOf(band));
  for (auto it = from; it != to; ++it) {
    if (it->second.first == band) return &it->second.second;
  }
  return nullptr;
}

// The hash is taken before the band is moved into the map.
void FiliationLevels::keep(std::vector<Sibship> band, std::vector<int> levels) {
  const std::size_t h = hashOf(band);
  known_.emplace(h, std::pair{std::move(band), std::move(levels)});
}

// Collects the filiation edges into one sibship per union, splits these into bands by the union's
// height, and gives each band its levels. With `known`, a band met before with the same values
// takes its stored levels and skips the search.
void applyFiliationStaggers(const LineScene& scene, EdgeDisplays& displays, FiliationLevels* known) {
  std::vector<Sibship> sibships;
  std::unordered_map<int, std::size_t> byUnion;
  for (std::size_t i = 0; i < scene.edges.size(); ++i) {
    const SceneEdge& edge = scene.edges[i];
    if (edge.kind != LineKind::kFiliation || !edge.hasEnds()) continue;
    const SceneNode& source = scene.nodes[static_cast<std::size_t>(edge.source)];
    if (!source.isUnion) continue;
    const SceneNode& child = scene.nodes[static_cast<std::size_t>(edge.target)];
    auto [it, added] = byUnion.try_emplace(edge.source, sibships.size());
    if (added) {
      Sibship s;
      s.unionIndex = edge.source;
      s.unionId = source.id;
      s.trunk = unionPoint(source.position).x;
      s.span = {s.trunk, s.trunk};
      // The first child met sets the row of the whole sibship; later children add their pipes but
      // do not change it.
      s.row = nearestInteger(child.position.y);
      sibships.push_back(std::move(s));
    }
    Sibship& s = sibships[it->second];
    const double pipe = child.position.x + kPersonSize / 2;
    s.pipes.push_back(pipe);
    s.span.min = std::min(s.span.min, pipe);
    s.span.max = std::max(s.span.max, pipe);
    s.edges.push_back(i);
  }
  std::map<long long, std::vector<std::size_t>> bands;
  for (std::size_t i = 0; i < sibships.size(); ++i) {
    const SceneNode& node = scene.nodes[static_cast<std::size_t>(sibships[i].unionIndex)];
    // Dividing by the row height before rounding puts unions at slightly different heights of one
    // row into the same band.
    bands[nearestInteger(node.position.y / layout::kRowHeight)].push_back(i);
  }
  for (auto& [band, members] : bands) {
    if (!known) {
      Band(sibships, members).stagger();
      continue;
    }
    // What the levels depend on: each sibship's union (ties in the order),
    // trunk, row and pipes, in the band's order.
    std::vector<FiliationLevels::Sibship> key;
    key.reserve(members.size());
    for (std::size_t m : members) {
      const Sibship& s = sibships[m];
      key.push_back({s.unionId, s.trunk, s.row, s.pipes});
    }
    if (const std::vector<int>* levels = known->find(key)) {
      // Stored levels are listed in the order of the band's members, the order in which the key
      // was built; the two loops must keep to it.
      for (std::size_t k = 0; k < members.size(); ++k) sibships[members[k]].level = (*levels)[k];
      continue;
    }
    Band(sibships, members).stagger();
    std::vector<int> levels;
    levels.reserve(members.size());
    for (std::size_t m : members) levels.push_back(sibships[m].level);
    known->keep(std::move(key), std::move(levels));
  }
  for (const Sibship& s : sibships) {
    // Levels 1, 2 and 3 give 16, 32 and 48; a higher level is drawn at 48 too. All edges of a
    // sibship get the same value, so their shared run stays one line.
    const double stagger = s.level > 0 ? kStaggerStep * std::min(s.level, kFiliationLevelCap) : 0;
    for (std::size_t edge : s.edges) displays[edge].filiationStagger = stagger;
  }
}

void applyParallelOffsets(const LineScene& scene, EdgeDisplays& displays) {
  std::map<std::pair<int, int>, std::vector<std::size_t>> groups;
  for (std::size_t i = 0; i < scene.edges.size(); ++i) {
    const SceneEdge& edge = scene.edges[i];
    if (edge.kind != LineKind::kSibling && edge.kind != LineKind::kEmotional) continue;
    if (!edge.hasEnds()) continue;
    // Keyed by the two ends whatever the direction, so that a line from A to B and one from B to A
    // are spread apart as one group.
    groups[{std::min(edge.source, edge.target), std::max(edge.source, edge.target)}].push_back(i);
  }
  for (const auto& [ends, members] : groups) {
    if (members.size() < 2) continue;
    const double middle = (static_cast<double>(members.size()) - 1) / 2;
    for (std::size_t r = 0; r < members.size(); ++r) {
      // The offsets are centred on the direct line: two lines get -4.5 and 4.5, three get -9, 0
      // and 9. A line alone in its group is left untouched.
      displays[members[r]].deportParallele = (static_cast<double>(r) - middle) * kParallelGap;
    }
  }
}

// Finds the straight lines between two persons that would run through a third one and sends them
// under the row. The shortest take the shallowest lanes, and a second pass sets how far each
// line's legs stand from its ends.
void applyRowDetours(const LineScene& scene, EdgeDisplays& displays) {
  struct Detoured {
    std::size_t edge;
    Span span;  // between the two end boxes
    int lane = 0;
  };
  std::map<long long, std::vector<Detoured>> rows;
  std::optional<PersonsByHeight> persons;  // built once a line may need it
  for (std::size_t i = 0; i < scene.edges.size(); ++i) {
    const SceneEdge& edge = scene.edges[i];
    // Cleared before the strokes are computed, so that the test below sees the direct line and not
    // an earlier detour.
    displays[i].detour = {};
    if (edge.kind != LineKind::kSibling && edge.kind != LineKind::kEmotional) continue;
    if (!edge.hasEnds() || edge.source == edge.target) continue;
    const SceneNode& source = scene.nodes[static_cast<std::size_t>(edge.source)];
    const SceneNode& target = scene.nodes[static_cast<std::size_t>(edge.target)];
    if (source.isUnion || target.isUnion || !detourableEnds(source.position, target.position)) continue;
    const std::vector<Polyline> strokes = lineStrokes(scene, i, displays[i], FiliationStyle::kStandalone);
    // Only a line drawn as one stroke of two points is tested; one that already bends keeps its
    // route.
    if (strokes.size() != 1 || strokes.front().size() != 2) continue;
    if (!persons) persons.emplace(scene);
    if (!persons->crossesSomeone(strokes.front().front(), strokes.front().back(), edge.source, edge.target)) continue;
    const double left = std::min(source.position.x, target.position.x);
    const double right = std::max(source.position.x, target.position.x);
    const double lower = std::max(source.position.y, target.position.y);
    // The line goes under the lower of its two ends. Its span runs from the right side of the left
    // box to the left side of the right box, the gap where its legs come down.
    rows[nearestInteger(lower)].push_back({i, {left + kPersonSize, right}});
  }
  // The lanes of a row start under its deepest name, so that every lane
  // keeps its order and none runs through a second name line.
  std::map<long long, double> nameDrops;
  if (!rows.empty()) {
    for (const SceneNode& node : scene.nodes) {
      if (node.nameDrop <= 0) continue;
      double& drop = nameDrops[nearestInteger(node.position.y)];
      drop = std::max(drop, node.nameDrop);
    }
  }
  for (auto& [row, lines] : rows) {
    const auto dropped = nameDrops.find(row);
    const double nameDrop = dropped == nameDrops.end() ? 0 : dropped->second;
    std::sort(lines.begin(), lines.end(), [&](const Detoured& a, const Detoured& b) {
      const double la = a.span.max - a.span.min;
      const double lb = b.span.max - b.span.min;
      // Shortest first, unlike the staggers: a short line stays near the row and a longer one that
      // spans it passes below.
      if (la != lb) return la < lb;
      if (a.span.min != b.span.min) return a.span.min < b.span.min;
      return scene.edges[a.edge].id < scene.edges[b.edge].id;
    });
    std::vector<std::pair<Span, int>> placed;
    for (Detoured& line : lines) {
      line.lane = freeLevel(placed, line.span);
      placed.emplace_back(line.span, line.lane);
    }
    // Within each run of overlapping spans, the deepest lane keeps its legs
    // nearest the ends and the inner ones step away from them.
    std::sort(lines.begin(), lines.end(), [](const Detoured& a, const Detoured& b) { return a.span.min < b.span.min; });
    // The lines are now sorted by left end, so a group grows as long as the next one starts before
    // the furthest right end seen so far. Nesting is measured within such a group, and lines
    // elsewhere in the row do not affect it.
    for (std::size_t from = 0; from < lines.size();) {
      std::size_t to = from + 1;
      double reach = lines[from].span.max;
      int deepest = lines[from].lane;
      while (to < lines.size() && lines[to].span.min < reach) {
        reach = std::max(reach, lines[to].span.max);
        deepest = std::max(deepest, lines[to].lane);
        ++to;
      }
      for (std::size_t k = from; k < to; ++k) {
        const int nesting = deepest - lines[k].lane;
        // Without a name drop and with lane 2 the deepest, lane 2 gets depth 38, inset 6 and rise
        // 0, while lane 0 gets depth 24, inset 18 and rise 10. Inset and rise stop growing at
        // their own caps; the depth does not.
        displays[lines[k].edge].detour = {kDetourDepth + nameDrop + kDetourLaneStep * lines[k].lane,
                                          kDetourInset + kDetourInsetStep * std::min(nesting, kDetourInsetLevels),
                                          kDetourRiseStep * std::min(nesting, kDetourRiseLevels)};
      }
      from = to;
    }
  }
}

// Chooses one point per couple for its slashes and label. It starts from an ideal spot, cuts the
// stretches hidden by persons out of the couple's horizontal strokes, and takes the cheapest point
// left.
void applyCoupleMarks(const LineScene& scene, EdgeDisplays& displays) {
  std::map<int, std::vector<std::size_t>> couples;  // union index → its couple edges, in edge order
  for (std::size_t i = 0; i < scene.edges.size(); ++i) {
    const SceneEdge& edge = scene.edges[i];
    if (edge.kind != LineKind::kCouple || !edge.hasEnds()) continue;
    if (scene.nodes[static_cast<std::size_t>(edge.source)].isUnion) continue;
    if (!scene.nodes[static_cast<std::size_t>(edge.target)].isUnion) continue;
    couples[edge.target].push_back(i);
  }
  for (const auto& [unionIndex, lines] : couples) {
    const Point u = unionPoint(scene.nodes[static_cast<std::size_t>(unionIndex)].position);
    // The line on the union's right side, which is also the one that draws the mark; failing that,
    // the first in edge order.
    std::size_t drawer = lines.front();
    for (std::size_t line : lines) {
      if (scene.edges[line].targetHandle == doc::handle::kUnionRight) {
        drawer = line;
        break;
      }
    }
    const doc::Position& a = scene.nodes[static_cast<std::size_t>(scene.edges[drawer].source)].position;
    Point mark{u.x, u.y};
    for (std::size_t line : lines) {
      if (line == drawer) continue;
      const doc::Position& b = scene.nodes[static_cast<std::size_t>(scene.edges[line].source)].position;
      // When the union point is level with the drawing partner, the ideal spot is the middle of
      // the gap between the two boxes, wherever the union point itself lies. Otherwise it stays on
      // the union point. The first other partner settles this, and further ones are not looked at.
      if (u.y == a.y + 46) mark.x = (std::min(a.x, b.x) + kPersonSize + std::max(a.x, b.x)) / 2;
      break;
    }
    bool found = false;
    double bestCost = 0;
    Point best = mark;
    for (std::size_t line : lines) {
      const SceneNode& partner = scene.nodes[static_cast<std::size_t>(scene.edges[line].source)];
      for (const Polyline& stroke : coupleRoutes(partner.shape(), u, scene.edges[line].consanguineous)) {
        for (std::size_t k = 0; k + 1 < stroke.size(); ++k) {
          if (stroke[k].y != stroke[k + 1].y) continue;
          const double h = stroke[k].y;
          std::vector<Span> free{{std::min(stroke[k].x, stroke[k + 1].x), std::max(stroke[k].x, stroke[k + 1].x)}};
          for (const SceneNode& person : scene.nodes) {
            if (person.isUnion) continue;
            const double top = person.position.y + kMarkObstacleInset;
            const double bottom = person.position.y + kPersonSize - kMarkObstacleInset;
            // A person hides the stroke only where it passes through the box less 5 at top and
            // bottom; a stroke that grazes the edge stays usable.
            if (!(top < h && h < bottom)) continue;
            // Net effect: 4.5 beyond the box on either side, which leaves room for the mark's own
            // width.
            const Span cut{person.position.x + kMarkObstacleInset - kMarkClearance,
                           person.position.x + kPersonSize - kMarkObstacleInset + kMarkClearance};
            std::vector<Span> rest;
            for (const Span& piece : free) {
              if (!piece.overlaps(cut)) {
                rest.push_back(piece);
                continue;
              }
              // What remains on each side of the person is kept: a free stretch of 0–200 cut by
              // 80–150 leaves 0–80 and 150–200. A person covering the whole stretch leaves
              // nothing.
              if (piece.min < cut.min) rest.push_back({piece.min, cut.min});
              if (cut.max < piece.max) rest.push_back({cut.max, piece.max});
            }
            free = std::move(rest);
          }
          for (const Span& piece : free) {
            if (piece.max - piece.min < 1) continue;
            const double x = std::clamp(mark.x, piece.min, piece.max);
            // The clamp gives the point of the stretch nearest the ideal spot. Height counts more
            // than sideways shift: moving 20 along the union's own height costs 20, while a spot
            // 15 higher costs 22.5. On equal cost the first one found stays.
            const double cost = std::abs(x - mark.x) + kMarkHeightWeight * std::abs(h - u.y);
            if (!found || cost < bestCost) {
              found = true;
              bestCost = cost;
              best = {x, h};
            }
          }
        }
      }
    }
    for (std::size_t line : lines) {
      // Every line of the couple receives the same point. If no stretch was free, that is the
      // ideal spot itself.
      displays[line].hasMarqueCouple = true;
      displays[line].marqueCouple = best;
    }
  }
}

EdgeDisplays parallelOffsets(const LineScene& scene) {
  EdgeDisplays displays(scene.edges.size());
  applyParallelOffsets(scene, displays);
  return displays;
}

EdgeDisplays strokeDisplays(const LineScene& scene, EdgeDisplays withOffsets, FiliationLevels* known) {
  // This must precede the detours, as must the parallel offsets the caller passes in: whether a
  // line runs through someone depends on both. The filiation staggers depend on the scene alone.
  applySiblingStaggers(scene, withOffsets);
  applyRowDetours(scene, withOffsets);
  applyFiliationStaggers(scene, withOffsets, known);
  return withOffsets;
}

EdgeDisplays strokeDisplays(const LineScene& scene) { return strokeDisplays(scene, parallelOffsets(scene)); }

EdgeDisplays decorateLines(const LineScene& scene) {
  EdgeDisplays displays = strokeDisplays(scene);
  // Reads the scene only and writes only the mark, so it leaves the strokes' offsets, staggers and
  // detours as they are.
  applyCoupleMarks(scene, displays);
  return displays;
}

}  // namespace geno::notation
