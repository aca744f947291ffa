#include "core/notation/decoration.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace geno::notation {

namespace {

constexpr double kRowHeight = 230;
constexpr double kStaggerStep = 16;
constexpr double kSiblingStaggerMax = 41;
constexpr int kFiliationLevelCap = 3;
constexpr int kFiliationSwapPasses = 3;
constexpr double kParallelGap = 9;
constexpr double kMarkObstacleInset = 5;
constexpr double kMarkClearance = 9.5;
constexpr double kMarkHeightWeight = 1.5;

long long nearestInteger(double v) { return static_cast<long long>(std::floor(v + 0.5)); }

struct Span {
  double min = 0;
  double max = 0;
  bool overlaps(const Span& other) const { return min < other.max && other.min < max; }
};

// The smallest level ≥ 0 that no earlier overlapping span of `placed` uses.
int freeLevel(const std::vector<std::pair<Span, int>>& placed, const Span& span) {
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
  int unionIndex = -1;
  std::string_view unionId;
  double trunk = 0;
  std::vector<double> pipes;
  Span span;
  long long row = 0;
  std::vector<std::size_t> edges;
  int level = 0;
};

bool strictlyInside(double x, double a, double b) { return std::min(a, b) < x && x < std::max(a, b); }

// Crossings between the runs of u (drawn higher: lower level) and v.
long long pairCrossings(const Sibship& u, const Sibship& v) {
  long long count = 0;
  for (double pipe : u.pipes) {
    for (double bar : v.pipes) count += strictlyInside(pipe, v.trunk, bar) ? 1 : 0;
  }
  long long barsAroundTrunk = 0;
  for (double bar : u.pipes) barsAroundTrunk += strictlyInside(v.trunk, u.trunk, bar) ? 1 : 0;
  return count + static_cast<long long>(v.pipes.size()) * barsAroundTrunk;
}

// Levels and crossings of one group of overlapping sibships, in `order`.
long long levelAndCount(std::vector<Sibship>& all, const std::vector<std::size_t>& order) {
  std::vector<std::pair<Span, int>> placed;
  for (std::size_t i : order) {
    all[i].level = freeLevel(placed, all[i].span);
    placed.emplace_back(all[i].span, all[i].level);
  }
  long long count = 0;
  for (std::size_t a = 0; a < order.size(); ++a) {
    for (std::size_t b = a + 1; b < order.size(); ++b) {
      const Sibship& x = all[order[a]];
      const Sibship& y = all[order[b]];
      if (x.row != y.row || x.level == y.level) continue;
      count += x.level < y.level ? pairCrossings(x, y) : pairCrossings(y, x);
    }
  }
  return count;
}

void staggerBand(std::vector<Sibship>& all, std::vector<std::size_t> order) {
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const double la = all[a].span.max - all[a].span.min;
    const double lb = all[b].span.max - all[b].span.min;
    if (la != lb) return la > lb;
    if (all[a].span.min != all[b].span.min) return all[a].span.min < all[b].span.min;
    return all[a].unionId < all[b].unionId;
  });
  // Sibships whose spans do not overlap neither share levels nor cross, so
  // the count splits into groups of overlapping spans; a swap of two
  // neighbours changes only their own group's count.
  std::vector<std::size_t> byMin = order;
  std::sort(byMin.begin(), byMin.end(), [&](std::size_t a, std::size_t b) { return all[a].span.min < all[b].span.min; });
  std::unordered_map<std::size_t, int> group;
  int groups = 0;
  double reach = -std::numeric_limits<double>::infinity();
  for (std::size_t i : byMin) {
    if (all[i].span.min >= reach) ++groups;
    reach = std::max(reach, all[i].span.max);
    group[i] = groups - 1;
  }
  const auto groupOrder = [&](int g) {
    std::vector<std::size_t> members;
    for (std::size_t i : order) {
      if (group[i] == g) members.push_back(i);
    }
    return members;
  };
  std::vector<long long> counts(static_cast<std::size_t>(groups));
  long long total = 0;
  for (int g = 0; g < groups; ++g) {
    counts[static_cast<std::size_t>(g)] = levelAndCount(all, groupOrder(g));
    total += counts[static_cast<std::size_t>(g)];
  }
  for (int pass = 0; pass < kFiliationSwapPasses && total > 0 && order.size() > 1; ++pass) {
    bool changed = false;
    for (std::size_t i = 0; i + 1 < order.size(); ++i) {
      const int g = group[order[i]];
      if (g != group[order[i + 1]]) continue;
      std::swap(order[i], order[i + 1]);
      const long long count = levelAndCount(all, groupOrder(g));
      if (count < counts[static_cast<std::size_t>(g)]) {
        total += count - counts[static_cast<std::size_t>(g)];
        counts[static_cast<std::size_t>(g)] = count;
        changed = true;
      } else {
        std::swap(order[i], order[i + 1]);
      }
    }
    if (!changed || total == 0) break;
  }
  for (int g = 0; g < groups; ++g) levelAndCount(all, groupOrder(g));
}

}  // namespace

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
      displays[bar.edge].siblingStagger = level > 0 ? std::min(kStaggerStep * level, kSiblingStaggerMax) : 0;
    }
  }
}

void applyFiliationStaggers(const LineScene& scene, EdgeDisplays& displays) {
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
    bands[nearestInteger(node.position.y / kRowHeight)].push_back(i);
  }
  for (auto& [band, members] : bands) staggerBand(sibships, members);
  for (const Sibship& s : sibships) {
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
    groups[{std::min(edge.source, edge.target), std::max(edge.source, edge.target)}].push_back(i);
  }
  for (const auto& [ends, members] : groups) {
    if (members.size() < 2) continue;
    const double middle = (static_cast<double>(members.size()) - 1) / 2;
    for (std::size_t r = 0; r < members.size(); ++r) {
      displays[members[r]].deportParallele = (static_cast<double>(r) - middle) * kParallelGap;
    }
  }
}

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
            if (!(top < h && h < bottom)) continue;
            const Span cut{person.position.x + kMarkObstacleInset - kMarkClearance,
                           person.position.x + kPersonSize - kMarkObstacleInset + kMarkClearance};
            std::vector<Span> rest;
            for (const Span& piece : free) {
              if (!piece.overlaps(cut)) {
                rest.push_back(piece);
                continue;
              }
              if (piece.min < cut.min) rest.push_back({piece.min, cut.min});
              if (cut.max < piece.max) rest.push_back({cut.max, piece.max});
            }
            free = std::move(rest);
          }
          for (const Span& piece : free) {
            if (piece.max - piece.min < 1) continue;
            const double x = std::clamp(mark.x, piece.min, piece.max);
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
      displays[line].hasMarqueCouple = true;
      displays[line].marqueCouple = best;
    }
  }
}

EdgeDisplays strokeDisplays(const LineScene& scene) {
  EdgeDisplays displays(scene.edges.size());
  applySiblingStaggers(scene, displays);
  applyFiliationStaggers(scene, displays);
  applyParallelOffsets(scene, displays);
  return displays;
}

EdgeDisplays decorateLines(const LineScene& scene) {
  EdgeDisplays displays = strokeDisplays(scene);
  applyCoupleMarks(scene, displays);
  return displays;
}

}  // namespace geno::notation
