#pragma once

// Paints a drawing description with QPainter: the canvas, the PNG image and
// the printer all go through here, so that they show exactly what the SVG
// writer writes. Needs only Qt Gui (no widgets), and a QGuiApplication for
// the fonts.

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <vector>

#include "core/notation/drawing.h"

namespace geno::app {

// Paints the elements in drawing units onto the painter's current transform.
void paintElements(QPainter& painter, const notation::Drawing& drawing);
// The same for the canvas, which paints area by area (tiles): dashes are
// laid out along each outline by us, so that every area shows the same ones,
// and only those the painter's device (and clip) shows are made. Not for
// recording into a picture, which would keep every dash.
void paintCanvasElements(QPainter& painter, const notation::Drawing& drawing);
// The same for a document (the printer, a PDF): texts are written as text,
// so that they stay sharp, searchable and small, instead of as outlines.
void paintDocument(QPainter& painter, const notation::Drawing& drawing);

// The whole drawing at `scale` times its size, on white: the image export
// uses 2. A null image when the size is empty or too large to allocate.
QImage renderDrawing(const notation::Drawing& drawing, double scale = 2);

// Where an element may leave ink, in its parent's units (a group's children
// in the group's own), computed once so that painting a large drawing piece
// by piece skips what lies outside each piece.
struct ElementBounds {
  QRectF box;
  std::vector<ElementBounds> children;
};
std::vector<ElementBounds> elementBounds(const notation::Drawing& drawing);

// The size of the drawing painted at `scale` (rounded): what renderDrawing
// returns, and what a band of rows is a part of.
QSize paintedSize(const notation::Drawing& drawing, double scale);

// Whether anything may leave ink on the image rows from `firstRow` on, `rows`
// of them, of the drawing painted at `scale`.
bool rowsHaveInk(const notation::Drawing& drawing, const std::vector<ElementBounds>& bounds, double scale, int firstRow,
                 int rows);

// Paints the image rows from `firstRow` on, as many as `band` holds, of the
// drawing painted at `scale` (the same pixels as renderDrawing's rows),
// onto `band` filled white first.
void paintRows(QImage& band, const notation::Drawing& drawing, const std::vector<ElementBounds>& bounds, double scale,
               int firstRow);

}  // namespace geno::app
