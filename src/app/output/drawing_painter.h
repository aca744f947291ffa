#pragma once

// Paints a drawing description with QPainter: the canvas, the PNG image and
// the printer all go through here, so that they show exactly what the SVG
// writer writes. Needs only Qt Gui (no widgets), and a QGuiApplication for
// the fonts.

#include <QImage>
#include <QPainter>

#include "core/notation/drawing.h"

namespace geno::app {

// Paints the elements in drawing units onto the painter's current transform.
void paintElements(QPainter& painter, const notation::Drawing& drawing);

// The whole drawing at `scale` times its size, on white: the image export
// uses 2. A null image when the size is empty or too large to allocate.
QImage renderDrawing(const notation::Drawing& drawing, double scale = 2);

}  // namespace geno::app
