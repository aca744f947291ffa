#pragma once

// A measure of a finished drawing: how many of its texts stand over a person's
// symbol or over another text, so that a layout can be checked for labels
// that no one can read.

#include <vector>

#include "core/document/model.h"
#include "core/notation/drawing.h"

namespace geno::notation {

struct TextBox {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
};

// The box a text takes in the drawing: its rendered width (DejaVu Sans, a
// tenth more for bold), from 0.75 of its size above the baseline to 0.25
// below.
TextBox textBox(const Text& text);

// Every text of the drawing, in drawing coordinates.
std::vector<TextBox> drawingTexts(const Drawing& drawing);

// The texts whose box overlaps another text's box or a person's 60 × 60
// symbol box; a text wholly inside a symbol is that symbol's own (the age
// written in it) and does not count. Touching does not count.
int countTextOverlaps(const Drawing& drawing, const std::vector<doc::Node>& nodes);

}  // namespace geno::notation
