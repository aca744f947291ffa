#include "app/output/png_export.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QtTest>
#include <limits>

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

  // Any drawing comes out within the image's bounds: at twice its size when
  // that fits, else smaller (and said so); one that would pass them at the
  // scale asked is refused, never painted without end.
  void boundedImages() {
    const auto rect = [](double x, double y) {
      return element(Rect{.x = x, .y = y, .width = 60, .height = 60, .cornerRadius = 0, .stroke = {}, .fill = "#1f2937"});
    };
    const struct {
      const char* name;
      double width, height;
      bool reduced;
    } cases[] = {
        {"ordinary", 1200, 800, false},
        {"a billion units apart", 1e9, 1e9, true},
        {"one long row", 2e6, 300, true},
        {"one long column", 300, 1e9, true},
    };
    for (const auto& c : cases) {
      Drawing drawing;
      drawing.width = c.width;
      drawing.height = c.height;
      drawing.elements = {rect(10, 10), rect(c.width - 70, c.height - 70)};
      const ImageScale scale = imageScale(drawing);
      QVERIFY2(scale.reduced == c.reduced, c.name);
      const auto png = pngBytes(drawing, scale.scale);
      QVERIFY2(png.has_value(), c.name);
      const auto big = [&](int at) {
        return (uchar((*png)[at]) << 24) | (uchar((*png)[at + 1]) << 16) | (uchar((*png)[at + 2]) << 8) |
               uchar((*png)[at + 3]);
      };
      const double width = big(16);
      const double height = big(20);
      QVERIFY2(width >= 1 && height >= 1 && width <= kLongestImageSide && height <= kLongestImageSide, c.name);
      QVERIFY2(width * height <= kMostImagePixels + 2 * kLongestImageSide, c.name);
      if (c.reduced) QVERIFY2(!pngBytes(drawing, 2).has_value(), c.name);
    }
    Drawing endless;
    endless.width = std::numeric_limits<double>::infinity();
    endless.height = 100;
    QCOMPARE(imageScale(endless).scale, 0.0);
    QVERIFY(!pngBytes(endless, 2).has_value());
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
