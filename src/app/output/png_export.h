#pragma once

// The PNG image of a drawing, as the image export writes it: twice the
// drawing's size on white. A large genogram's image is hundreds of megabytes
// of pixels, so it is painted and compressed in bands of rows, on every core,
// and never held whole in memory.

#include <QIODevice>

#include "core/notation/drawing.h"

namespace geno::app {

// Writes the drawing painted at `scale` as an 8-bit RGB PNG, with the
// pixels renderDrawing paints. False when the size is empty or too large, or
// when the device refuses the bytes. `bandRows` is the height of a band.
bool writePng(const notation::Drawing& drawing, double scale, QIODevice& out, int bandRows = 128);

}  // namespace geno::app
