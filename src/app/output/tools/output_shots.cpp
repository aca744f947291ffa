// The output of the example family, to look at: the printed sheet as PDF
// (French and English, names shown or replaced by codes, event letters shown
// or hidden), the print preview and the events page on screen at 1280 × 800
// and 900 × 600, the PNG and SVG images, and the emergency sheet as PDF at
// 1200 and 300 dpi. Turn the PDFs into pictures with pdftoppm to look at them.
//
//   genogramme-output-shots OUTDIR

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPdfWriter>
#include <iostream>

#include "app/output/events_page.h"
#include "app/output/image_export.h"
#include "app/output/print_preview.h"
#include "app/output/print_sheet.h"
#include "app/shell/recovery_sheet.h"
#include "app/kit/theme.h"
#include "core/clinical/anonymise.h"
#include "core/document/example_family.h"
#include "core/document/graph.h"
#include "core/i18n/messages.h"
#include "core/layout/search.h"

using namespace geno;

namespace {

// Set once in main, before the helpers below use it to build their paths.
QString outdir;

// A file that cannot be opened, or that takes fewer bytes than it was given, ends the whole
// program with status 1 instead of leaving a gap in the set.
void write(const QString& name, const QByteArray& bytes) {
  QFile file(outdir + "/" + name);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
    std::cerr << "cannot write " << name.toStdString() << "\n";
    std::exit(1);
  }
  std::cout << file.fileName().toStdString() << "\n";
}

// The layout is computed from the family before anonymisation, from the same nodes and edges
// whatever the mode, so the sheets with names and those with codes start from the same places.
app::PrintInputs inputs(const std::string& mode, bool events) {
  const doc::ExampleFamily family = doc::buildExampleFamily(doc::exampleIndexPerson(), doc::IdCounter{2}).value();
  const auto placed = layout::layoutGenogram(family.nodes, family.edges, std::nullopt).places;
  clinical::AnonymisedGenogram shown = clinical::anonymiseGenogram(placed, family.edges, mode);
  app::PrintInputs in{std::move(shown.nodes), std::move(shown.edges), "", "", events, {}};
  // Read from the nodes after anonymisation, so the heading names the patient as the drawing does.
  // With several patients the last one wins; with none the title stays empty and sheetContent puts
  // its text for an unnamed genogram there.
  for (const doc::Node& node : in.nodes) {
    if (doc::isPerson(node) && doc::isPatient(node)) in.title = doc::fullName(doc::identityOf(node));
  }
  // Translated at once, in the current language: main has to set the language before it calls this
  // function.
  if (clinical::isActiveAnonymity(mode)) in.mention = i18n::translate("notation.mentionAnonyme");
  return in;
}

void shoot(QWidget& page, const QString& name) {
  // Layouts settle in the event loop.
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  // The picture's format follows from the extension, so `name` has to end in one that Qt can
  // write.
  if (!page.grab().save(outdir + "/" + name)) std::exit(1);
  std::cout << (outdir + "/" + name).toStdString() << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  // Has to come before QApplication is built, which chooses its platform then. A value already set
  // is kept, so the shots can also be taken on a real display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  // Checked after QApplication has taken the options it knows (such as -platform) out of argc, so
  // that only the program's own argument is counted.
  if (argc != 2) {
    std::cerr << "usage: genogramme-output-shots OUTDIR\n";
    return 2;
  }
  outdir = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(outdir);
  app::applyTheme(application);
  for (const char* language : {"fr", "en"}) {
    i18n::setLanguage(language);
    const QString lang = QString::fromLatin1(language);
    for (const std::string mode : {"aucun", "codes"}) {
      // For one language and mode, the pass with events gives 7 files (a PDF, two images, two
      // pages at two sizes) and the one without gives 2 (a PDF, one preview): 9 in all. Two
      // languages and two modes make 36, and the emergency sheets below add 4.
      for (const bool events : {true, false}) {
        const app::PrintInputs in = inputs(mode, events);
        const QString stem = QStringLiteral("%1-%2-%3").arg(lang, QString::fromStdString(mode),
                                                           events ? QStringLiteral("evenements") : QStringLiteral("sans-evenements"));
        write("apercu-" + stem + ".pdf", app::sheetPdf(app::sheetContent(in)));
        if (events) {
          write("image-" + stem + ".png",
                QByteArray::fromStdString(app::outputBytes(in, app::ImageFormat::Png).bytes));
          write("image-" + stem + ".svg",
                QByteArray::fromStdString(app::outputBytes(in, app::ImageFormat::Svg).bytes));
        }
        for (const QSize size : {QSize(1280, 800), QSize(900, 600)}) {
          if (!events && size.width() == 900) continue;
          const QString at = QStringLiteral("-%1x%2.png").arg(size.width()).arg(size.height());
          QWidget host;
          host.setObjectName("page");
          host.resize(size);
          host.show();
          auto* preview = app::openPrintPreview(&host, in, {});
          shoot(host, "ecran-apercu-" + stem + at);
          // Deleted before the events page opens on the same host, so that the next shot does not
          // show the preview as well.
          delete preview;
          if (events) {
            auto* page = app::openEventsPage(
                &host, {in.nodes, in.edges, in.title, clinical::isActiveAnonymity(mode)}, {});
            shoot(host, "ecran-evenements-" + stem + at);
            delete page;
          }
        }
      }
    }
    for (const int dpi : {1200, 300}) {
      const QString name = QStringLiteral("fiche-de-secours-%1-%2dpi.pdf").arg(lang).arg(dpi);
      QPdfWriter writer(outdir + "/" + name);
      // Resolution and page are set before anything is painted, because the writer starts its
      // first page with them.
      writer.setResolution(dpi);
      app::setA4Portrait(writer);
      app::printEmergencySheet(writer, QStringLiteral("7K2QF-M9XRT-4HBCD-W8NPQ-3JVSE-6YGAZ"));
      std::cout << (outdir + "/" + name).toStdString() << "\n";
    }
  }
  return 0;
}
