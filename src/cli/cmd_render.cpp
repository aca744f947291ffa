#include <QByteArray>
#include <QGuiApplication>
#include <QString>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <ostream>

#include "app/output/drawing_painter.h"
#include "app/output/png_export.h"
#include "app/output/print_sheet.h"
#include "cli/cli.h"
#include "cli/document_input.h"
#include "core/base/iso_time.h"
#include "core/clinical/anonymise.h"
#include "core/document/graph.h"
#include "core/document/model_json.h"
#include "core/i18n/messages.h"
#include "core/notation/standalone.h"
#include "core/notation/svg_writer.h"
#include "platform/host/atomic_file.h"

namespace geno::cli {
namespace {

bool isAnonymityMode(std::string_view mode) { return doc::isOneOf(mode, clinical::kAnonymityModes); }

// Fonts need a GUI application; the offscreen platform needs no display.
std::unique_ptr<QGuiApplication> guiForPainting() {
  if (QGuiApplication::instance()) return nullptr;
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "genogramme-cli";
  static char* argv[] = {name, nullptr};
  return std::make_unique<QGuiApplication>(argc, argv);
}

// The printed sheet as PDF, titled with the index person's name as shown.
std::optional<std::string> sheetBytes(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges,
                                      const notation::StandaloneOptions& options, const app::PrintSetup& setup) {
  app::PrintInputs inputs{nodes, edges, "", options.mention, options.evenements, setup};
  for (const doc::Node& node : nodes) {
    if (doc::isPerson(node) && doc::isPatient(node)) inputs.title = doc::fullName(doc::identityOf(node));
  }
  const std::unique_ptr<QGuiApplication> gui = guiForPainting();
  const QByteArray pdf = app::sheetPdf(app::sheetContent(inputs), setup);
  if (pdf.isEmpty()) return std::nullopt;
  return std::string(pdf.constData(), static_cast<std::size_t>(pdf.size()));
}

// The image as the export paints it; smaller than usual when the genogram
// spreads too far, which `notice` then tells.
std::optional<std::string> pngBytes(const notation::Drawing& drawing, std::string& notice) {
  const std::unique_ptr<QGuiApplication> gui = guiForPainting();
  const app::ImageScale scale = app::imageScale(drawing);
  std::optional<std::string> png = app::pngBytes(drawing, scale.scale);
  if (png && scale.reduced) {
    const QSize size = app::paintedSize(drawing, scale.scale);
    notice = i18n::translate("canevas.info.imageReduite", {{"largeur", size.width()}, {"hauteur", size.height()}});
  }
  return png;
}

}  // namespace

// render FILE --svg OUT | --png OUT | --pdf OUT [--legend] [--events] [--anonymise MODE]
// [--paper a4|a3] [--pages]: the standalone drawing of the genogram, or the
// printed sheet (header, drawing, legend, footer) as PDF, on one page or,
// with --pages, spread over pages at a size whose names read. An OUT that is a folder receives the file
// under the export's file name; the path written is printed.
int runRender(std::span<const std::string> args, Io io) {
  constexpr const char* kUsageText =
      "usage: genogramme-cli render FILE --svg OUT | --png OUT | --pdf OUT [--legend] [--events] "
      "[--anonymise aucun|initiales|codes] [--paper a4|a3] [--pages]\n";
  std::optional<std::string> file;
  std::optional<std::string> svgOut;
  std::optional<std::string> pngOut;
  std::optional<std::string> pdfOut;
  std::string mode(clinical::anonymity::kAucun);
  notation::StandaloneOptions options;
  app::PrintSetup setup;
  bool wrong = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    const bool noOut = !svgOut && !pngOut && !pdfOut;
    if (arg == "--svg" && hasValue && noOut) {
      svgOut = args[++i];
    } else if (arg == "--png" && hasValue && noOut) {
      pngOut = args[++i];
    } else if (arg == "--pdf" && hasValue && noOut) {
      pdfOut = args[++i];
    } else if (arg == "--anonymise" && hasValue && isAnonymityMode(args[i + 1])) {
      mode = args[++i];
    } else if (arg == "--paper" && hasValue && (args[i + 1] == "a4" || args[i + 1] == "a3")) {
      setup.paper = args[++i] == "a3" ? QPageSize::A3 : QPageSize::A4;
    } else if (arg == "--pages") {
      setup.spread = app::SheetSpread::Tiled;
    } else if (arg == "--legend") {
      options.legende = true;
    } else if (arg == "--events") {
      options.evenements = true;
    } else if (!file && !arg.starts_with("--")) {
      file = arg;
    } else {
      wrong = true;
    }
  }
  if (wrong || !file || (!svgOut && !pngOut && !pdfOut)) {
    io.err << kUsageText;
    return kUsage;
  }
  const std::optional<DocumentLists> lists = readDocumentLists(*file, io);
  if (!lists) return kRefused;
  const clinical::AnonymisedGenogram shown = clinical::anonymiseGenogram(lists->nodes, lists->edges, mode);
  if (clinical::isActiveAnonymity(mode)) options.mention = i18n::translate("notation.mentionAnonyme");
  std::optional<notation::Drawing> drawing;
  if (!pdfOut) {
    drawing = notation::standaloneDrawing(shown.nodes, shown.edges, options);
    if (!drawing) {
      io.err << i18n::translate("apercu.vide") << "\n";
      return kRefused;
    }
  }

  std::filesystem::path out(svgOut ? *svgOut : pngOut ? *pngOut : *pdfOut);
  std::error_code error;
  if (std::filesystem::is_directory(out, error)) {
    std::string name = notation::imageFileName(shown.nodes, mode, utcDate(systemNow()));
    name.replace(name.size() - 4, 4, svgOut ? ".svg" : pngOut ? ".png" : ".pdf");
    out /= name;
  }
  const std::filesystem::path folder = out.has_parent_path() ? out.parent_path() : std::filesystem::path(".");
  if (!std::filesystem::is_directory(folder, error)) {
    io.err << i18n::translate("cli.dossierAbsent", {{"dossier", folder.string()}}) << "\n";
    return kRefused;
  }
  // Every format goes through the one atomic writer: owner-only mode for a
  // new file, nothing but a regular file replaced.
  std::optional<std::string> content;
  std::string notice;
  try {
    content = svgOut   ? notation::svgDocument(*drawing)
              : pngOut ? pngBytes(*drawing, notice)
                       : sheetBytes(shown.nodes, shown.edges, options, setup);
  } catch (const std::bad_alloc&) {
    // Out of memory: the file cannot be made, and the command says so.
    content.reset();
  }
  if (!content) {
    io.err << i18n::translate("canevas.err.image") << "\n";
    return kRefused;
  }
  if (const auto failure = platform::writeFileAtomically(out, *content)) {
    io.err << i18n::translate("cli.ecritureImpossible", {{"fichier", out.string()}, {"motif", *failure}}) << "\n";
    return kRefused;
  }
  if (!notice.empty()) io.err << notice << "\n";
  io.out << out.string() << "\n";
  return kOk;
}

// anonymise FILE MODE: the nodes and edges as an anonymised view shows them,
// and the anonymous household labels with the households they stand for.
int runAnonymise(std::span<const std::string> args, Io io) {
  if (args.size() != 2 || !isAnonymityMode(args[1])) {
    io.err << "usage: genogramme-cli anonymise FILE aucun|initiales|codes\n";
    return kUsage;
  }
  const std::optional<DocumentLists> lists = readDocumentLists(args[0], io);
  if (!lists) return kRefused;
  const clinical::AnonymisedGenogram shown = clinical::anonymiseGenogram(lists->nodes, lists->edges, args[1]);
  doc::Json result = doc::Json::object();
  result["nodes"] = doc::toJson(std::span<const doc::Node>(shown.nodes));
  result["edges"] = doc::toJson(std::span<const doc::Edge>(shown.edges));
  doc::Json households = doc::Json::object();
  for (const auto& [label, household] : shown.households) households[label] = household;
  result["households"] = households;
  io.out << result.dump(2) << "\n";
  return kOk;
}

}  // namespace geno::cli
