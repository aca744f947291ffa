#include "app/kit/icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

namespace geno::app {

QPixmap pictogram(Pictogram kind, int size, const QColor& colour) {
  const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
  QPixmap pixmap(QSize(size, size) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // Drawn on a 24-unit grid.
  painter.scale(size / 24.0, size / 24.0);
  QPen pen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  switch (kind) {
    case Pictogram::Lock:
      painter.drawRoundedRect(QRectF(5, 11, 14, 10), 2, 2);
      painter.drawArc(QRectF(8, 4, 8, 12), 0, 180 * 16);
      painter.drawLine(QPointF(8, 10), QPointF(8, 11));
      painter.drawLine(QPointF(16, 10), QPointF(16, 11));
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
      eye.quadTo(12, 2, 22, 12);
      eye.quadTo(12, 22, 2, 12);
      painter.drawPath(eye);
      painter.drawEllipse(QPointF(12, 12), 3, 3);
      if (kind == Pictogram::EyeCrossed) painter.drawLine(QPointF(4, 20), QPointF(20, 4));
      break;
    }
  }
  return pixmap;
}

QIcon pictogramIcon(Pictogram kind, const QColor& colour) {
  QIcon icon;
  icon.addPixmap(pictogram(kind, 16, colour));
  icon.addPixmap(pictogram(kind, 24, colour));
  return icon;
}

}  // namespace geno::app
