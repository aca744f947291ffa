// The output of a dossier: the printed sheet (its blocks and pages), the
// print preview and the events page as a user drives them (focus kept
// inside, Escape, rows that toggle, exports), and the image files.

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include "app/output/events_page.h"
#include "app/output/image_export.h"
#include "app/output/print_preview.h"
#include "app/output/print_sheet.h"
#include "app/kit/texts.h"
#include "core/document/example_family.h"
#include "core/layout/search.h"
#include "core/notation/standalone.h"

namespace geno::app {
namespace {

PrintInputs exampleInputs(bool events = false) {
  const doc::ExampleFamily family = doc::buildExampleFamily(doc::exampleIndexPerson(), doc::IdCounter{2}).value();
  const layout::LayoutResult laid = layout::layoutGenogram(family.nodes, family.edges, std::nullopt);
  return {laid.places, family.edges, "Camille Exemple", "", events, {}};
}

bool inside(const QWidget* page, const QWidget* widget) { return widget == page || page->isAncestorOf(widget); }

int personsIn(const PrintInputs& inputs) {
  return static_cast<int>(std::count_if(inputs.nodes.begin(), inputs.nodes.end(), doc::isPerson));
}

}  // namespace

class OutputPagesTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() { i18n::setLanguage("fr"); }

  // On paper the drawing fills the width unless it would be taller than
  // 160 mm; the legend follows whole, on the next page when it does not fit.
  void sheetOnPaper() {
    const PrintInputs inputs = exampleInputs(true);
    const SheetContent content = sheetContent(inputs);
    QCOMPARE(content.persons, personsIn(inputs));
    QCOMPARE(QString::fromStdString(content.heading), QStringLiteral("Génogramme — Camille Exemple"));
    QVERIFY(std::find(content.legendKeys.begin(), content.legendKeys.end(), "evt:sante") != content.legendKeys.end());
    QVERIFY(sheetContent(exampleInputs(false)).legendKeys.size() < content.legendKeys.size());

    const SheetMetrics paper = SheetMetrics::paper();
    const Sheet sheet = layoutSheet(content, paper);
    QCOMPARE(sheet.blocks.size(), std::size_t(4));
    const double drawingHeight = sheet.blocks[1].height;
    const double drawingWidth = content.drawing->width * drawingHeight / content.drawing->height;
    QVERIFY(drawingHeight <= 160 / 25.4 * 96 + 1e-6);
    QVERIFY(drawingWidth <= paper.width + 1e-6);
    QVERIFY(std::abs(drawingWidth - paper.width) < 1 || std::abs(drawingHeight - 160 / 25.4 * 96) < 1);

    const double pageHeight = 267 / 25.4 * 96;
    const SheetPages pages = paginate(sheet, pageHeight);
    for (const auto& page : pages) {
      for (const auto& [index, top] : page) QVERIFY(top + sheet.blocks[index].height <= pageHeight || top == 0);
    }
    // A page too short for the legend below the drawing: the legend starts the next one, whole.
    const double shortPage = sheet.blocks[0].height + sheet.blocks[1].height + sheet.blocks[2].height / 2;
    const SheetPages split = paginate(sheet, shortPage);
    QCOMPARE(split.size(), std::size_t(2));
    QCOMPARE(split[1].front(), (std::pair<std::size_t, double>(2, 0)));
  }

  // The example family on A4: turned across, since the drawing is wider than
  // tall; its names stated; spread over pages they reach a readable size,
  // the header on the first page only, the legend and footer after the
  // last part of the drawing, every part on a page of its own.
  void printedNamesCanBeRead() {
    const SheetContent content = sheetContent(exampleInputs());
    const auto area = [](const QPageLayout& layout) { return layout.paintRect(QPageLayout::Millimeter).size() * 96 / 25.4; };
    const QPageLayout a4 = pageLayoutFor(content, {});
    QCOMPARE(a4.orientation(), QPageLayout::Landscape);
    const double across = printedSheet(content, area(a4)).sheet.drawingScale;
    const double upright = printedSheet(content, area(a4Portrait())).sheet.drawingScale;
    QVERIFY(across > upright);
    const double onA4 = printedNamePoints(across);
    QVERIFY(onA4 < kReadableNamePoints);
    const QPageLayout a3 = pageLayoutFor(content, {QPageSize::A3, SheetSpread::OnePage});
    QVERIFY(printedNamePoints(printedSheet(content, area(a3)).sheet.drawingScale) > onA4 * 1.3);

    const PrintSetup spread{QPageSize::A4, SheetSpread::Tiled};
    const QPageLayout tiledLayout = pageLayoutFor(content, spread);
    const double pageHeight = area(tiledLayout).height();
    const PrintedSheet tiled = printedSheet(content, area(tiledLayout), SheetSpread::Tiled);
    QVERIFY(printedNamePoints(tiled.sheet.drawingScale) >= kReadableNamePoints - 1e-9);
    const std::size_t parts = static_cast<std::size_t>(tiled.rows * tiled.columns);
    QVERIFY(parts > 1);
    QCOMPARE(tiled.sheet.blocks.size(), parts + 3);
    QCOMPARE(tiled.pages.front().front().first, std::size_t(0));  // the header
    QCOMPARE(tiled.pages.front()[1].first, std::size_t(1));        // with the first part
    for (std::size_t page = 1; page < parts; ++page) QCOMPARE(tiled.pages[page].front().first, page + 1);
    QCOMPARE(tiled.pages.back().back().first, parts + 2);  // the footer last
    for (const auto& page : tiled.pages) {
      for (const auto& [index, top] : page) QVERIFY(top + tiled.sheet.blocks[index].height <= pageHeight);
    }
    // Already readable on one page: spreading changes nothing.
    PrintInputs few = exampleInputs();
    few.nodes = {*std::find_if(few.nodes.begin(), few.nodes.end(), doc::isPerson)};
    few.edges.clear();
    const SheetContent small = sheetContent(few);
    QCOMPARE(printedSheet(small, area(a4Portrait()), SheetSpread::Tiled).pages.size(),
             printedSheet(small, area(a4Portrait())).pages.size());
  }

  // The preview states the names' size, warns below 6 pt and follows the
  // paper and spread chosen.
  void previewStatesTheNamesSize() {
    QWidget host;
    host.resize(1280, 800);
    host.show();
    PrintPreview* preview = openPrintPreview(&host, exampleInputs(), {});
    auto* note = preview->findChild<QLabel*>("taille-noms");
    QVERIFY(note);
    const double onA4 = preview->namePoints();
    // The unit stays with its number (a no-break space).
    QVERIFY(note->text().contains(QLocale().toString(onA4, 'f', 1) + QChar(0x00A0) + QStringLiteral("pt")));
    QVERIFY(note->text().contains(text("apercu.illisible")));
    QVERIFY(note->text().contains(text("apercu.paysage")));
    preview->setSetup({QPageSize::A4, SheetSpread::Tiled});
    QVERIFY(preview->namePoints() >= kReadableNamePoints - 1e-9);
    QVERIFY(preview->pageCount() > 2);
    QVERIFY(!note->text().contains(text("apercu.illisible")));
    preview->setSetup({QPageSize::A3, SheetSpread::OnePage});
    QVERIFY(preview->namePoints() > onA4);
    QCOMPARE(preview->setup().paper, QPageSize::A3);
    preview->close();
  }

  // A sheet that spills over by a little keeps to one page with a smaller
  // drawing; one that spills over by much is cut between its blocks.
  void sheetThatSpillsOverByALittle() {
    const SheetContent content = sheetContent(exampleInputs(true));
    const double width = 180 / 25.4 * 96;
    const Sheet natural = layoutSheet(content, SheetMetrics::paper(width));
    double total = 0;
    for (const SheetBlock& block : natural.blocks) total += block.height;
    const double drawing = natural.blocks[1].height;
    struct Case {
      double overflow;  // in parts of the drawing's height
      std::size_t pages;
    };
    for (const Case c : {Case{0.1, 1}, Case{0.5, 2}}) {
      const PrintedSheet printed = printedSheet(content, QSizeF(width, total - c.overflow * drawing));
      QCOMPARE(printed.pages.size(), c.pages);
      const double shown = printed.sheet.blocks[1].height;
      if (c.pages == 1) {
        QVERIFY(shown < drawing && shown >= drawing * 0.75);
        const auto& [last, top] = printed.pages[0].back();
        QVERIFY(top + printed.sheet.blocks[last].height <= total - c.overflow * drawing);
      } else {
        QCOMPARE(shown, drawing);
      }
    }
  }

  // Without a person: the notice in place of the drawing, the legend and
  // the footer still there, counting 0 in the singular form.
  void sheetWithoutPersons() {
    const SheetContent content = sheetContent({{}, {}, "  ", "", false, {}});
    QVERIFY(!content.drawing);
    QCOMPARE(QString::fromStdString(content.heading), QStringLiteral("Génogramme — Sans nom"));
    const Sheet sheet = layoutSheet(content, SheetMetrics::paper());
    QCOMPARE(sheet.blocks.size(), std::size_t(4));
    const QByteArray pdf = sheetPdf(content);
    QVERIFY(pdf.startsWith("%PDF"));
  }

  void previewKeepsTheFocusAndGivesItBack() {
    QWidget host;
    host.resize(1280, 800);
    auto* before = new QPushButton(QStringLiteral("avant"), &host);
    host.show();
    before->setFocus();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    int printed = -1;
    QTemporaryDir folder;
    const QString pdfPath = folder.filePath(QStringLiteral("sortie.pdf"));
    QString proposed;
    PrintPreview* preview = openPrintPreview(
        &host, exampleInputs(),
        {.anonymityMode = "aucun",
         .ask = [&](const QString& name, ImageFormat) { proposed = name; return pdfPath; },
         .alert = [](const QString& message) { QFAIL(qPrintable(message)); },
         .print = [&](QWidget*, const SheetContent& content, const PrintSetup&) { printed = content.persons; return true; }});
    QPointer<PrintPreview> alive = preview;
    QCOMPARE(QApplication::focusWidget(), preview);
    QTest::keyClick(preview, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("imprimer"));
    for (int i = 0; i < 7; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QVERIFY(inside(preview, QApplication::focusWidget()));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QVERIFY(inside(preview, QApplication::focusWidget()));

    preview->findChild<QPushButton*>("imprimer")->click();
    QCOMPARE(printed, personsIn(exampleInputs()));
    preview->findChild<QPushButton*>("pdf")->click();
    QVERIFY(proposed.startsWith(QStringLiteral("genogramme-Camille-Exemple-")) && proposed.endsWith(".pdf"));
    QFile written(pdfPath);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(written.read(4) == "%PDF");

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!preview->isVisible());
    QCOMPARE(QApplication::focusWidget(), before);
    QTRY_VERIFY(!alive);
  }

  void imageFiles() {
    const PrintInputs inputs = exampleInputs(true);
    const auto drawing = notation::standaloneDrawing(inputs.nodes, inputs.edges,
                                                     {.legende = true, .mention = {}, .evenements = true});
    const OutputBytes png = outputBytes(inputs, ImageFormat::Png);
    QVERIFY(png.failureKey.empty());
    const QImage image = QImage::fromData(QByteArray::fromStdString(png.bytes), "PNG");
    QCOMPARE(image.size(), QSize(int(std::round(drawing->width * 2)), int(std::round(drawing->height * 2))));
    QCOMPARE(image.pixelColor(1, 1), QColor(Qt::white));
    QVERIFY(outputBytes(inputs, ImageFormat::Svg).bytes.starts_with("<svg"));
    QCOMPARE(outputFileName(inputs, "codes", ImageFormat::Svg, "2026-12-14"),
             QStringLiteral("genogramme-anonyme-2026-12-14.svg"));

    // A place that cannot be written: the real cause, and no file.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("absent/image.png"));
    QStringList alerts;
    exportOutput(
        inputs, "aucun", ImageFormat::Png, [&](const QString&, ImageFormat) { return path; },
        [&](const QString& message) { alerts << message; });
    QCOMPARE(alerts, QStringList{text("canevas.err.ecriture", {{"cause", i18n::translate("canevas.err.cause.absent")}})});
    QVERIFY(!QFile::exists(path));
    // Without a person there is no image and nothing is asked.
    bool asked = false;
    exportOutput(
        {{}, {}, "", "", false, {}}, "aucun", ImageFormat::Png,
        [&](const QString&, ImageFormat) { asked = true; return QString(); }, [](const QString&) {});
    QVERIFY(!asked);
  }

  // Every file the pages write is for the owner alone when new, whatever the
  // umask (a PDF the print dialog sends to a file included), and a file
  // written again keeps the mode its owner gave it.
  void filesAreForTheOwnerAlone() {
    const PrintInputs inputs = exampleInputs(true);
    QTemporaryDir folder;
    const mode_t before = umask(022);
    const auto failed = [](const QString& message) { QFAIL(qPrintable(message)); };
    QStringList written;
    for (const ImageFormat format : {ImageFormat::Pdf, ImageFormat::Png, ImageFormat::Svg}) {
      written << folder.filePath(outputFileName(inputs, "aucun", format, "2026-12-16"));
      exportOutput(inputs, "aucun", format, [&](const QString&, ImageFormat) { return written.back(); }, failed);
    }
    written << folder.filePath(QStringLiteral("evenements.json"));
    eventsFileExport(nullptr, "Camille Exemple", false, [&](const QString&) { return written.back(); }, failed)(
        exchange::collectDossierEvents(inputs.nodes, inputs.edges), {});
    written << folder.filePath(QStringLiteral("imprime.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(written.back());
    const SheetContent content = sheetContent(inputs);
    const PagePainter paint = [&](QPagedPaintDevice& device) { return printSheet(device, content); };
    QVERIFY(printThrough(printer, paint));
    for (const QString& path : written) {
      QCOMPARE(QFile::permissions(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    }
    QFile printed(written.back());
    QVERIFY(printed.open(QIODevice::ReadOnly));
    QVERIFY(printed.read(4) == "%PDF");
    printed.close();
    QVERIFY(printed.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    QVERIFY(printThrough(printer, paint));
    QCOMPARE(printed.permissions() & QFile::ReadGroup, QFile::ReadGroup);
    umask(before);
  }

  void eventsPageRowsAndExport() {
    QWidget host;
    host.resize(1280, 800);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    const PrintInputs inputs = exampleInputs();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("evenements.json"));
    EventsPage* page = openEventsPage(&host, {inputs.nodes, inputs.edges, "Camille Exemple", false},
                                      eventsFileExport(&host, "Camille Exemple", false,
                                                       [&](const QString&) { return path; },
                                                       [](const QString& message) { QFAIL(qPrintable(message)); }));
    auto* exportButton = page->findChild<QPushButton*>("exporter");
    const int dated = page->list().datedCount();
    QVERIFY(dated > 0);
    QCOMPARE(exportButton->text(), text("recap.page.exporter", {{"n", dated}}));

    // A press anywhere on a row toggles its check.
    QTableView* table = page->table();
    const QModelIndex row = table->model()->index(0, 2);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(row).center());
    QCOMPARE(exportButton->text(), text("recap.page.exporter", {{"n", dated - 1}}));
    QCOMPARE(table->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

    page->setYears(QStringLiteral("3000"), QString());
    QVERIFY(!exportButton->isEnabled());
    QVERIFY(page->findChild<QLabel*>("aucun-filtre")->isVisibleTo(page));
    page->setYears(QString(), QString());
    exportButton->click();
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QJsonObject record = QJsonDocument::fromJson(written.readAll()).object();
    QCOMPARE(record.value("format").toString(), QStringLiteral("genogramme-evenements"));
    QCOMPARE(record.value("evenements").toArray().size(), dated - 1);
    QVERIFY(page->isVisible());  // the page stays open after the export
    QVERIFY(inside(page, QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!page->isVisible());
  }
};

}  // namespace geno::app

QTEST_MAIN(geno::app::OutputPagesTest)
#include "output_pages_test.moc"
