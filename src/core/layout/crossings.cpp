#include "core/layout/crossings.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "core/base/std_compat.h"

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

Segment makeSegment(notation::Point a, notation::Point b, std::size_t lineIndex, const CountedLine& line,
                    Direction direction) {
  return {a,
          b,
          std::min(a.x, b.x),
          std::max(a.x, b.x),
          std::min(a.y, b.y),
          std::max(a.y, b.y),
          static_cast<int>(lineIndex),
          line.unionNode,
          line.couple,
          line.filiation,
          direction};
}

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
        segments[n++] = makeSegment(a, b, l, line, direction);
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

// A filiation line and a couple line entering the union it leaves never
// count against each other.
template <typename Piece>
bool ownUnion(const Piece& s, const Piece& t) {
  return s.unionNode >= 0 && s.unionNode == t.unionNode && ((s.couple && t.filiation) || (s.filiation && t.couple));
}

void tally(bool couple, CrossingCount& count) { ++(couple ? count.conj : count.fil); }

// Adds the pair's crossing, if any, to the count. Both counts decide every
// pair here, so the fast one only has to choose which pairs to look at (but
// for the one shortcut of `countStraightPair`).
void countPair(const Segment& s, const Segment& t, CrossingCount& count) {
  if (s.line == t.line) return;
  if (s.maxX < t.minX || t.maxX < s.minX || s.maxY < t.minY || t.maxY < s.minY) return;
  if (ownUnion(s, t)) return;
  if (!properlyCross(s, t)) return;
  tally(s.couple || t.couple, count);
}

// Bounds of the pieces, and a monotone map of a coordinate into one of a
// number of equal slices between them (coordinates out of range go to the
// first or the last slice).
struct Extent {
  double x0 = std::numeric_limits<double>::infinity();
  double x1 = -std::numeric_limits<double>::infinity();
  double y0 = std::numeric_limits<double>::infinity();
  double y1 = -std::numeric_limits<double>::infinity();

  void add(double minX, double maxX, double minY, double maxY) {
    x0 = std::min(x0, minX);
    x1 = std::max(x1, maxX);
    y0 = std::min(y0, minY);
    y1 = std::max(y1, maxY);
  }
  // Never infinite, even when the difference overflows.
  double width() const { return std::clamp(x1 - x0, 1.0, std::numeric_limits<double>::max()); }
  double height() const { return std::clamp(y1 - y0, 1.0, std::numeric_limits<double>::max()); }
};

class Slices {
 public:
  Slices(double from, double length, std::size_t count)
      : from_(from), per_(static_cast<double>(count) / length), last_(static_cast<double>(count) - 1), count_(count) {}
  std::size_t operator()(double v) const {
    return static_cast<std::size_t>(std::clamp((v - from_) * per_, 0.0, last_));
  }
  std::size_t count() const { return count_; }

 private:
  double from_, per_, last_;
  std::size_t count_;
};

std::size_t sliceCount(double wanted) {
  return wanted >= 1 ? static_cast<std::size_t>(std::min(wanted, 65536.0)) : 1;  // not a number: 1
}

// Calls f(k) for every set bit k, from first to last, of a bit set kept in
// 64-bit words (bit k in word k / 64).
template <typename F>
void forEachSetBit(const std::uint64_t* words, std::size_t first, std::size_t last, F f) {
  for (std::size_t w = first / 64; w <= last / 64; ++w) {
    std::uint64_t word = words[w];
    if (w == first / 64) word &= ~std::uint64_t{0} << (first % 64);
    if (w == last / 64) word &= ~std::uint64_t{0} >> (63 - last % 64);
    for (; word != 0; word &= word - 1) f(w * 64 + static_cast<std::size_t>(std::countr_zero(word)));
  }
}

// --- the fast count -----------------------------------------------------------

// A horizontal or vertical piece as the fast count keeps it: `at` is its
// height (horizontal) or its abscissa (vertical), from < to its extent along
// its direction.
struct Straight {
  double at = 0, from = 0, to = 0;
  int unionNode = -1;
  std::uint32_t line : 29 = 0;  // see kMostLines
  std::uint32_t couple : 1 = 0;
  std::uint32_t filiation : 1 = 0;
  std::uint32_t reversed : 1 = 0;  // drawn from `to` to `from`
};

// Far more than a drawing has; a larger list is counted pair by pair.
constexpr std::size_t kMostLines = std::size_t{1} << 29;

// The piece exactly as the all-pairs count sees it.
Segment segmentOf(const Straight& p, Direction direction) {
  const bool horizontal = direction == Direction::kHorizontal;
  notation::Point a = horizontal ? notation::Point{p.from, p.at} : notation::Point{p.at, p.from};
  notation::Point b = horizontal ? notation::Point{p.to, p.at} : notation::Point{p.at, p.to};
  if (p.reversed) std::swap(a, b);
  return {a,
          b,
          std::min(a.x, b.x),
          std::max(a.x, b.x),
          std::min(a.y, b.y),
          std::max(a.y, b.y),
          static_cast<int>(p.line),
          p.unionNode,
          p.couple != 0,
          p.filiation != 0,
          direction};
}

// Whether every coordinate seen is zero or of a magnitude between 1e-100 and
// 1e100, far from both overflow and underflow (see countStraightPair). The
// bits of a positive double rank as its value does, so it keeps the largest
// magnitude's bits and the smallest nonzero one's.
class Moderation {
 public:
  void see(double v) {
    const std::uint64_t m = compat::bitCast<std::uint64_t>(v) & ~(std::uint64_t{1} << 63);
    largest_ = std::max(largest_, m);
    smallestLess1_ = std::min(smallestLess1_, m - 1);  // zero wraps around to the largest value
  }
  bool moderate() const {
    return largest_ <= compat::bitCast<std::uint64_t>(1e100) &&
           smallestLess1_ >= compat::bitCast<std::uint64_t>(1e-100) - 1;
  }

 private:
  std::uint64_t largest_ = 0;
  std::uint64_t smallestLess1_ = UINT64_MAX;
};

// The pieces of the lines sorted by direction, in one pass; the same pieces
// as segmentsOf.
struct Pieces {
  std::vector<Straight> horizontal;
  std::vector<Straight> vertical;
  std::vector<Segment> slanted;
  Extent extent;
  double verticalLength = 0;  // of all the vertical pieces together
  bool moderate = true;       // as Moderation says of the horizontal and vertical pieces
};

Pieces piecesOf(const std::vector<CountedLine>& lines) {
  Pieces pieces;
  std::size_t points = 0;
  for (const CountedLine& line : lines) {
    for (const notation::Polyline& stroke : line.strokes) points += stroke.size();
  }
  pieces.horizontal.reserve(points);
  pieces.vertical.reserve(points);
  Moderation moderation;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const CountedLine& line = lines[l];
    Straight piece;
    piece.unionNode = line.unionNode;
    piece.line = static_cast<std::uint32_t>(l);
    piece.couple = line.couple;
    piece.filiation = line.filiation;
    for (const notation::Polyline& stroke : line.strokes) {
      for (std::size_t k = 0; k + 1 < stroke.size(); ++k) {
        const notation::Point a = stroke[k];
        const notation::Point b = stroke[k + 1];
        if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) continue;
        if (a.y == b.y) {
          if (a.x == b.x) continue;
          piece.at = a.y;
          piece.reversed = b.x < a.x;
          piece.from = std::min(a.x, b.x);
          piece.to = std::max(a.x, b.x);
          pieces.extent.add(piece.from, piece.to, a.y, a.y);
          pieces.horizontal.push_back(piece);
        } else if (a.x == b.x) {
          piece.at = a.x;
          piece.reversed = b.y < a.y;
          piece.from = std::min(a.y, b.y);
          piece.to = std::max(a.y, b.y);
          pieces.extent.add(a.x, a.x, piece.from, piece.to);
          pieces.verticalLength += piece.to - piece.from;
          pieces.vertical.push_back(piece);
        } else {
          const Segment s = makeSegment(a, b, l, line, Direction::kSlanted);
          pieces.extent.add(s.minX, s.maxX, s.minY, s.maxY);
          pieces.slanted.push_back(s);
          continue;
        }
        moderation.see(piece.at);
        moderation.see(piece.from);
        moderation.see(piece.to);
      }
    }
  }
  pieces.moderate = moderation.moderate();
  return pieces;
}

// Decides a horizontal against a vertical piece that the sweep found each
// lying strictly inside the other's extent.
//
// The all-pairs count decides such a pair by the signs of four orientations;
// with the horizontal piece h at height y from x0 to x1 and the vertical one
// at x from y0 to y1, two of them are
//   (x1 - x0) * (y0 - y) - 0 * (x - x0) and (x1 - x0) * (y1 - y) - 0 * (x - x0)
// (up to the order of the ends, which only negates both), the other two
// alike. When every coordinate is zero or of a magnitude between 1e-100 and
// 1e100, every coordinate is a multiple of 2^-385, so a difference of two
// distinct ones lies between 2^-385 and 2e100, a product of two between
// 2^-770 and 4e200: nothing overflows nor underflows to zero, and the signs
// are those of the differences, which the strict insideness fixes as
// opposite. So in a moderate drawing such a pair crosses properly, and only
// the line and union exemptions remain; otherwise it is decided as the
// all-pairs count decides it.
void countStraightPair(const Straight& h, const Straight& v, bool moderateDrawing, CrossingCount& count) {
  if (moderateDrawing) {
    if (h.line == v.line || ownUnion(h, v)) return;
    tally(h.couple || v.couple, count);
  } else {
    countPair(segmentOf(h, Direction::kHorizontal), segmentOf(v, Direction::kVertical), count);
  }
}

// The items sorted by key: a counting sort into about one slice of the keys'
// range per item, after which, if that left them out of order (a slice
// holding several keys), each slice is sorted on its own.
template <typename T, typename Key>
std::vector<T> sortedBy(const std::vector<T>& items, double from, double length, Key key) {
  const Slices slices(from, length, sliceCount(static_cast<double>(items.size())));
  std::vector<std::uint32_t> start(slices.count() + 1, 0);
  for (const T& item : items) ++start[slices(key(item)) + 1];
  for (std::size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
  std::vector<T> sorted(items.size());
  {
    std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
    for (const T& item : items) sorted[fill[slices(key(item))]++] = item;
  }
  const auto byKey = [&](const T& u, const T& v) { return key(u) < key(v); };
  if (!std::is_sorted(sorted.begin(), sorted.end(), byKey)) {
    for (std::size_t k = 0; k + 1 < start.size(); ++k)
      std::sort(sorted.begin() + start[k], sorted.begin() + start[k + 1], byKey);
  }
  return sorted;
}

// The horizontal pieces by height, the vertical ones by top and by column.
struct Sorted {
  std::vector<Straight> horizontal;  // by height
  std::vector<Straight> vertical;    // by top
  // Columns of x, about twice as many as vertical pieces cross a height on
  // average: more would leave the sweep visiting more columns, fewer
  // looking at more pieces outside a horizontal piece's extent.
  Slices columns;
  // Column c holds the vertical pieces from columnStart[c] to columnStart[c + 1] - 1
  // of a list by column (see verticalByColumn).
  std::vector<std::uint32_t> columnStart;

  explicit Sorted(const Pieces& pieces)
      : horizontal(sortedBy(pieces.horizontal, pieces.extent.y0, pieces.extent.height(),
                            [](const Straight& h) { return h.at; })),
        vertical(sortedBy(pieces.vertical, pieces.extent.y0, pieces.extent.height(),
                          [](const Straight& v) { return v.from; })),
        columns(pieces.extent.x0, pieces.extent.width(),
                sliceCount(2 * pieces.verticalLength / pieces.extent.height())),
        columnStart(columns.count() + 1, 0) {
    for (const Straight& v : vertical) ++columnStart[columns(v.at) + 1];
    for (std::size_t c = 1; c <= columns.count(); ++c) columnStart[c] += columnStart[c - 1];
  }

  std::vector<Straight> verticalByColumn() const {
    std::vector<Straight> byColumn(vertical.size());
    std::vector<std::uint32_t> fill(columnStart.begin(), columnStart.end() - 1);
    for (const Straight& v : vertical) byColumn[fill[columns(v.at)]++] = v;
    return byColumn;
  }
};

// Every horizontal against vertical pair where each piece's position lies
// strictly inside the other's extent: the only such pairs that may cross
// (two horizontal pieces, or two vertical ones, meet only on one line, where
// no orientation has a sign; and a pair that only touches, such as the lines
// of one sibship meeting at the sibship's bar, has an orientation of zero).
//
// A sweep down the drawing: before a horizontal piece looks, the vertical
// pieces starting strictly above it join their column. It looks in the
// columns under its extent that hold any (a bit per column says so), drops
// the vertical pieces that end at or above it, which no later piece can
// need, and takes the ones strictly inside its extent.
template <typename Visit>
void forEachStraightPair(const Sorted& sorted, Visit visit) {
  const Slices& columns = sorted.columns;
  // A column's pieces in the sweep fill its room from its start, in no order.
  std::vector<Straight> standing(sorted.vertical.size());
  std::vector<std::uint32_t> columnEnd(sorted.columnStart.begin(), sorted.columnStart.end() - 1);
  std::vector<std::uint64_t> held((columns.count() + 63) / 64, 0);
  std::size_t next = 0;
  for (const Straight& h : sorted.horizontal) {
    for (; next < sorted.vertical.size() && sorted.vertical[next].from < h.at; ++next) {
      const Straight& v = sorted.vertical[next];
      const std::size_t c = columns(v.at);
      standing[columnEnd[c]++] = v;
      held[c / 64] |= std::uint64_t{1} << (c % 64);
    }
    forEachSetBit(held.data(), columns(h.from), columns(h.to), [&](std::size_t c) {
      std::uint32_t& end = columnEnd[c];
      for (std::uint32_t i = sorted.columnStart[c]; i < end;) {
        const Straight& v = standing[i];
        if (v.to <= h.at) {
          standing[i] = standing[--end];
          continue;
        }
        if (h.from < v.at && v.at < h.to) visit(h, v);
        ++i;
      }
      if (end == sorted.columnStart[c]) held[c / 64] &= ~(std::uint64_t{1} << (c % 64));
    });
  }
}

// Every pair of pieces, one of them slanted (twin brackets, curves: few),
// whose boxes meet, each once: each slanted piece looks for the horizontal
// pieces at the heights its box covers, the vertical pieces in the columns
// it covers, and the slanted pieces after it in the order of their left end
// that start before its right end.
template <typename Visit>
void forEachSlantedPair(const Pieces& pieces, const Sorted& sorted, Visit visit) {
  if (pieces.slanted.empty()) return;
  const auto meet = [](const Segment& s, double minX, double maxX, double minY, double maxY) {
    return s.minX <= maxX && minX <= s.maxX && s.minY <= maxY && minY <= s.maxY;
  };
  const std::vector<Straight> byColumn = sorted.verticalByColumn();
  std::vector<Segment> slanted = pieces.slanted;
  std::sort(slanted.begin(), slanted.end(), [](const Segment& s, const Segment& t) { return s.minX < t.minX; });
  for (auto s = slanted.begin(); s != slanted.end(); ++s) {
    const std::vector<Straight>& byHeight = sorted.horizontal;
    const auto first =
        std::partition_point(byHeight.begin(), byHeight.end(), [&](const Straight& h) { return h.at < s->minY; });
    const auto last = std::partition_point(first, byHeight.end(), [&](const Straight& h) { return h.at <= s->maxY; });
    for (auto h = first; h != last; ++h) {
      if (meet(*s, h->from, h->to, h->at, h->at)) visit(*s, segmentOf(*h, Direction::kHorizontal));
    }
    for (std::size_t c = sorted.columns(s->minX), lastColumn = sorted.columns(s->maxX); c <= lastColumn; ++c) {
      for (std::uint32_t k = sorted.columnStart[c]; k < sorted.columnStart[c + 1]; ++k) {
        const Straight& v = byColumn[k];
        if (meet(*s, v.at, v.at, v.from, v.to)) visit(*s, segmentOf(v, Direction::kVertical));
      }
    }
    for (auto t = s + 1; t != slanted.end() && t->minX <= s->maxX; ++t) {
      if (meet(*s, t->minX, t->maxX, t->minY, t->maxY)) visit(*s, *t);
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

CrossingCount countCrossings(const std::vector<CountedLine>& lines) {
  if (lines.size() >= kMostLines) return countCrossingsAllPairs(lines);
  const Pieces pieces = piecesOf(lines);
  CrossingCount count;
  const Sorted sorted(pieces);
  forEachStraightPair(sorted,
                      [&](const Straight& h, const Straight& v) { countStraightPair(h, v, pieces.moderate, count); });
  forEachSlantedPair(pieces, sorted, [&](const Segment& s, const Segment& t) { countPair(s, t, count); });
  return count;
}

long long strictInversions(std::vector<double>& values, std::vector<double>& buffer) {
  buffer.resize(values.size());
  long long count = 0;
  for (std::size_t width = 1; width < values.size(); width *= 2) {
    for (std::size_t lo = 0; lo + width < values.size(); lo += 2 * width) {
      const std::size_t mid = lo + width;
      const std::size_t hi = std::min(lo + 2 * width, values.size());
      std::size_t i = lo;
      std::size_t j = mid;
      std::size_t k = lo;
      while (i < mid && j < hi) {
        if (values[j] < values[i]) {
          count += static_cast<long long>(mid - i);
          buffer[k++] = values[j++];
        } else {
          buffer[k++] = values[i++];
        }
      }
      while (i < mid) buffer[k++] = values[i++];
      while (j < hi) buffer[k++] = values[j++];
      std::copy(buffer.begin() + static_cast<std::ptrdiff_t>(lo), buffer.begin() + static_cast<std::ptrdiff_t>(hi),
                values.begin() + static_cast<std::ptrdiff_t>(lo));
    }
  }
  return count;
}

}  // namespace geno::layout
