#pragma once

// The drawing description: what a genogram looks like, as a tree of plain
// primitives. Every back end (the SVG writer, the QPainter painter of the
// canvas, the image and the printer) reads this one description, so that the
// geometry and the notation are computed once, here, and never twice.
//
// Coordinates are drawing units, y downward. Colours are "#rrggbb" texts.

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/notation/geometry.h"

namespace geno::notation {

struct Stroke {
  std::string colour;
  double width = 1;
  std::vector<double> dash;  // empty: solid
  friend bool operator==(const Stroke&, const Stroke&) = default;
};

// One step of a path. An arc is a circular arc about `centre`, angles in
// degrees as on a clock face turned the mathematical way: 0 at three o'clock,
// positive counter-clockwise on the screen (so −180 from 180 runs over the
// top). The pen must already stand at the arc's start.
struct PathStep {
  enum class Kind { Move, Line, Quad, Arc };
  Kind kind = Kind::Line;
  Point to;          // Move, Line, Quad: end point
  Point control;     // Quad
  Point centre;      // Arc
  double radius = 0;
  double startAngle = 0;
  double sweepAngle = 0;
  friend bool operator==(const PathStep&, const PathStep&) = default;
};

// A polyline, a polygon (closed) or a general path. Arrowheads name a marker
// of the drawing; the one at the start points backwards along the path.
struct Path {
  std::vector<PathStep> steps;
  bool closed = false;
  std::optional<Stroke> stroke;
  std::optional<std::string> fill;
  double fillOpacity = 1;
  std::string markerStart;
  std::string markerEnd;

  // Only Move and Line steps: written as a polyline or polygon.
  bool isPolyline() const;
  friend bool operator==(const Path&, const Path&) = default;
};

struct Circle {
  Point centre;
  double radius = 0;
  std::optional<Stroke> stroke;
  std::optional<std::string> fill;
  friend bool operator==(const Circle&, const Circle&) = default;
};

struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  double cornerRadius = 0;
  std::optional<Stroke> stroke;
  std::optional<std::string> fill;
  double fillOpacity = 1;
  friend bool operator==(const Rect&, const Rect&) = default;
};

enum class Anchor { Start, Middle, End };

struct Text {
  Point at;  // the baseline point the anchor refers to
  std::string text;
  double size = 11;
  int weight = 400;
  bool italic = false;
  Anchor anchor = Anchor::Start;
  std::string fill;
  double haloWidth = 0;  // a white outline painted under the glyphs
  double letterSpacing = 0;
  double compressTo = 0;  // >0: the text is squeezed to exactly this length
  friend bool operator==(const Text&, const Text&) = default;
};

struct Element;

// A group translates, fades or clips what it holds, and carries the marks by
// which a line's drawing is found again (`data-edge`, `data-edge-decor`).
struct Group {
  Point translate;
  double scale = 1;  // applied after the translation, about the group's origin
  double opacity = 1;
  std::string clipId;            // non-empty: children clipped to clipShape
  std::optional<Path> clipShape;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<Element> children;
  friend bool operator==(const Group&, const Group&);
};

struct Element {
  std::variant<Path, Circle, Rect, Text, Group> shape;
  friend bool operator==(const Element&, const Element&) = default;
};

// An arrowhead: the triangle (0, 0), (10, 5), (0, 10) of a 10 × 10 box, its
// reference point put on the end of the path, `size` stroke widths wide.
struct Marker {
  std::string id;
  double size = 5;
  std::string fill;
  friend bool operator==(const Marker&, const Marker&) = default;
};
inline constexpr Point kArrowReference{9, 5};

struct Drawing {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
  std::string fontFamily;
  std::vector<Marker> markers;
  std::vector<Element> elements;
};

// ---------------------------------------------------------------------------
// Small builders, so that the notation code reads like the notation.

Stroke stroke(std::string colour, double width, std::vector<double> dash = {});
Path polyline(std::vector<Point> points, Stroke s);
Path polygon(std::vector<Point> points, std::optional<Stroke> s, std::optional<std::string> fill);
Path line(Point a, Point b, Stroke s);
PathStep moveTo(Point p);
PathStep lineTo(Point p);
PathStep quadTo(Point control, Point p);
PathStep arcAbout(Point centre, double radius, double startAngle, double sweepAngle);
Element element(Path p);
Element element(Circle c);
Element element(Rect r);
Element element(Text t);
Element element(Group g);

}  // namespace geno::notation
