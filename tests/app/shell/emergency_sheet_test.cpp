// The printed emergency sheet of the recovery code: the whole code and its
// caption on the paper, at the resolution of a PDF writer and of an office
// printer alike, read back from the PDF itself.

#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "app/output/print_sheet.h"
#include "app/shell/recovery_sheet.h"
#include "core/i18n/messages.h"

namespace geno::app {
namespace {

struct Word {
  QString text;
  QRectF box;  // in points
};

struct PrintedPage {
  QSizeF size;  // in points
  QList<Word> words;
};

// The words of the first page with their boxes, as poppler reads them.
PrintedPage readBack(const QString& pdf) {
  QProcess reader;
  reader.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
  if (!reader.waitForFinished(30000) || reader.exitCode() != 0) return {};
  const QString html = QString::fromUtf8(reader.readAllStandardOutput());
  PrintedPage page;
  const QRegularExpression pageTag(QStringLiteral(R"re(<page width="([\d.]+)" height="([\d.]+)">)re"));
  if (const auto size = pageTag.match(html); size.hasMatch())
    page.size = {size.captured(1).toDouble(), size.captured(2).toDouble()};
  const QRegularExpression wordTag(QStringLiteral(
      R"re(<word xMin="([\d.-]+)" yMin="([\d.-]+)" xMax="([\d.-]+)" yMax="([\d.-]+)">([^<]*)</word>)re"));
  for (auto it = wordTag.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    const QPointF topLeft(m.captured(1).toDouble(), m.captured(2).toDouble());
    const QPointF bottomRight(m.captured(3).toDouble(), m.captured(4).toDouble());
    page.words.append({m.captured(5), QRectF(topLeft, bottomRight)});
  }
  return page;
}

// The words whose boxes sit on the same line as the first word holding
// `start`, joined in reading order, and the line's extent.
Word lineStartingWith(const PrintedPage& page, const QString& start) {
  const auto first = std::find_if(page.words.begin(), page.words.end(),
                                  [&](const Word& w) { return w.text.startsWith(start); });
  if (first == page.words.end()) return {};
  Word line{{}, first->box};
  QList<Word> same;
  for (const Word& w : page.words) {
    if (std::abs(w.box.center().y() - first->box.center().y()) < first->box.height() / 2) same.append(w);
  }
  std::sort(same.begin(), same.end(), [](const Word& a, const Word& b) { return a.box.left() < b.box.left(); });
  for (const Word& w : same) {
    line.text += w.text;
    line.box |= w.box;
  }
  return line;
}

}  // namespace

class EmergencySheetTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void wholeCodeAndCaptionOnThePaper_data() {
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("caption");
    QTest::newRow("PDF at 1200 dpi") << 1200 << "fr" << QString::fromUtf8("CODEDERÉCUPÉRATION");
    QTest::newRow("printer at 300 dpi") << 300 << "fr" << QString::fromUtf8("CODEDERÉCUPÉRATION");
    QTest::newRow("screen-like 72 dpi, English") << 72 << "en" << QStringLiteral("RECOVERYCODE");
  }
  void wholeCodeAndCaptionOnThePaper() {
    QFETCH(int, dpi);
    QFETCH(QString, language);
    QFETCH(QString, caption);
    i18n::setLanguage(language.toStdString());
    const QString code = QStringLiteral("7K2QF-M9XRT-4HBCD-W8NPQ-3JVSE-6YGAZ");
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("fiche.pdf"));
    {
      QPdfWriter writer(pdf);
      writer.setResolution(dpi);
      setA4Portrait(writer);
      QVERIFY(printEmergencySheet(writer, code));
    }
    const PrintedPage page = readBack(pdf);
    QVERIFY2(!page.words.isEmpty(), "pdftotext (poppler-utils) reads the PDF back");
    // A4 with 15 mm (42.5 pt) margins: everything inside them.
    const QRectF paper(0, 0, page.size.width(), page.size.height());
    const QRectF inside = paper.adjusted(42, 42, -42, -42);

    const Word printedCode = lineStartingWith(page, code.left(3));
    QCOMPARE(printedCode.text, code);
    QVERIFY2(inside.contains(printedCode.box), "the code lies within the margins");
    // Centred on the page, within a point.
    QVERIFY(std::abs(printedCode.box.center().x() - paper.center().x()) < 1.5);

    const Word printedCaption = lineStartingWith(page, caption.left(4));
    QCOMPARE(printedCaption.text, caption);
    QVERIFY2(inside.contains(printedCaption.box), "the caption lies within the margins");
    // Slightly spaced 10 pt capitals: far narrower than the page.
    QVERIFY(printedCaption.box.width() < paper.width() / 2);
    QVERIFY(printedCaption.box.bottom() < printedCode.box.top());
  }
};

}  // namespace geno::app

QTEST_MAIN(geno::app::EmergencySheetTest)
#include "emergency_sheet_test.moc"
