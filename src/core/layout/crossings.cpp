#include "core/layout/crossings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace geno::layout {

namespace {

struct Segment {
  notation::Point a;
  notation::Point b;
  int line = 0;
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
};

// Zero-length and non-finite pieces can never cross properly; both counts
// leave them out the same way.
std::vector<Segment> segmentsOf(const std::vector<CountedLine>& lines) {
  std::vector<Segment> segments;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    for (const notation::Polyline& stroke : lines[l].strokes) {
      for (std::size_t k = 0; k + 1 < stroke.size(); ++k) {
        const notation::Point& a = stroke[k];
        const notation::Point& b = stroke[k + 1];
        if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) continue;
        if (a == b) continue;
        segments.push_back({a, b, static_cast<int>(l), std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y),
                            std::max(a.y, b.y)});
      }
    }
  }
  return segments;
}

double orient(const notation::Point& a, const notation::Point& b, const notation::Point& c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

bool opposite(double u, double v) { return (u > 0 && v < 0) || (u < 0 && v > 0); }

bool properlyCross(const Segment& s, const Segment& t) {
  return opposite(orient(s.a, s.b, t.a), orient(s.a, s.b, t.b)) &&
         opposite(orient(t.a, t.b, s.a), orient(t.a, t.b, s.b));
}

// Adds the pair's crossing, if any, to the count.
void countPair(const std::vector<CountedLine>& lines, const Segment& s, const Segment& t, CrossingCount& count) {
  if (s.line == t.line) return;
  if (s.maxX < t.minX || t.maxX < s.minX || s.maxY < t.minY || t.maxY < s.minY) return;
  const CountedLine& p = lines[static_cast<std::size_t>(s.line)];
  const CountedLine& q = lines[static_cast<std::size_t>(t.line)];
  if (p.unionNode >= 0 && p.unionNode == q.unionNode && ((p.couple && q.filiation) || (p.filiation && q.couple))) {
    return;
  }
  if (!properlyCross(s, t)) return;
  if (p.couple || q.couple) {
    ++count.conj;
  } else {
    ++count.fil;
  }
}

}  // namespace

CrossingCount countCrossingsAllPairs(const std::vector<CountedLine>& lines) {
  const std::vector<Segment> segments = segmentsOf(lines);
  CrossingCount count;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    for (std::size_t j = i + 1; j < segments.size(); ++j) countPair(lines, segments[i], segments[j], count);
  }
  return count;
}

CrossingCount countCrossings(const std::vector<CountedLine>& lines) {
  const std::vector<Segment> segments = segmentsOf(lines);
  CrossingCount count;
  if (segments.size() < 2) return count;
  double minY = segments[0].minY;
  double maxY = segments[0].maxY;
  for (const Segment& s : segments) {
    minY = std::min(minY, s.minY);
    maxY = std::max(maxY, s.maxY);
  }
  // Horizontal strips about a quarter of a row high, never more than a few
  // per segment; within a strip a sweep along x tests only the pairs whose
  // x ranges overlap, each pair in the first strip both segments cover.
  const double height = std::max(maxY - minY, 1.0);
  double strips = std::clamp(std::ceil(height / 60), 1.0, 2.0 * static_cast<double>(segments.size()) + 16);
  const int ny = static_cast<int>(strips);
  const double stripH = height / ny;
  const auto stripOf = [&](double y) { return std::clamp(static_cast<int>((y - minY) / stripH), 0, ny - 1); };

  // A segment over many strips (a long slant) is tested against every other
  // segment instead, so that the strips never fill quadratically.
  constexpr int kMaxStripsPerSegment = 64;
  std::vector<std::pair<int, int>> span(segments.size());
  std::vector<char> wide(segments.size(), 0);
  std::vector<std::size_t> wideSegments;
  std::vector<std::uint32_t> start(static_cast<std::size_t>(ny) + 1, 0);
  for (std::size_t i = 0; i < segments.size(); ++i) {
    span[i] = {stripOf(segments[i].minY), stripOf(segments[i].maxY)};
    if (span[i].second - span[i].first + 1 > kMaxStripsPerSegment) {
      wide[i] = 1;
      wideSegments.push_back(i);
      continue;
    }
    for (int y = span[i].first; y <= span[i].second; ++y) ++start[static_cast<std::size_t>(y) + 1];
  }
  for (std::size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
  std::vector<std::uint32_t> members(start.back());
  std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
  // Filled in order of increasing minX, so that every strip comes out sorted.
  std::vector<std::uint32_t> byMinX(segments.size());
  for (std::size_t i = 0; i < segments.size(); ++i) byMinX[i] = static_cast<std::uint32_t>(i);
  std::sort(byMinX.begin(), byMinX.end(),
            [&](std::uint32_t a, std::uint32_t b) { return segments[a].minX < segments[b].minX; });
  for (std::uint32_t i : byMinX) {
    if (wide[i]) continue;
    for (int y = span[i].first; y <= span[i].second; ++y) members[fill[static_cast<std::size_t>(y)]++] = i;
  }
  std::vector<std::uint32_t> active;
  for (int y = 0; y < ny; ++y) {
    active.clear();
    for (std::uint32_t k = start[static_cast<std::size_t>(y)]; k < start[static_cast<std::size_t>(y) + 1]; ++k) {
      const std::uint32_t i = members[k];
      const Segment& s = segments[i];
      std::size_t kept = 0;
      for (std::uint32_t j : active) {
        if (segments[j].maxX < s.minX) continue;  // ends before this one starts: done in this strip
        active[kept++] = j;
        if (std::max(span[i].first, span[j].first) == y) countPair(lines, segments[j], s, count);
      }
      active.resize(kept);
      active.push_back(i);
    }
  }
  for (std::size_t w : wideSegments) {
    for (std::size_t j = 0; j < segments.size(); ++j) {
      if (j == w || (wide[j] && j < w)) continue;
      countPair(lines, segments[w], segments[j], count);
    }
  }
  return count;
}

}  // namespace geno::layout
