#pragma once

// The look of a relation line: the quality's colour, width, dash, parallel
// strokes, zigzag, cut and arrows; the structural dash; the couple slashes;
// the label written along the line; and the line signature, by which the
// legend, the link inspector and the analysis tell whether a quality shows.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/document/model.h"
#include "core/notation/drawing.h"

namespace geno::notation {

namespace colour {
inline constexpr std::string_view kInk = "#1f2937";
inline constexpr std::string_view kWhite = "#ffffff";
inline constexpr std::string_view kGreen = "#059669";
inline constexpr std::string_view kGrey = "#6b7280";
inline constexpr std::string_view kRed = "#dc2626";
inline constexpr std::string_view kAbuse = "#b91c1c";
inline constexpr std::string_view kTeal = "#0f766e";
}  // namespace colour

// "encre", "vert", "gris", "rouge", "abus" → colour; ink for anything else.
std::string_view teinteColour(std::string_view teinte);

enum class Cut { None, Cut, CutAndBridge };

struct QualityStyle {
  std::string_view teinte;
  double width = 2;
  std::vector<double> dash;
  bool zigzag = false;
  int strokes = 1;
  Cut cut = Cut::None;
  bool arrow = false;
};

// Unknown and missing qualities are drawn as "normale".
QualityStyle qualityStyle(std::string_view emotionalType);
// The dash a structural type imposes (filiations: by kind); empty for none.
std::vector<double> structuralDash(std::string_view structuralType, std::string_view filiationKind);

// What is actually drawn for an edge: on a structural type the quality gives
// only its colour and width (one stroke, the structural dash); on "normal"
// and "germain" lines every element of the quality applies.
QualityStyle lineStyle(const doc::EdgeData& data);

// Signature of the drawn look; two data with equal signatures look the same.
std::string lineSignature(const doc::EdgeData& data);
// A quality other than "normale" that this line cannot show.
bool isMutedQuality(const doc::EdgeData& data);
// The candidates other than the line's own quality that would look the same
// (or differ only by less than 1 in width) on this line.
std::vector<std::string> lookAlikeQualities(const doc::EdgeData& data, std::span<const std::string_view> candidates);

// The text written along a line (dates of the couple, period, or free label).
std::string lineLabelText(const doc::EdgeData& data);

// Arrows on an abuse line: at the end for "aToB" and "mutuelle", at the start
// for "bToA" and "mutuelle".
struct ArrowEnds {
  bool start = false;
  bool end = false;
};
ArrowEnds arrowEnds(const QualityStyle& style, std::string_view direction);

// Numbers that differ between the canvas and the standalone drawing.
struct SegmentGeometry {
  int zigzagSteps = 12;
  double zigzagAmplitude = 7;
  double cutBar = 9;
  double bridgeReach = 4.5;
  double bridgeHeight = 18;
};

// The quality drawn on the straight segment p0 → p1: parallel strokes, cut
// and bridge, zigzag, or the plain dashed line; `arrowMarker` names the
// arrowhead put on the ends `arrows` asks for.
std::vector<Element> qualityOnSegment(Point p0, Point p1, const QualityStyle& style, ArrowEnds arrows,
                                      const std::string& arrowMarker, const SegmentGeometry& geometry = {});

// The same along a route of several segments (a line taken round the
// symbols under its row): the strokes follow the whole route, the parallel
// ones with mitred corners; the zigzag, the cut and its bridge sit on the
// route's longest segment, its run; the arrows on the route's ends. A route
// of two points is the segment above.
std::vector<Element> qualityOnRoute(const Polyline& route, const QualityStyle& style, ArrowEnds arrows,
                                    const std::string& arrowMarker, const SegmentGeometry& geometry = {});
// The first of a route's longest segments, by the index of its first point.
std::size_t longestSegment(const Polyline& route);
// The route moved sideways by `offset` along each segment's unit normal
// (−dy, dx), the corners mitred.
Polyline offsetRoute(const Polyline& route, double offset);

// Points of a zigzag: `steps` equal steps, inner point i moved by +amplitude
// at even i and −amplitude at odd i, across the segment's main direction.
std::vector<Point> zigzagPoints(Point p0, Point p1, int steps, double amplitude);

// The separation slash or the two divorce slashes at a couple mark; nothing
// for any other type.
std::vector<Element> coupleSlashes(Point mark, std::string_view structuralType);

// Estimated width of a text: 5.99 per UTF-16 unit at size 11. The drawing's
// rules (name compression, label wrapping, frame label backgrounds, the
// mention's lines) are stated in this measure, whatever font renders them.
double estimatedTextWidth(std::string_view text, double size);

// The width a text takes at most in the common sans fonts: the sum of its
// characters' advances in DejaVu Sans, the widest of them and the one the
// images are painted with (kerning only brings letters closer); a character
// the table lacks counts one em. For fitting our own additions (the legend's
// columns) where a text must not overrun, not for the rules above.
double renderedTextWidth(std::string_view text, double size);
// How much wider the bold cut (weight 600 and over) draws the same text.
inline constexpr double kBoldWidening = 1.1;

// A couple label wrapped into lines for the space between the partners:
// whole when it fits, else split at each " — " and wrapped at spaces.
std::vector<std::string> wrapCoupleLabel(std::string_view text, double availableWidth);

}  // namespace geno::notation
