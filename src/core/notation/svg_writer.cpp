/*
 * Turns the shape tree of a drawing into SVG text by appending to one growing string. The document
 * writer puts out the root and the markers, then passes the elements on; each element goes to the
 * writer for its kind, and a group calls back into the same dispatch for its children. Attribute
 * values are escaped in one helper and coordinates are rounded in another, so callers hand over
 * raw text and raw numbers. Elements come out in list order, which in SVG is also the painting
 * order: later ones cover earlier ones.
 */
#include "core/notation/svg_writer.h"

#include <cmath>
#include <numbers>

#include "core/base/number_text.h"

namespace geno::notation {
namespace {

// The leading space lets calls be chained straight after a tag name. The value is escaped here, so
// a caller that escapes first would turn "&" into "&amp;amp;"; the name is written as it stands
// and must already be a valid XML name.
std::string attr(std::string_view name, std::string_view value) {
  std::string out = " ";
  out += name;
  out += "=\"";
  out += escapeXml(value);
  out += '"';
  return out;
}

std::string attr(std::string_view name, double value) { return attr(name, svgNumber(value)); }

std::string pt(Point p) { return svgNumber(p.x) + " " + svgNumber(p.y); }

// Angles run anticlockwise from the right, and y is subtracted because SVG's y axis points down:
// centre (0, 0), radius 10 and 90 degrees give (0, -10).
Point arcPoint(Point centre, double radius, double degrees) {
  const double a = degrees * std::numbers::pi / 180;
  return {centre.x + radius * std::cos(a), centre.y - radius * std::sin(a)};
}

std::string pathData(const Path& path) {
  std::string d;
  for (const PathStep& step : path.steps) {
    if (!d.empty()) d += ' ';
    switch (step.kind) {
      case PathStep::Kind::Move:
        d += "M " + pt(step.to);
        break;
      case PathStep::Kind::Line:
        d += "L " + pt(step.to);
        break;
      case PathStep::Kind::Quad:
        d += "Q " + pt(step.control) + " " + pt(step.to);
        break;
      case PathStep::Kind::Arc: {
        // SVG starts an arc at the current point, so only the end is written and the step before
        // must already stand at startAngle. A start of 0 with a sweep of 270 ends at 270 degrees
        // with the large flag 1 and the direction flag 0. A full turn would end where it starts,
        // which SVG draws as nothing.
        const Point end = arcPoint(step.centre, step.radius, step.startAngle + step.sweepAngle);
        const bool large = std::abs(step.sweepAngle) > 180;
        // A negative sweep turns clockwise on the screen: SVG's positive direction.
        const bool clockwise = step.sweepAngle < 0;
        d += "A " + svgNumber(step.radius) + " " + svgNumber(step.radius) + " 0 " + (large ? "1 " : "0 ") +
             (clockwise ? "1 " : "0 ") + pt(end);
        break;
      }
    }
  }
  if (path.closed) d += " Z";
  return d;
}

std::string strokeAttributes(const std::optional<Stroke>& s) {
  if (!s) return attr("stroke", "none");
  std::string out = attr("stroke", s->colour) + attr("stroke-width", s->width);
  // An empty dash list leaves the attribute out, which gives a solid line; {4, 2} is written as
  // "4,2".
  if (!s->dash.empty()) {
    std::string dash;
    for (double v : s->dash) dash += (dash.empty() ? "" : ",") + svgNumber(v);
    out += attr("stroke-dasharray", dash);
  }
  return out;
}

std::string fillAttributes(const std::optional<std::string>& fill, double opacity) {
  // The explicit "none" matters: SVG fills a shape black when no fill is given.
  if (!fill) return attr("fill", "none");
  std::string out = attr("fill", *fill);
  if (opacity != 1) out += attr("fill-opacity", opacity);
  return out;
}

// Keeps only the end point of each step, so curves would be flattened; writePath calls it only
// once isPolyline has accepted the path.
std::string pointsText(const Path& path) {
  std::string out;
  for (const PathStep& step : path.steps) {
    if (!out.empty()) out += ' ';
    out += svgNumber(step.to.x) + "," + svgNumber(step.to.y);
  }
  return out;
}

// Declared ahead because writeGroup and write call each other.
void write(std::string& out, const Element& element);

void writePath(std::string& out, const Path& path) {
  if (path.isPolyline()) {
    out += path.closed ? "<polygon" : "<polyline";
    out += attr("points", pointsText(path));
  } else {
    out += "<path" + attr("d", pathData(path));
  }
  out += fillAttributes(path.fill, path.fillOpacity) + strokeAttributes(path.stroke);
  if (path.stroke && !path.closed) out += attr("stroke-linejoin", "round");
  // The reference resolves only if a marker with this id is defined in the same document;
  // svgDocument writes those definitions, svgElements alone does not.
  if (!path.markerStart.empty()) out += attr("marker-start", "url(#" + path.markerStart + ")");
  if (!path.markerEnd.empty()) out += attr("marker-end", "url(#" + path.markerEnd + ")");
  out += "/>";
}

void writeText(std::string& out, const Text& text) {
  out += "<text" + attr("x", text.at.x) + attr("y", text.at.y) + attr("font-size", text.size);
  if (text.weight != 400) out += attr("font-weight", std::to_string(text.weight));
  if (text.italic) out += attr("font-style", "italic");
  if (text.anchor == Anchor::Middle) out += attr("text-anchor", "middle");
  if (text.anchor == Anchor::End) out += attr("text-anchor", "end");
  out += attr("fill", text.fill);
  // The halo is a white outline of the glyphs. With paint-order "stroke" it is painted before the
  // fill; otherwise it would eat into the letters. Half its width lies outside the glyph edge.
  if (text.haloWidth > 0) {
    out += attr("stroke", "#ffffff") + attr("stroke-width", text.haloWidth) + attr("stroke-linejoin", "round") +
           attr("paint-order", "stroke");
  }
  if (text.letterSpacing != 0) out += attr("letter-spacing", text.letterSpacing);
  if (text.compressTo > 0) out += attr("textLength", text.compressTo) + attr("lengthAdjust", "spacingAndGlyphs");
  out += ">" + escapeXml(text.text) + "</text>";
}

void writeGroup(std::string& out, const Group& group) {
  std::string transform;
  // SVG applies the rightmost transform first, so children are scaled and then moved: translate 10
  // with scale 2 puts a child's x of 5 at 20. The order must stay, as collect in the overlap count
  // computes the same positions.
  if (group.translate != Point{}) transform = "translate(" + pt(group.translate) + ")";
  if (group.scale != 1) transform += (transform.empty() ? "" : " ") + std::string("scale(") + svgNumber(group.scale) + ")";
  out += "<g";
  if (!transform.empty()) out += attr("transform", transform);
  if (group.opacity != 1) out += attr("opacity", group.opacity);
  for (const auto& [name, value] : group.attributes) out += attr(name, value);
  out += ">";
  // Clipping needs both an id and a shape. The clip shape is written inside the group, so it
  // shares the children's coordinates, and the inner group carries the clip. Ids are looked up
  // across the whole document, so each clipped group needs its own.
  const bool clipped = !group.clipId.empty() && group.clipShape;
  if (clipped) {
    out += "<clipPath" + attr("id", group.clipId) + ">";
    writePath(out, *group.clipShape);
    out += "</clipPath><g" + attr("clip-path", "url(#" + group.clipId + ")") + ">";
  }
  for (const Element& child : group.children) write(out, child);
  if (clipped) out += "</g>";
  out += "</g>";
}

void write(std::string& out, const Element& element) {
  std::visit(
      [&out](const auto& shape) {
        using T = std::decay_t<decltype(shape)>;
        if constexpr (std::is_same_v<T, Path>) {
          writePath(out, shape);
        } else if constexpr (std::is_same_v<T, Circle>) {
          out += "<circle" + attr("cx", shape.centre.x) + attr("cy", shape.centre.y) + attr("r", shape.radius) +
                 fillAttributes(shape.fill, 1) + strokeAttributes(shape.stroke) + "/>";
        } else if constexpr (std::is_same_v<T, Rect>) {
          out += "<rect" + attr("x", shape.x) + attr("y", shape.y) + attr("width", shape.width) +
                 attr("height", shape.height);
          if (shape.cornerRadius > 0) out += attr("rx", shape.cornerRadius);
          out += fillAttributes(shape.fill, shape.fillOpacity) + strokeAttributes(shape.stroke) + "/>";
        } else if constexpr (std::is_same_v<T, Text>) {
          writeText(out, shape);
        } else {
          // The last branch takes whatever kind is left, which must fit writeGroup; a new kind of
          // shape needs its own branch above.
          writeGroup(out, shape);
        }
      },
      element.shape);
}

}  // namespace

std::string svgNumber(double value) {
  double rounded = std::round(value * 1000) / 1000;
  // A tiny negative such as -0.0004 rounds to minus zero, which equals 0 and is replaced by plain
  // 0. NaN and infinities also become 0, since SVG has no notation for them.
  if (rounded == 0 || !std::isfinite(rounded)) rounded = 0;
  return jsNumberText(rounded);
}

std::string escapeXml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Where char is signed, UTF-8 bytes above 0x7F are negative and would pass for control
    // characters below; the unsigned copy keeps accented letters whole.
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        if (u < 0x20 && c != '\t' && c != '\n' && c != '\r') break;
        out += c;
    }
  }
  return out;
}

std::string svgElements(const std::vector<Element>& elements) {
  std::string out;
  for (const Element& element : elements) write(out, element);
  return out;
}

// The arrow is drawn in a 10 by 10 box and scaled to the marker's size, which SVG counts in stroke
// widths of the line by default. "auto-start-reverse" turns it round at a line's start, so one
// definition serves both ends.
std::string svgMarker(const Marker& marker) {
  return "<marker" + attr("id", marker.id) + attr("viewBox", "0 0 10 10") + attr("refX", kArrowReference.x) +
         attr("refY", kArrowReference.y) + attr("markerWidth", marker.size) + attr("markerHeight", marker.size) +
         attr("orient", "auto-start-reverse") + "><path" + attr("d", "M 0 0 L 10 5 L 0 10 z") +
         attr("fill", marker.fill) + "/></marker>";
}

std::string svgDocument(const Drawing& drawing) {
  std::string out = "<svg" + attr("xmlns", "http://www.w3.org/2000/svg") + attr("version", "1.1") +
                    attr("viewBox", svgNumber(drawing.left) + " " + svgNumber(drawing.top) + " " +
                                        svgNumber(drawing.width) + " " + svgNumber(drawing.height)) +
                    attr("width", drawing.width) + attr("height", drawing.height);
  if (!drawing.fontFamily.empty()) out += attr("font-family", drawing.fontFamily);
  out += ">";
  if (!drawing.markers.empty()) {
    out += "<defs>";
    for (const Marker& marker : drawing.markers) out += svgMarker(marker);
    out += "</defs>";
  }
  out += svgElements(drawing.elements);
  out += "</svg>\n";
  return out;
}

}  // namespace geno::notation
