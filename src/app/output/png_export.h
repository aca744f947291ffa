#pragma once

// The PNG image of a drawing, as the image export writes it: twice the
// drawing's size on white. A large genogram's image is hundreds of megabytes
// of pixels, so it is painted and compressed in bands of rows, on every core,
// and never held whole in memory.

#include <QIODevice>
#include <optional>
#include <string>

#include "core/notation/drawing.h"

namespace geno::app {

// The image's pixels are bounded whatever the distances in the genogram (two
// persons a billion units apart are a valid file): past these, the image is
// painted smaller, so that any genogram comes out in seconds and a bounded
// memory, and an image viewer can open it. A side stays well inside the
// coordinates the painter rasterises directly: past them it clips every long
// path first, many times slower.
inline constexpr int kLongestImageSide = 16384;
inline constexpr double kMostImagePixels = 48e6;

// The scale the image is painted at: `wanted` (the export's 2), or less when
// that would pass the bounds, and then `reduced`. Zero when the drawing has
// no finite size.
struct ImageScale {
  double scale = 0;
  bool reduced = false;
};
ImageScale imageScale(const notation::Drawing& drawing, double wanted = 2);

// The PNG file of the drawing painted at `scale`; nothing when the size is
// empty or too large, or when memory runs out.
std::optional<std::string> pngBytes(const notation::Drawing& drawing, double scale, int bandRows = 128);

// Writes the drawing painted at `scale` as an 8-bit RGB PNG, with the
// pixels renderDrawing paints. False when the size is empty or too large, or
// when the device refuses the bytes. `bandRows` is the height of a band.
bool writePng(const notation::Drawing& drawing, double scale, QIODevice& out, int bandRows = 128);

}  // namespace geno::app
