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
  std::vector<Segment> segments(points);  // more than enough: cut to size below
  std::size_t n = 0;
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
        segments[n++] = {a,
                         b,
                         std::min(a.x, b.x),
                         std::max(a.x, b.x),
                         std::min(a.y, b.y),
                         std::max(a.y, b.y),
                         static_cast<int>(l),
                         line.unionNode,
                         line.couple,
                         line.filiation,
                         direction};
      }
    }
  }
  segments.resize(n);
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

constexpr std::uint32_t kNone = UINT32_MAX;

// An entry of the sweep's lists of pieces by column; x is a vertical
// piece's, at hand for the first test.
struct Entry {
  double x = 0;
  std::uint32_t segment = kNone;
  std::uint32_t next = kNone;
  std::uint32_t previous = kNone;
};

// One sweep down the drawing finds every pair that may cross.
//
// Horizontal against vertical pieces, the bulk of a genogram's lines: such a
// pair crosses properly only when each piece's position lies strictly inside
// the other's extent (the signs of the orientations say exactly that). The
// sweep keeps the vertical pieces whose extent strictly holds the current
// height, by column of x; each horizontal piece looks in the columns under
// its own extent. Pieces that only touch, such as the lines of one sibship
// meeting at the sibship's bar, are never looked at.
//
// Slanted pieces (twin brackets, curves: few) are kept from their top to
// their bottom, ends included, in every column their x range covers, and
// meet every piece whose box meets theirs: a horizontal piece when it looks,
// a vertical or slanted piece when the later of the two enters. A pair that
// shares several columns is taken in the leftmost one only.
template <typename Visit>
void forEachPair(const std::vector<Segment>& segments, const Extent& extent, Visit visit) {
  // The order of the events at one height: slanted pieces enter, vertical
  // pieces ending there leave, horizontal pieces look, vertical pieces
  // starting there enter, slanted pieces leave.
  enum Kind : std::uint8_t { kSlantEnter, kLeave, kLook, kEnter, kSlantLeave, kKinds };
  struct Event {
    double y;
    Kind kind;
    std::uint32_t segment;
  };
  std::size_t uprights = 0;
  for (const Segment& s : segments) uprights += s.direction != Direction::kHorizontal;
  std::vector<Event> events(segments.size() + uprights);
  for (std::size_t i = 0, n = 0; i < segments.size(); ++i) {
    const Segment& s = segments[i];
    const auto index = static_cast<std::uint32_t>(i);
    switch (s.direction) {
      case Direction::kHorizontal:
        events[n++] = {s.a.y, kLook, index};
        break;
      case Direction::kVertical:
        events[n++] = {s.minY, kEnter, index};
        events[n++] = {s.maxY, kLeave, index};
        break;
      case Direction::kSlanted:
        events[n++] = {s.minY, kSlantEnter, index};
        events[n++] = {s.maxY, kSlantLeave, index};
        break;
    }
  }

  // Sorted by height and kind: a counting sort into about one bucket per
  // event, each bucket split by kind; the few buckets that hold more than one
  // height are then sorted on their own.
  const Slices buckets(extent.y0, extent.height(), static_cast<int>(events.size() / kKinds + 1));
  const auto slot = [&](const Event& e) { return static_cast<std::size_t>(buckets(e.y)) * kKinds + e.kind; };
  std::vector<std::uint32_t> start(kKinds * static_cast<std::size_t>(buckets.count()) + 1, 0);
  for (const Event& e : events) ++start[slot(e) + 1];
  for (std::size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
  std::vector<Event> sorted(events.size());
  {
    std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
    for (const Event& e : events) sorted[fill[slot(e)]++] = e;
  }
  for (std::size_t k = 0; k + kKinds < start.size(); k += kKinds) {
    const auto first = sorted.begin() + start[k];
    const auto last = sorted.begin() + start[k + kKinds];
    if (std::any_of(first, last, [&](const Event& e) { return e.y != first->y; })) {
      std::sort(first, last, [](const Event& u, const Event& v) { return u.y != v.y ? u.y < v.y : u.kind < v.kind; });
    }
  }

  // The pieces in the sweep, by column: doubly linked lists per column, one
  // of vertical pieces and one of slanted pieces, through entries of a pool.
  // A vertical piece has the entry of its own index; a slanted piece one
  // entry per column, from firstEntry on.
  const Slices columns(extent.x0, extent.width(),
                       static_cast<int>(std::clamp(std::sqrt(static_cast<double>(uprights)) * 4, 1.0, 65536.0)));
  const auto columnOf = [&](double x) { return static_cast<std::size_t>(columns(x)); };
  std::size_t entries = segments.size();
  for (const Segment& s : segments) {
    if (s.direction == Direction::kSlanted) entries += columnOf(s.maxX) - columnOf(s.minX) + 1;
  }
  std::vector<Entry> pool(segments.size());
  pool.reserve(entries);
  std::vector<std::uint32_t> firstEntry(segments.size(), kNone);
  std::vector<std::uint32_t> verticalHead(static_cast<std::size_t>(columns.count()), kNone);
  std::vector<std::uint32_t> slantedHead(static_cast<std::size_t>(columns.count()), kNone);
  const auto link = [&](std::uint32_t& head, std::uint32_t entry, std::uint32_t segment) {
    pool[entry] = {segments[segment].a.x, segment, head, kNone};
    if (head != kNone) pool[head].previous = entry;
    head = entry;
  };
  const auto unlink = [&](std::uint32_t& head, std::uint32_t entry) {
    const Entry e = pool[entry];
    (e.previous != kNone ? pool[e.previous].next : head) = e.next;
    if (e.next != kNone) pool[e.next].previous = e.previous;
  };
  // Visits the slanted pieces in `column`, the leftmost column they share
  // with the piece s, whose own columns start at `from`.
  const auto meetSlanted = [&](const Segment& s, std::size_t from, std::size_t column) {
    for (std::uint32_t k = slantedHead[column]; k != kNone; k = pool[k].next) {
      const Segment& t = segments[pool[k].segment];
      if (std::max(from, columnOf(t.minX)) == column) visit(s, t);
    }
  };

  for (const Event& e : sorted) {
    const Segment& s = segments[e.segment];
    switch (e.kind) {
      case kEnter: {
        const std::size_t column = columnOf(s.a.x);
        meetSlanted(s, column, column);
        link(verticalHead[column], e.segment, e.segment);
        break;
      }
      case kLeave:
        unlink(verticalHead[columnOf(s.a.x)], e.segment);
        break;
      case kSlantEnter: {
        const std::size_t from = columnOf(s.minX);
        const std::size_t to = columnOf(s.maxX);
        firstEntry[e.segment] = static_cast<std::uint32_t>(pool.size());
        for (std::size_t c = from; c <= to; ++c) {
          for (std::uint32_t k = verticalHead[c]; k != kNone; k = pool[k].next) visit(s, segments[pool[k].segment]);
          meetSlanted(s, from, c);
          pool.emplace_back();
          link(slantedHead[c], static_cast<std::uint32_t>(pool.size() - 1), e.segment);
        }
        break;
      }
      case kSlantLeave:
        for (std::size_t c = columnOf(s.minX), k = firstEntry[e.segment]; c <= columnOf(s.maxX); ++c, ++k) {
          unlink(slantedHead[c], static_cast<std::uint32_t>(k));
        }
        break;
      case kLook: {
        const std::size_t from = columnOf(s.minX);
        const std::size_t to = columnOf(s.maxX);
        for (std::size_t c = from; c <= to; ++c) {
          for (std::uint32_t k = verticalHead[c]; k != kNone; k = pool[k].next) {
            const Entry& v = pool[k];
            if (s.minX < v.x && v.x < s.maxX) visit(s, segments[v.segment]);
          }
          if (slantedHead[c] != kNone) meetSlanted(s, from, c);
        }
        break;
      }
      case kKinds:
        break;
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
  forEachPair(segments, Extent(segments), [&](const Segment& s, const Segment& t) { countPair(s, t, count); });
  return count;
}

}  // namespace geno::layout
