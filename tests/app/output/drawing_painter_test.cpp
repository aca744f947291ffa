#include <QGuiApplication>
#include <QtTest>

#include "app/output/drawing_painter.h"
#include "core/notation/person_symbol.h"

namespace geno::app {

using namespace geno::notation;

class DrawingPainterTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // The image is twice the drawing, on white, drawn from the view box's corner.
  void imageSizeAndBackground() {
    Drawing drawing;
    drawing.left = -20;
    drawing.top = -10;
    drawing.width = 100;
    drawing.height = 50;
    drawing.elements.push_back(element(Rect{-20, -10, 10, 10, 0, {}, std::string("#1f2937"), 1}));
    const QImage image = renderDrawing(drawing, 2);
    QCOMPARE(image.size(), QSize(200, 100));
    QCOMPARE(image.pixelColor(199, 99), QColor(Qt::white));
    QCOMPARE(image.pixelColor(5, 5), QColor("#1f2937"));
    QVERIFY(renderDrawing(Drawing{}, 2).isNull());
  }

  // Arrowheads are painted at the right end, in the marker's colour and
  // size (5 stroke widths), and reversed at the start.
  void arrowheadsAtBothEnds() {
    Drawing drawing;
    drawing.width = 200;
    drawing.height = 40;
    drawing.markers.push_back({"m", 5, "#b91c1c"});
    Path arrowed = line({40, 20}, {160, 20}, stroke("#ffffff", 2));
    arrowed.markerEnd = "m";
    arrowed.markerStart = "m";
    drawing.elements.push_back(element(arrowed));
    const QImage image = renderDrawing(drawing, 1);
    const QColor red("#b91c1c");
    // The head is 10 long, its tip 1 beyond the end; its base 9 before.
    QCOMPARE(image.pixelColor(155, 20), red);
    QCOMPARE(image.pixelColor(45, 20), red);
    QCOMPARE(image.pixelColor(100, 20), QColor(Qt::white));
    QCOMPARE(image.pixelColor(170, 20), QColor(Qt::white));
  }

  // Clinical fills stay inside the symbol; text is painted.
  void clippedFillsAndText() {
    doc::Node person;
    person.id = "p";
    person.type = "genogram";
    doc::identityFor(person).gender = "femme";
    doc::identityFor(person).firstName = "Anne";
    doc::identityFor(person).clinical = std::vector<std::string>{"illnessMental"};
    Drawing drawing;
    drawing.width = 60;
    drawing.height = 80;
    drawing.elements.push_back(element(personDrawing(person, {})));
    const QImage image = renderDrawing(drawing, 2);
    const QColor inside = image.pixelColor(2 * 20, 2 * 30);  // left half, inside the circle
    QVERIFY(inside.red() < 220 && inside.blue() > inside.green());
    QCOMPARE(image.pixelColor(2 * 7, 2 * 8), QColor(Qt::white));  // left half, outside the circle
    int dark = 0;
    for (int x = 0; x < image.width(); ++x) {
      for (int y = 2 * 64; y < 2 * 76; ++y) dark += image.pixelColor(x, y).lightness() < 128;
    }
    QVERIFY(dark > 20);
  }

  // Texts stand on their baseline, squeezed to their length from their
  // anchor; the same text painted again (its glyphs known by then) gives the
  // same pixels; a halo whitens what lies just around the glyphs only.
  void textsWhereTheDrawingPutsThem() {
    Drawing drawing;
    drawing.width = 200;
    drawing.height = 130;
    drawing.elements.push_back(element(Rect{100, 0, 100, 130, 0, {}, std::string("#1f2937"), 1}));
    Text squeezed{.at = {90, 40}, .text = "Mémé", .size = 20, .anchor = Anchor::End, .fill = "#000000"};
    squeezed.compressTo = 40;
    drawing.elements.push_back(element(squeezed));
    Text again = squeezed;
    again.at.y += 50;
    drawing.elements.push_back(element(again));
    Text haloed{.at = {150, 40}, .text = "I", .size = 20, .anchor = Anchor::Middle, .fill = "#000000"};
    haloed.haloWidth = 6;
    drawing.elements.push_back(element(haloed));
    const QImage image = renderDrawing(drawing, 2);

    // The ink of the squeezed text, in image pixels.
    QRect ink;
    for (int y = 0; y < 2 * 65; ++y) {
      for (int x = 0; x < 2 * 100; ++x) {
        if (image.pixelColor(x, y).lightness() < 128) ink |= QRect(x, y, 1, 1);
      }
    }
    QVERIFY2(ink.left() >= 2 * 50 && ink.left() <= 2 * 53, qPrintable(QString::number(ink.left())));
    QVERIFY2(ink.right() >= 2 * 87 && ink.right() < 2 * 90, qPrintable(QString::number(ink.right())));
    QVERIFY2(ink.bottom() >= 2 * 39 && ink.bottom() <= 2 * 40, qPrintable(QString::number(ink.bottom())));
    QVERIFY2(ink.top() >= 2 * 22 && ink.top() <= 2 * 28, qPrintable(QString::number(ink.top())));
    for (int y = ink.top(); y <= ink.bottom(); ++y) {
      for (int x = ink.left(); x <= ink.right(); ++x) QCOMPARE(image.pixel(x, y + 2 * 50), image.pixel(x, y));
    }

    // The "I" is about 2 wide at size 20: its halo reaches 3 beyond it.
    QVERIFY(image.pixelColor(2 * 150, 2 * 35).lightness() < 64);
    QCOMPARE(image.pixelColor(2 * 152 + 1, 2 * 35), QColor(Qt::white));
    QVERIFY(image.pixelColor(2 * 156, 2 * 35).lightness() < 64);
    QVERIFY(image.pixelColor(2 * 150, 2 * 46).lightness() < 64);
  }
};

}  // namespace geno::app

QTEST_MAIN(geno::app::DrawingPainterTest)
#include "drawing_painter_test.moc"
