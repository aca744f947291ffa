#pragma once

// The score of a placement and everything it needs that does not depend on
// the candidate positions, built once per layout run: the lines as the
// standalone drawing routes them, the persons that had a place before the
// run. Its parts are described with LayoutScore (search.h).

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "core/layout/crossings.h"
#include "core/layout/kinship.h"
#include "core/layout/search.h"
#include "core/layout/structure.h"
#include "core/notation/decoration.h"
#include "core/notation/line_routes.h"

namespace geno::layout::detail {

inline constexpr double kScoreUnit = 110;
inline constexpr double kCoupleRowTolerance = 40;

// --- scoring ----------------------------------------------------------------

// The couple, filiation, sibling and twin lines of the scene as the
// standalone drawing routes them, with their staggers and offsets.
inline std::vector<CountedLine> countedLines(const notation::LineScene& scene, const notation::EdgeDisplays& displays,
                                      const std::vector<std::size_t>& counted) {
  std::vector<CountedLine> result;
  result.reserve(counted.size());
  for (std::size_t i : counted) {
    const notation::SceneEdge& edge = scene.edges[i];
    CountedLine line;
    line.strokes = notation::lineStrokes(scene, i, displays[i], notation::FiliationStyle::kStandalone);
    if (line.strokes.empty()) continue;
    line.couple = edge.kind == notation::LineKind::kCouple;
    line.filiation = edge.kind == notation::LineKind::kFiliation;
    line.unionNode = line.couple ? edge.target : (line.filiation ? edge.source : -1);
    result.push_back(std::move(line));
  }
  return result;
}

inline std::vector<std::size_t> countedEdges(const notation::LineScene& scene) {
  std::vector<std::size_t> counted;
  for (std::size_t i = 0; i < scene.edges.size(); ++i) {
    if (scene.edges[i].kind != notation::LineKind::kEmotional) counted.push_back(i);
  }
  return counted;
}

// Everything a score needs that does not depend on the candidate positions.
class Scorer {
 public:
  Scorer(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges, const Structure& s)
      : nodes_(nodes),
        s_(s),
        shownEdges_(withDisplayMarks(nodes, edges)),
        scene_(notation::makeLineScene(nodes, shownEdges_)),
        offsets_(notation::parallelOffsets(scene_)),
        counted_(countedEdges(scene_)) {
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      if (!s.isUnion[i] && s.usable[i]) previous_.push_back(static_cast<int>(i));
    }
    // The patient stands at (0, 0), which for anyone else means "not placed
    // yet"; once the family has places, the patient's is one too, so that an
    // edit that would move the siblings to the patient's other side counts.
    const int p = s.patient;
    if (!previous_.empty() && p >= 0 && !s.usable[p] && std::isfinite(nodes[p].position.x) &&
        std::isfinite(nodes[p].position.y)) {
      previous_.insert(std::lower_bound(previous_.begin(), previous_.end(), p), p);
    }
  }

  LayoutScore score(const std::vector<doc::Position>& positions) {
    for (std::size_t i = 0; i < positions.size(); ++i) scene_.nodes[i].position = positions[i];
    LayoutScore score;
    const CrossingCount crossings = countCrossings(lines());
    score.fil = crossings.fil;
    score.conj = crossings.conj;
    score.enj = spannedPersons(positions);
    sibships(positions, score);
    if (!positions.empty()) {
      double lo = positions[0].x;
      double hi = positions[0].x;
      for (const doc::Position& p : positions) {
        lo = std::min(lo, p.x);
        hi = std::max(hi, p.x);
      }
      score.larg = (hi - lo) / kScoreUnit;
    }
    score.inv = inversions(positions);
    return score;
  }

  // The lines for the current positions. A line whose ends and display
  // values are those of the previous placement keeps its strokes: most lines
  // do not move from one candidate to the next.
  const std::vector<CountedLine>& lines() {
    displays_ = offsets_;  // into the same storage at every placement
    notation::applySiblingStaggers(scene_, displays_);
    // A sibling line along a row goes under it when someone stands between
    // its ends, as drawn.
    notation::applyRowDetours(scene_, displays_);
    notation::applyFiliationStaggers(scene_, displays_, &filiationLevels_);
    lines_.resize(counted_.size());
    drawnFor_.resize(counted_.size());
    for (std::size_t k = 0; k < counted_.size(); ++k) {
      const std::size_t i = counted_[k];
      const notation::SceneEdge& edge = scene_.edges[i];
      const notation::EdgeDisplay& display = displays_[i];
      const auto at = [&](int node) { return node >= 0 ? scene_.nodes[node].position : doc::Position{}; };
      const DrawnFor now{at(edge.source), at(edge.target), display.siblingStagger, display.filiationStagger,
                         display.deportParallele, display.detour, true};
      if (drawnFor_[k] == now) continue;
      drawnFor_[k] = now;
      CountedLine& line = lines_[k];
      line.strokes = notation::lineStrokes(scene_, i, display, notation::FiliationStyle::kStandalone);
      line.couple = edge.kind == notation::LineKind::kCouple;
      line.filiation = edge.kind == notation::LineKind::kFiliation;
      line.unionNode = line.couple ? edge.target : (line.filiation ? edge.source : -1);
    }
    return lines_;
  }

  // Persons inside the span of a couple whose partners stand in one row:
  // the fault a reader sees (a couple across rows spans a row only on paper).
  long long personsInsideRowCouples(const std::vector<doc::Position>& positions) const {
    return spannedPersons(positions, true);
  }

 private:
  long long spannedPersons(const std::vector<doc::Position>& positions, bool oneRowOnly = false) const {
    // Persons by height bucket, then centre. A height that is not a number,
    // or too far for a bucket number, gets none: such a person is never
    // inside a span, nor such a couple spanning.
    const auto bucketOf = [](double y) -> std::optional<long long> {
      const double b = std::floor(y / kCoupleRowTolerance);
      if (!(b > -9.2e18 && b < 9.2e18)) return std::nullopt;
      return static_cast<long long>(b);
    };
    std::vector<std::tuple<long long, double, int>> persons;
    persons.reserve(positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i) {
      const std::optional<long long> b = bucketOf(positions[i].y);
      if (!s_.isUnion[i] && b) persons.emplace_back(*b, positions[i].x + 30, static_cast<int>(i));
    }
    std::sort(persons.begin(), persons.end());
    long long count = 0;
    for (std::size_t u = 0; u < positions.size(); ++u) {
      const std::vector<int>& partners = s_.parentsByUnion[u];
      if (!s_.isUnion[u] || partners.size() < 2) continue;
      double lo = positions[partners[0]].x + 30;
      double hi = lo;
      for (int p : partners) {
        lo = std::min(lo, positions[p].x + 30);
        hi = std::max(hi, positions[p].x + 30);
      }
      const double y = positions[partners[0]].y;
      if (oneRowOnly && std::any_of(partners.begin(), partners.end(), [&](int p) {
            return std::abs(positions[p].y - y) > kCoupleRowTolerance;
          })) {
        continue;
      }
      const std::optional<long long> row = bucketOf(y);
      if (!row) continue;
      for (long long b = *row - 1; b <= *row + 1; ++b) {
        for (auto e = std::upper_bound(persons.begin(), persons.end(), std::make_tuple(b, lo, INT32_MAX));
             e != persons.end() && std::get<0>(*e) == b && std::get<1>(*e) < hi; ++e) {
          const int person = std::get<2>(*e);
          if (std::abs(positions[person].y - y) > kCoupleRowTolerance) continue;
          if (std::find(partners.begin(), partners.end(), person) != partners.end()) continue;
          ++count;
        }
      }
    }
    return count;
  }

  void sibships(const std::vector<doc::Position>& positions, LayoutScore& score) const {
    std::vector<std::tuple<double, double, int>> rows;  // persons by exact y, then x
    rows.reserve(positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i) {
      if (!s_.isUnion[i]) rows.emplace_back(positions[i].y, positions[i].x, static_cast<int>(i));
    }
    std::sort(rows.begin(), rows.end());
    std::vector<std::vector<int>> groups;
    for (std::size_t source = 0; source < positions.size(); ++source) {
      const std::vector<int>& children = s_.childrenByUnion[source];
      if (children.size() < 2) continue;
      // The children by exact y, each group in the children's order.
      groups.clear();
      std::vector<double> heights;
      for (int child : children) {
        const double y = positions[child].y;
        const auto at = std::find(heights.begin(), heights.end(), y);
        if (at == heights.end()) {
          heights.push_back(y);
          groups.push_back({child});
        } else {
          groups[static_cast<std::size_t>(at - heights.begin())].push_back(child);
        }
      }
      // From the top row down, as the stretch adds up.
      std::vector<std::size_t> byHeight(groups.size());
      std::iota(byHeight.begin(), byHeight.end(), 0);
      std::sort(byHeight.begin(), byHeight.end(), [&](std::size_t a, std::size_t b) { return heights[a] < heights[b]; });
      for (std::size_t k : byHeight) {
        std::vector<int>& group = groups[k];
        if (group.size() < 2) continue;
        const double y = heights[k];
        std::sort(group.begin(), group.end(), [&](int a, int b) { return positions[a].x < positions[b].x; });
        const double n = static_cast<double>(group.size());
        const double spread = positions[group.back()].x - positions[group.front()].x;
        if (spread > (n - 1) * kScoreUnit) score.etr += (spread - (n - 1) * kScoreUnit) / kScoreUnit;
        for (std::size_t c = 0; c + 1 < group.size(); ++c) {
          const int a = group[c];
          const int b = group[c + 1];
          for (auto e = std::upper_bound(rows.begin(), rows.end(), std::make_tuple(y, positions[a].x, INT32_MAX));
               e != rows.end() && std::get<0>(*e) == y && std::get<1>(*e) < positions[b].x; ++e) {
            if (!isSiblingOrPartner(std::get<2>(*e), a, b)) ++score.fra;
          }
        }
      }
    }
  }

  bool isSiblingOrPartner(int person, int a, int b) const {
    if (person == a || person == b) return true;
    for (int child : {a, b}) {
      for (int u : s_.unionsByPerson[child]) {
        const auto& partners = s_.parentsByUnion[u];
        if (std::find(partners.begin(), partners.end(), person) != partners.end()) return true;
      }
    }
    return false;
  }

  // Pairs of persons in one row now and before whose order is reversed.
  // The rows do not change from one placement to the next (persons stand at
  // their generation's height, pinned ones at their own), so the persons are
  // grouped by (height now, height before) and ordered by their x before
  // once; each placement then counts the pairs whose x now runs the other way.
  long long inversions(const std::vector<doc::Position>& positions) {
    bool same = inversionHeights_.size() == previous_.size();
    for (std::size_t k = 0; same && k < previous_.size(); ++k) same = positions[previous_[k]].y == inversionHeights_[k];
    if (!same) groupPrevious(positions);
    long long count = 0;
    for (const std::vector<int>& group : inversionGroups_) {
      sequence_.clear();
      for (std::size_t k = 0; k < group.size();) {
        // Persons that stood at the same x before never count against each
        // other: their run is put in the order they stand now.
        std::size_t end = k + 1;
        while (end < group.size() && nodes_[group[end]].position.x == nodes_[group[k]].position.x) ++end;
        const std::size_t from = sequence_.size();
        for (std::size_t m = k; m < end; ++m) sequence_.push_back(positions[group[m]].x);
        if (end - k > 1) std::sort(sequence_.begin() + static_cast<std::ptrdiff_t>(from), sequence_.end());
        k = end;
      }
      count += strictInversions(sequence_, buffer_);
    }
    return count;
  }

  void groupPrevious(const std::vector<doc::Position>& positions) {
    std::vector<std::tuple<double, double, double, int>> persons;  // (y, y before, x before, person)
    inversionHeights_.clear();
    for (int i : previous_) {
      persons.emplace_back(positions[i].y, nodes_[i].position.y, nodes_[i].position.x, i);
      inversionHeights_.push_back(positions[i].y);
    }
    std::sort(persons.begin(), persons.end());
    inversionGroups_.clear();
    for (std::size_t k = 0; k < persons.size(); ++k) {
      if (k == 0 || std::get<0>(persons[k]) != std::get<0>(persons[k - 1]) ||
          std::get<1>(persons[k]) != std::get<1>(persons[k - 1])) {
        inversionGroups_.emplace_back();
      }
      inversionGroups_.back().push_back(std::get<3>(persons[k]));
    }
  }

  const std::vector<doc::Node>& nodes_;
  const Structure& s_;
  // The edges as drawn (a consanguineous couple draws two strokes, and each
  // may cross); the scene holds views into them.
  std::vector<doc::Edge> shownEdges_;
  notation::LineScene scene_;
  notation::EdgeDisplays offsets_;  // the same at every position
  notation::FiliationLevels filiationLevels_;  // a band that did not move keeps its levels
  std::vector<std::size_t> counted_;
  std::vector<int> previous_;
  // What each counted line was drawn for last, and its strokes then (a line
  // without strokes counts nothing).
  struct DrawnFor {
    doc::Position source;
    doc::Position target;
    double siblingStagger = 0;
    double filiationStagger = 0;
    double offset = 0;
    notation::RowDetour detour;
    bool drawn = false;
    friend bool operator==(const DrawnFor&, const DrawnFor&) = default;
  };
  notation::EdgeDisplays displays_;
  std::vector<DrawnFor> drawnFor_;
  std::vector<CountedLine> lines_;
  // The persons that had a place before, by row now and before, by x before.
  std::vector<std::vector<int>> inversionGroups_;
  std::vector<double> inversionHeights_;  // the heights they were grouped by, in `previous_` order
  std::vector<double> sequence_;
  std::vector<double> buffer_;
};

}  // namespace geno::layout::detail
