/*
 * Draws the program's pictograms with painter strokes instead of loading image files, so each can
 * be made in any size and colour. One function sets up a transparent pixmap, a scaled painter and
 * a round-capped pen, then a switch draws the shape in grid units. The icon function calls it once
 * per size. Shapes are outlines without fill, so lines that overlap show through one another.
 */
#include "app/kit/icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

namespace geno::app {

QPixmap pictogram(Pictogram kind, int size, const QColor& colour) {
  const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
  // The pixmap holds device pixels while drawing stays in logical ones: size 16 at ratio 1.5 gives
  // 24 pixels a side, still addressed as 16.
  QPixmap pixmap(QSize(size, size) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  // A new pixmap's content is undefined, so it is cleared before anything is drawn.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // Drawn on a 24-unit grid.
  painter.scale(size / 24.0, size / 24.0);
  QPen pen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  // This relies on the order of the enumerators: Layout and those after it use the 16-unit grid. A
  // new pictogram must be declared on the side that matches its coordinates. The extra 1.5 turns
  // size / 24 into size / 16.
  if (kind >= Pictogram::Layout) {
    // The menu's line pictograms are drawn on a 16-unit grid, with a finer line.
    painter.scale(1.5, 1.5);
    pen.setWidthF(1.3);
    // The painter keeps its own copy of the pen, so the new width counts only once it is set
    // again.
    painter.setPen(pen);
  }
  switch (kind) {
    case Pictogram::Lock:
      painter.drawRoundedRect(QRectF(5, 11, 14, 10), 2, 2);
      // Angles are in sixteenths of a degree: the upper half of the ellipse, ending at y = 10,
      // from where two short lines reach the body at y = 11.
      painter.drawArc(QRectF(8, 4, 8, 12), 0, 180 * 16);
      painter.drawLine(QPointF(8, 10), QPointF(8, 11));
      painter.drawLine(QPointF(16, 10), QPointF(16, 11));
      // The round cap turns this single point into a dot as wide as the pen.
      painter.drawPoint(QPointF(12, 16));
      break;
    case Pictogram::Key:
      painter.drawEllipse(QRectF(3, 8, 8, 8));
      painter.drawLine(QPointF(11, 12), QPointF(21, 12));
      painter.drawLine(QPointF(18, 12), QPointF(18, 15));
      painter.drawLine(QPointF(21, 12), QPointF(21, 15));
      break;
    case Pictogram::Bin:
      painter.drawLine(QPointF(4, 7), QPointF(20, 7));
      painter.drawLine(QPointF(9, 7), QPointF(10, 4));
      painter.drawLine(QPointF(10, 4), QPointF(14, 4));
      painter.drawLine(QPointF(14, 4), QPointF(15, 7));
      painter.drawLine(QPointF(6, 7), QPointF(7, 20));
      painter.drawLine(QPointF(7, 20), QPointF(17, 20));
      painter.drawLine(QPointF(17, 20), QPointF(18, 7));
      painter.drawLine(QPointF(10, 11), QPointF(10, 16));
      painter.drawLine(QPointF(14, 11), QPointF(14, 16));
      break;
    case Pictogram::Eye:
    case Pictogram::EyeCrossed: {
      QPainterPath eye;
      eye.moveTo(2, 12);
      // The control points lie beyond the outline: with y = 2 and y = 22 the lids reach only y = 7
      // and y = 17.
      eye.quadTo(12, 2, 22, 12);
      eye.quadTo(12, 22, 2, 12);
      painter.drawPath(eye);
      painter.drawEllipse(QPointF(12, 12), 3, 3);
      if (kind == Pictogram::EyeCrossed) painter.drawLine(QPointF(4, 20), QPointF(20, 4));
      break;
    }
    case Pictogram::Bulb: {
      // The glass round at the top, narrowing to the threaded base.
      const QRectF glass(5.5, 2.5, 13, 13);
      QPainterPath bulb;
      // Moves to the start of the arc first, otherwise arcTo would draw a line from the origin.
      // The sweep runs clockwise from 235 degrees at the lower left to 305 at the lower right,
      // leaving a 70-degree gap at the bottom for the neck.
      bulb.arcMoveTo(glass, 235);
      bulb.arcTo(glass, 235, -290);
      bulb.lineTo(15, 17.5);
      bulb.lineTo(9, 17.5);
      bulb.closeSubpath();
      painter.drawPath(bulb);
      painter.drawLine(QPointF(9.5, 20), QPointF(14.5, 20));
      painter.drawLine(QPointF(10.5, 22.5), QPointF(13.5, 22.5));
      break;
    }
    case Pictogram::Layout:
      painter.drawRect(QRectF(6, 2, 4, 4));
      painter.drawRect(QRectF(2, 10, 4, 4));
      painter.drawRect(QRectF(10, 10, 4, 4));
      painter.drawLine(QPointF(8, 6), QPointF(8, 8));
      painter.drawLine(QPointF(4, 8), QPointF(12, 8));
      painter.drawLine(QPointF(4, 8), QPointF(4, 10));
      painter.drawLine(QPointF(12, 8), QPointF(12, 10));
      break;
    case Pictogram::Siblings:
      painter.drawLine(QPointF(2, 4), QPointF(14, 4));
      painter.drawLine(QPointF(4, 4), QPointF(4, 9));
      painter.drawLine(QPointF(12, 4), QPointF(12, 9));
      painter.drawRect(QRectF(2, 9, 4, 4));
      painter.drawEllipse(QRectF(10, 9, 4, 4));
      break;
    case Pictogram::Events:
      painter.drawEllipse(QRectF(3, 3, 10, 10));
      // The letter is drawn in the painter's default font, enlarged by the same scale as the
      // shapes.
      painter.drawText(QRectF(3, 3, 10, 10), Qt::AlignCenter, QStringLiteral("A"));
      break;
    case Pictogram::Export:
      painter.drawLine(QPointF(8, 2), QPointF(8, 10));
      painter.drawPolyline(QPolygonF({QPointF(5, 7), QPointF(8, 10), QPointF(11, 7)}));
      painter.drawPolyline(QPolygonF({QPointF(3, 10), QPointF(3, 14), QPointF(13, 14), QPointF(13, 10)}));
      break;
    case Pictogram::Duplicate:
      painter.drawRect(QRectF(2, 5, 8, 9));
      // The sheet behind is an open line that stops at the front sheet's top and right edges,
      // since without a fill its hidden part would show.
      painter.drawPolyline(QPolygonF({QPointF(6, 5), QPointF(6, 2), QPointF(14, 2), QPointF(14, 11), QPointF(10, 11)}));
      break;
    case Pictogram::Import:
      painter.drawLine(QPointF(8, 10), QPointF(8, 2));
      // The same tray as Export, with the arrow's tip at the top instead of the bottom.
      painter.drawPolyline(QPolygonF({QPointF(5, 5), QPointF(8, 2), QPointF(11, 5)}));
      painter.drawPolyline(QPolygonF({QPointF(3, 10), QPointF(3, 14), QPointF(13, 14), QPointF(13, 10)}));
      break;
    case Pictogram::Image:
      painter.drawRect(QRectF(2, 3, 12, 10));
      painter.drawPolyline(QPolygonF({QPointF(3, 12), QPointF(7, 8), QPointF(10, 11), QPointF(12, 9), QPointF(14, 11)}));
      painter.drawEllipse(QRectF(9.5, 5, 2, 2));
      break;
    case Pictogram::Calendar:
      painter.drawRect(QRectF(2, 3, 12, 11));
      painter.drawLine(QPointF(2, 6.5), QPointF(14, 6.5));
      painter.drawLine(QPointF(5, 1.5), QPointF(5, 4));
      painter.drawLine(QPointF(11, 1.5), QPointF(11, 4));
      break;
    case Pictogram::Print:
      painter.drawRect(QRectF(2, 6, 12, 6));
      painter.drawPolyline(QPolygonF({QPointF(4, 6), QPointF(4, 2), QPointF(12, 2), QPointF(12, 6)}));
      painter.drawRect(QRectF(4, 10, 8, 4));
      break;
  }
  return pixmap;
}

QIcon pictogramIcon(Pictogram kind, const QColor& colour) {
  QIcon icon;
  // Each size is drawn afresh, so strokes stay sharp where scaling one pixmap would blur them.
  icon.addPixmap(pictogram(kind, 16, colour));
  icon.addPixmap(pictogram(kind, 24, colour));
  return icon;
}

}  // namespace geno::app
