#include "app/output/png_export.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QtTest>

#include "app/output/drawing_painter.h"
#include "core/document/example_family.h"
#include "core/layout/search.h"
#include "core/notation/standalone.h"

namespace geno::app {

using namespace geno::notation;

class PngExportTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Painted in bands (thin ones, so that symbols, texts, arrows, dashed
  // frames and clipped fills straddle many band edges), the image has the
  // pixels of the image painted whole, to within the rounding of the
  // antialiased edges: a piece left out or cut would differ by far more.
  void bandsPaintTheWholeImage() {
    auto example = doc::buildExampleFamily(doc::exampleIndexPerson(), doc::IdCounter{});
    QVERIFY(static_cast<bool>(example));
    const layout::LayoutResult laidOut = layout::layoutGenogram(example->nodes, example->edges, std::nullopt);
    const auto drawing =
        standaloneDrawing(laidOut.places, example->edges, {.legende = true, .mention = "Mention", .evenements = true});
    QVERIFY(drawing.has_value());
    const QImage whole = renderDrawing(*drawing, 2).convertToFormat(QImage::Format_RGB32);
    for (int bandRows : {7, 128, 100000}) {
      QBuffer png;
      png.open(QIODevice::WriteOnly);
      QVERIFY(writePng(*drawing, 2, png, bandRows));
      QImage read;
      QVERIFY(read.loadFromData(png.data(), "PNG"));
      QCOMPARE(read.size(), whole.size());
      const QImage banded = read.convertToFormat(QImage::Format_RGB32);
      int largest = 0;
      QPoint where;
      for (int y = 0; y < whole.height(); ++y) {
        for (int x = 0; x < whole.width(); ++x) {
          const QRgb a = banded.pixel(x, y);
          const QRgb b = whole.pixel(x, y);
          const int d =
              std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
          if (d > largest) {
            largest = d;
            where = {x, y};
          }
        }
      }
      QVERIFY2(largest <= 8, qPrintable(QStringLiteral("bands of %1 rows: a pixel differs by %2 at (%3, %4)")
                                            .arg(bandRows)
                                            .arg(largest)
                                            .arg(where.x())
                                            .arg(where.y())));
    }
  }

  // A blank image is all repeated rows after each band's first: they are
  // written as ready-made pieces of 1, 2, 4 ... rows (127 = 1 + 2 + ... + 64),
  // and read back white, whatever the band height.
  void repeatedRows() {
    Drawing blank;
    blank.width = 300;
    blank.height = 100;
    for (int bandRows : {1, 7, 128, 100000}) {
      QBuffer png;
      png.open(QIODevice::WriteOnly);
      QVERIFY(writePng(blank, 2, png, bandRows));
      QImage read;
      QVERIFY(read.loadFromData(png.data(), "PNG"));
      QCOMPARE(read.size(), QSize(600, 200));
      QImage white(read.size(), QImage::Format_RGB32);
      white.fill(Qt::white);
      QCOMPARE(read.convertToFormat(QImage::Format_RGB32), white);
    }
  }

  // Nothing to paint, or a device that refuses the bytes: a failure.
  void refusals() {
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    QVERIFY(!writePng(Drawing{}, 2, png));
    Drawing drawing;
    drawing.width = 10;
    drawing.height = 10;
    QBuffer closed;
    QVERIFY(!writePng(drawing, 2, closed));
  }
};

}  // namespace geno::app

QTEST_MAIN(geno::app::PngExportTest)
#include "png_export_test.moc"
