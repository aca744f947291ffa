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
  double minX = segments[0].minX, maxX = segments[0].maxX, minY = segments[0].minY, maxY = segments[0].maxY;
  for (const Segment& s : segments) {
    minX = std::min(minX, s.minX);
    maxX = std::max(maxX, s.maxX);
    minY = std::min(minY, s.minY);
    maxY = std::max(maxY, s.maxY);
  }
  // Cells about the size of a half row by a person's width, never more than
  // a few per segment so that stretched drawings stay cheap.
  const double width = std::max(maxX - minX, 1.0);
  const double height = std::max(maxY - minY, 1.0);
  double columns = std::clamp(std::ceil(width / 120), 1.0, 4096.0);
  double rows = std::clamp(std::ceil(height / 60), 1.0, 4096.0);
  const double limit = 4.0 * static_cast<double>(segments.size()) + 16;
  if (columns * rows > limit) {
    const double scale = std::sqrt(limit / (columns * rows));
    columns = std::max(1.0, std::floor(columns * scale));
    rows = std::max(1.0, std::floor(rows * scale));
  }
  const int nx = static_cast<int>(columns);
  const int ny = static_cast<int>(rows);
  const double cellW = width / nx;
  const double cellH = height / ny;
  const auto cellX = [&](double x) { return std::clamp(static_cast<int>((x - minX) / cellW), 0, nx - 1); };
  const auto cellY = [&](double y) { return std::clamp(static_cast<int>((y - minY) / cellH), 0, ny - 1); };

  struct Range {
    int x0, x1, y0, y1;
  };
  // A segment spread over many cells (a long diagonal) is tested against
  // every other segment instead, so the grid never grows quadratically.
  constexpr long long kMaxCellsPerSegment = 64;
  std::vector<Range> ranges(segments.size());
  std::vector<char> wide(segments.size(), 0);
  std::vector<std::size_t> wideSegments;
  std::vector<std::uint32_t> start(static_cast<std::size_t>(nx) * ny + 1, 0);
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const Segment& s = segments[i];
    ranges[i] = {cellX(s.minX), cellX(s.maxX), cellY(s.minY), cellY(s.maxY)};
    const long long cells = static_cast<long long>(ranges[i].x1 - ranges[i].x0 + 1) * (ranges[i].y1 - ranges[i].y0 + 1);
    if (cells > kMaxCellsPerSegment) {
      wide[i] = 1;
      wideSegments.push_back(i);
      continue;
    }
    for (int cy = ranges[i].y0; cy <= ranges[i].y1; ++cy) {
      for (int cx = ranges[i].x0; cx <= ranges[i].x1; ++cx) ++start[static_cast<std::size_t>(cy) * nx + cx + 1];
    }
  }
  for (std::size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
  std::vector<std::uint32_t> members(start.back());
  std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (wide[i]) continue;
    for (int cy = ranges[i].y0; cy <= ranges[i].y1; ++cy) {
      for (int cx = ranges[i].x0; cx <= ranges[i].x1; ++cx) {
        members[fill[static_cast<std::size_t>(cy) * nx + cx]++] = static_cast<std::uint32_t>(i);
      }
    }
  }
  for (int cy = 0; cy < ny; ++cy) {
    for (int cx = 0; cx < nx; ++cx) {
      const std::size_t cell = static_cast<std::size_t>(cy) * nx + cx;
      for (std::uint32_t a = start[cell]; a < start[cell + 1]; ++a) {
        const Range& ra = ranges[members[a]];
        for (std::uint32_t b = a + 1; b < start[cell + 1]; ++b) {
          const Range& rb = ranges[members[b]];
          // Each pair once: in the first cell both segments cover.
          if (std::max(ra.x0, rb.x0) != cx || std::max(ra.y0, rb.y0) != cy) continue;
          countPair(lines, segments[members[a]], segments[members[b]], count);
        }
      }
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
