#pragma once

// Writes a drawing description as SVG 1.1 text that stands on its own: no
// external style sheet, font or image; every text escaped.

#include <string>
#include <string_view>
#include <vector>

#include "core/notation/drawing.h"

namespace geno::notation {

// The markup of a list of elements, without the document around them.
std::string svgElements(const std::vector<Element>& elements);
// A complete SVG document: root with view box, size and font family, the
// marker definitions, then the elements.
std::string svgDocument(const Drawing& drawing);
// The definition of one arrowhead marker.
std::string svgMarker(const Marker& marker);

// Text made safe for XML character data and attribute values: &, <, >, " and '
// escaped, characters XML cannot carry (C0 controls other than tab and line
// breaks) dropped.
std::string escapeXml(std::string_view text);
// A number as the drawing writes it: JavaScript form, at most 3 decimals.
std::string svgNumber(double value);

}  // namespace geno::notation
