/*
 * Builds the drawing tree by value: step builders fill one PathStep, polyline strings steps into a
 * Path, and line and polygon are made from polyline. The element overloads then wrap a finished
 * shape for a Group or Drawing to hold. Nothing is shared between calls.
 */
#include "core/notation/drawing.h"

namespace geno::notation {

// Written out here because Element is still incomplete where Group is declared; comparing the
// children recurses through nested groups.
bool operator==(const Group& a, const Group& b) {
  return a.translate == b.translate && a.scale == b.scale && a.opacity == b.opacity && a.clipId == b.clipId && a.clipShape == b.clipShape &&
         a.attributes == b.attributes && a.children == b.children;
}

// False for an empty path or one that starts without a Move. Later Moves are accepted, so several
// separate runs still count.
bool Path::isPolyline() const {
  for (const PathStep& step : steps) {
    if (step.kind != PathStep::Kind::Move && step.kind != PathStep::Kind::Line) return false;
  }
  return !steps.empty() && steps.front().kind == PathStep::Kind::Move;
}

Stroke stroke(std::string colour, double width, std::vector<double> dash) {
  return Stroke{std::move(colour), width, std::move(dash)};
}

Path polyline(std::vector<Point> points, Stroke s) {
  Path path;
  // No points give no steps; one point gives a lone Move.
  for (std::size_t i = 0; i < points.size(); ++i) {
    path.steps.push_back(i == 0 ? moveTo(points[i]) : lineTo(points[i]));
  }
  path.stroke = std::move(s);
  return path;
}

Path polygon(std::vector<Point> points, std::optional<Stroke> s, std::optional<std::string> fill) {
  Path path = polyline(std::move(points), Stroke{});
  path.closed = true;
  // Replaces the placeholder stroke; nullopt leaves no outline.
  path.stroke = std::move(s);
  path.fill = std::move(fill);
  return path;
}

Path line(Point a, Point b, Stroke s) { return polyline({a, b}, std::move(s)); }

PathStep moveTo(Point p) {
  PathStep step;
  step.kind = PathStep::Kind::Move;
  step.to = p;
  return step;
}

// Relies on PathStep's default kind, Line.
PathStep lineTo(Point p) {
  PathStep step;
  step.to = p;
  return step;
}

PathStep quadTo(Point control, Point p) {
  PathStep step;
  step.kind = PathStep::Kind::Quad;
  step.control = control;
  step.to = p;
  return step;
}

// Leaves `to` at its default, so the end must be worked out: centre (0, 0), radius 10, start 180,
// sweep −180 ends at (10, 0).
PathStep arcAbout(Point centre, double radius, double startAngle, double sweepAngle) {
  PathStep step;
  step.kind = PathStep::Kind::Arc;
  step.centre = centre;
  step.radius = radius;
  step.startAngle = startAngle;
  step.sweepAngle = sweepAngle;
  return step;
}

Element element(Path p) { return Element{std::move(p)}; }
Element element(Circle c) { return Element{std::move(c)}; }
Element element(Rect r) { return Element{std::move(r)}; }
Element element(Text t) { return Element{std::move(t)}; }
Element element(Group g) { return Element{std::move(g)}; }

}  // namespace geno::notation
