#include "core/layout/crossings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace geno::layout {

namespace {

enum class Direction : std::uint8_t { kHorizontal, kVertical, kSlanted };

struct Segment {
  notation::Point a;
  notation::Point b;
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  int line = 0;
  int unionNode = -1;  // the line's, copied here so that deciding a pair reads the two pieces only
  bool couple = false;
  bool filiation = false;
  Direction direction = Direction::kSlanted;
};

// Zero-length and non-finite pieces can never cross properly; both counts
// leave them out the same way.
std::vector<Segment> segmentsOf(const std::vector<CountedLine>& lines) {
  std::size_t points = 0;
  for (const CountedLine& line : lines) {
    for (const notation::Polyline& stroke : line.strokes) points += stroke.size();
  }
  std::vector<Segment> segments;
  segments.reserve(points);
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const CountedLine& line = lines[l];
    for (const notation::Polyline& stroke : line.strokes) {
      for (std::size_t k = 0; k + 1 < stroke.size(); ++k) {
        const notation::Point& a = stroke[k];
        const notation::Point& b = stroke[k + 1];
        if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) continue;
        if (a == b) continue;
        const Direction direction =
            a.y == b.y ? Direction::kHorizontal : (a.x == b.x ? Direction::kVertical : Direction::kSlanted);
        segments.push_back({a, b, std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y),
                            static_cast<int>(l), line.unionNode, line.couple, line.filiation, direction});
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

// Adds the pair's crossing, if any, to the count. Both counts decide every
// pair here, so the fast one only has to choose which pairs to look at.
void countPair(const Segment& s, const Segment& t, CrossingCount& count) {
  if (s.line == t.line) return;
  if (s.maxX < t.minX || t.maxX < s.minX || s.maxY < t.minY || t.maxY < s.minY) return;
  if (s.unionNode >= 0 && s.unionNode == t.unionNode && ((s.couple && t.filiation) || (s.filiation && t.couple))) {
    return;
  }
  if (!properlyCross(s, t)) return;
  if (s.couple || t.couple) {
    ++count.conj;
  } else {
    ++count.fil;
  }
}

// Bounds of the pieces, and a monotone map of a coordinate into one of a
// number of equal slices between them (coordinates out of range go to the
// first or the last slice).
struct Extent {
  double x0, x1, y0, y1;

  explicit Extent(const std::vector<Segment>& segments)
      : x0(segments[0].minX), x1(segments[0].maxX), y0(segments[0].minY), y1(segments[0].maxY) {
    for (const Segment& s : segments) {
      x0 = std::min(x0, s.minX);
      x1 = std::max(x1, s.maxX);
      y0 = std::min(y0, s.minY);
      y1 = std::max(y1, s.maxY);
    }
  }
  // Never infinite, even when the difference overflows.
  double width() const { return std::clamp(x1 - x0, 1.0, std::numeric_limits<double>::max()); }
  double height() const { return std::clamp(y1 - y0, 1.0, std::numeric_limits<double>::max()); }
};

class Slices {
 public:
  Slices(double from, double length, int count) : from_(from), per_(count / length), count_(count) {}
  int operator()(double v) const { return static_cast<int>(std::clamp((v - from_) * per_, 0.0, count_ - 1.0)); }
  int count() const { return count_; }

 private:
  double from_, per_;
  int count_;
};

// Horizontal against vertical pieces, the bulk of a genogram's lines. Such a
// pair crosses properly only when each piece's position lies strictly inside
// the other's extent (the signs of the orientations say exactly that). A
// sweep down the drawing keeps the vertical pieces whose extent strictly
// holds the current height, bucketed by x; each horizontal piece looks at the
// buckets under its own extent. Pieces that only touch, such as the lines of
// one sibship meeting at the sibship's bar, are never looked at.
template <typename Visit>
void forEachStraightPair(const std::vector<Segment>& segments, const Extent& extent, Visit visit) {
  // At one height: vertical pieces ending there leave before the horizontal
  // ones are looked at, and those starting there enter after.
  enum Kind : std::uint8_t { kLeave, kLook, kEnter };
  struct Event {
    double y;
    Kind kind;
    std::uint32_t segment;
  };
  std::vector<Event> events;
  events.reserve(2 * segments.size());
  std::size_t verticals = 0;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const Segment& s = segments[i];
    const auto index = static_cast<std::uint32_t>(i);
    if (s.direction == Direction::kHorizontal) {
      events.push_back({s.a.y, kLook, index});
    } else if (s.direction == Direction::kVertical) {
      events.push_back({s.minY, kEnter, index});
      events.push_back({s.maxY, kLeave, index});
      ++verticals;
    }
  }
  if (verticals == 0 || events.size() == 2 * verticals) return;

  // Sorted by height and kind: a counting sort into about one bucket per
  // event, each bucket split by kind; the few buckets that hold more than one
  // height are then sorted on their own.
  const Slices buckets(extent.y0, extent.height(), static_cast<int>(events.size()));
  const auto slot = [&](const Event& e) { return static_cast<std::size_t>(buckets(e.y)) * 3 + e.kind; };
  std::vector<std::uint32_t> start(3 * events.size() + 1, 0);
  for (const Event& e : events) ++start[slot(e) + 1];
  for (std::size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
  std::vector<Event> sorted(events.size());
  {
    std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
    for (const Event& e : events) sorted[fill[slot(e)]++] = e;
  }
  for (std::size_t k = 0; k + 3 < start.size(); k += 3) {
    const auto first = sorted.begin() + start[k];
    const auto last = sorted.begin() + start[k + 3];
    if (std::any_of(first, last, [&](const Event& e) { return e.y != first->y; })) {
      std::sort(first, last, [](const Event& u, const Event& v) { return u.y != v.y ? u.y < v.y : u.kind < v.kind; });
    }
  }

  // Vertical pieces in the sweep, by column: a doubly linked list per column
  // through the pieces' indices.
  constexpr std::uint32_t kNone = UINT32_MAX;
  const Slices columns(extent.x0, extent.width(),
                       static_cast<int>(std::clamp(std::sqrt(static_cast<double>(verticals)) * 4, 1.0, 65536.0)));
  std::vector<std::uint32_t> head(static_cast<std::size_t>(columns.count()), kNone);
  std::vector<std::uint32_t> next(segments.size(), kNone);
  std::vector<std::uint32_t> previous(segments.size(), kNone);
  for (const Event& e : sorted) {
    const Segment& s = segments[e.segment];
    switch (e.kind) {
      case kEnter: {
        std::uint32_t& first = head[static_cast<std::size_t>(columns(s.a.x))];
        next[e.segment] = first;
        if (first != kNone) previous[first] = e.segment;
        first = e.segment;
        break;
      }
      case kLeave: {
        const std::uint32_t before = previous[e.segment];
        const std::uint32_t after = next[e.segment];
        (before != kNone ? next[before] : head[static_cast<std::size_t>(columns(s.a.x))]) = after;
        if (after != kNone) previous[after] = before;
        previous[e.segment] = kNone;
        break;
      }
      case kLook:
        for (int c = columns(s.minX); c <= columns(s.maxX); ++c) {
          for (std::uint32_t v = head[static_cast<std::size_t>(c)]; v != kNone; v = next[v]) {
            const Segment& t = segments[v];
            if (s.minX < t.a.x && t.a.x < s.maxX) visit(s, t);
          }
        }
        break;
    }
  }
}

// Pairs with a slanted piece in them (twin brackets, curves: few). The
// slanted pieces are listed in a grid, in every cell their box covers; every
// piece looks in the cells its own box covers, and a pair is looked at only
// in the cell that holds the lower corner of the two boxes' overlap. A
// slanted piece over too many cells (a long diagonal, or a far-away piece
// that stretches the grid) is looked at against every other piece instead.
template <typename Visit>
void forEachSlantedPair(const std::vector<Segment>& segments, const Extent& extent, Visit visit) {
  std::vector<std::uint32_t> slanted;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (segments[i].direction == Direction::kSlanted) slanted.push_back(static_cast<std::uint32_t>(i));
  }
  if (slanted.empty()) return;
  constexpr int kMaxCellsPerSlant = 64;
  const double cells = 4 * static_cast<double>(slanted.size()) + 16;
  const double side = std::sqrt(extent.width() * extent.height() / cells);
  const int columnCount = static_cast<int>(std::clamp(std::floor(extent.width() / side), 1.0, cells));
  const Slices columns(extent.x0, extent.width(), columnCount);
  const Slices rows(extent.y0, extent.height(),
                    static_cast<int>(std::clamp(std::floor(extent.height() / side), 1.0, std::floor(cells / columnCount))));
  struct Box {
    int c0, c1, r0, r1;
  };
  const auto boxOf = [&](const Segment& s) {
    return Box{columns(s.minX), columns(s.maxX), rows(s.minY), rows(s.maxY)};
  };
  const auto cellOf = [&](int c, int r) { return static_cast<std::size_t>(r) * columns.count() + c; };

  struct Listed {
    std::uint32_t segment;
    int c0, r0;
  };
  std::vector<char> wide(segments.size(), 0);
  std::vector<std::uint32_t> start(static_cast<std::size_t>(columns.count()) * rows.count() + 1, 0);
  std::vector<char> rowHasSlant(static_cast<std::size_t>(rows.count()), 0);
  for (std::uint32_t i : slanted) {
    const Box box = boxOf(segments[i]);
    if ((box.c1 - box.c0 + 1) * (box.r1 - box.r0 + 1) > kMaxCellsPerSlant) {
      wide[i] = 1;
      continue;
    }
    for (int r = box.r0; r <= box.r1; ++r) {
      rowHasSlant[static_cast<std::size_t>(r)] = 1;
      for (int c = box.c0; c <= box.c1; ++c) ++start[cellOf(c, r) + 1];
    }
  }
  for (std::size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
  std::vector<Listed> listed(start.back());
  {
    std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
    for (std::uint32_t i : slanted) {
      if (wide[i]) continue;
      const Box box = boxOf(segments[i]);
      for (int r = box.r0; r <= box.r1; ++r) {
        for (int c = box.c0; c <= box.c1; ++c) listed[fill[cellOf(c, r)]++] = {i, box.c0, box.r0};
      }
    }
  }

  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (wide[i]) continue;
    const Segment& s = segments[i];
    const Box box = boxOf(s);
    for (int r = box.r0; r <= box.r1; ++r) {
      if (!rowHasSlant[static_cast<std::size_t>(r)]) continue;
      for (int c = box.c0; c <= box.c1; ++c) {
        for (std::uint32_t k = start[cellOf(c, r)]; k < start[cellOf(c, r) + 1]; ++k) {
          const Listed& t = listed[k];
          if (s.direction == Direction::kSlanted && t.segment >= i) continue;  // the pair comes from t's side
          if (std::max(box.c0, t.c0) == c && std::max(box.r0, t.r0) == r) visit(s, segments[t.segment]);
        }
      }
    }
  }
  for (std::uint32_t w : slanted) {
    if (!wide[w]) continue;
    for (std::size_t j = 0; j < segments.size(); ++j) {
      if (!wide[j] || j > w) visit(segments[w], segments[j]);
    }
  }
}

}  // namespace

CrossingCount countCrossingsAllPairs(const std::vector<CountedLine>& lines) {
  const std::vector<Segment> segments = segmentsOf(lines);
  CrossingCount count;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    for (std::size_t j = i + 1; j < segments.size(); ++j) countPair(segments[i], segments[j], count);
  }
  return count;
}

// Two horizontal pieces, or two vertical ones, never cross properly: their
// boxes meet only when they lie on one line, and then no orientation has a
// sign (each is zero, or not a number when a difference overflows). So only
// horizontal against vertical pairs and pairs with a slanted piece are
// looked at, each pair once, and decided as the all-pairs count decides it.
CrossingCount countCrossings(const std::vector<CountedLine>& lines) {
  const std::vector<Segment> segments = segmentsOf(lines);
  CrossingCount count;
  if (segments.size() < 2) return count;
  const Extent extent(segments);
  const auto decide = [&](const Segment& s, const Segment& t) { countPair(s, t, count); };
  forEachStraightPair(segments, extent, decide);
  forEachSlantedPair(segments, extent, decide);
  return count;
}

}  // namespace geno::layout
