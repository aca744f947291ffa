/*
 * Turns a genogram into a PNG, SVG or PDF file. An export proposes a name, asks for a path, makes
 * the bytes in memory and only then writes them, so a cancelled dialog or a failed image writes
 * nothing. The PDF comes from the printed sheet's content, while PNG and SVG share one standalone
 * drawing. A failure to make the bytes travels as a catalogue key and becomes words only when it
 * is alerted.
 */
#include "app/output/image_export.h"

#include <QApplication>
#include <new>

#include "app/kit/file_dialogs.h"
#include "app/output/drawing_painter.h"
#include "app/output/png_export.h"
#include "app/kit/texts.h"
#include "core/base/iso_time.h"
#include "core/document/graph.h"
#include "core/notation/standalone.h"
#include "core/notation/svg_writer.h"
#include "platform/host/atomic_file.h"

namespace geno::app {
namespace {

const char* extensionOf(ImageFormat format) {
  switch (format) {
    case ImageFormat::Png: return ".png";
    case ImageFormat::Svg: return ".svg";
    case ImageFormat::Pdf: return ".pdf";
  }
  return ".png";
}

}  // namespace

QString outputFileName(const PrintInputs& inputs, const std::string& anonymityMode, ImageFormat format,
                       const std::string& utcDate) {
  std::string name = notation::imageFileName(inputs.nodes, anonymityMode, utcDate);
  // Swaps the last four characters, so a name ending in "2026-12-14.png" ends in "2026-12-14.pdf"
  // for a PDF. The name must have at least four characters, or the position given to replace falls
  // outside it.
  name.replace(name.size() - 4, 4, extensionOf(format));
  return QString::fromStdString(name);
}

OutputBytes outputBytes(const PrintInputs& inputs, ImageFormat format) {
  // Memory running out while the file is made is a failure to make it, never
  // the end of the program.
  try {
    if (format == ImageFormat::Pdf) {
      const QByteArray pdf = sheetPdf(sheetContent(inputs), inputs.setup);
      // Empty bytes mean the PDF could not be made; the key stops an empty file from being
      // written.
      if (pdf.isEmpty()) return {{}, "canevas.err.image", {}};
      return {pdf.toStdString(), {}, {}};
    }
    const std::optional<notation::Drawing> drawing = notation::standaloneDrawing(
        inputs.nodes, inputs.edges, {.legende = true, .mention = inputs.mention, .evenements = inputs.events});
    if (!drawing) return {{}, "canevas.err.image", {}};
    if (format == ImageFormat::Svg) return {notation::svgDocument(*drawing), {}, {}};
    const ImageScale scale = imageScale(*drawing);
    std::optional<std::string> png = pngBytes(*drawing, scale.scale);
    if (!png) return {{}, "canevas.err.image", {}};
    QString notice;
    // A reduced image still counts as a success: the failure key stays empty and the notice gives
    // the pixel size really painted.
    if (scale.reduced) {
      const QSize size = paintedSize(*drawing, scale.scale);
      notice = text("canevas.info.imageReduite", {{"largeur", size.width()}, {"hauteur", size.height()}});
    }
    return {std::move(*png), {}, notice};
  } catch (const std::bad_alloc&) {
    return {{}, "canevas.err.image", {}};
  }
}

QString askSavePath(QWidget* parent, const QString& suggestedName, ImageFormat format) {
  const QString filter = format == ImageFormat::Png   ? QStringLiteral("PNG (*.png)")
                         : format == ImageFormat::Svg ? QStringLiteral("SVG (*.svg)")
                                                      : QStringLiteral("PDF (*.pdf)");
  // The + 1 skips the dot, so ".png" is passed as "png".
  return chooseFileToSave(parent, suggestedName, filter, QString::fromLatin1(extensionOf(format) + 1));
}

void exportOutput(const PrintInputs& inputs, const std::string& anonymityMode, ImageFormat format,
                  const AskPath& ask, const std::function<void(const QString&)>& alert) {
  // Nothing to draw, nothing to ask; the printed sheet still says so itself.
  if (format != ImageFormat::Pdf && std::none_of(inputs.nodes.begin(), inputs.nodes.end(), doc::isPerson)) return;
  const QString path = ask(outputFileName(inputs, anonymityMode, format, utcDate(systemNow())), format);
  if (path.isEmpty()) return;
  OutputBytes output;
  {
    // A large genogram takes a moment to paint and compress.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    output = outputBytes(inputs, format);
    // Override cursors stack, so this must match the call above. Since outputBytes catches
    // bad_alloc itself, running out of memory still gets here, and the cursor is back before an
    // alert opens.
    QApplication::restoreOverrideCursor();
  }
  if (!output.failureKey.empty()) {
    alert(text(output.failureKey));
    return;
  }
  if (const auto failure = platform::writeFileAtomically(path.toStdString(), output.bytes)) {
    alert(writeFailureMessage(*failure));
  } else if (!output.notice.isEmpty()) {
    alert(output.notice);
  }
}

}  // namespace geno::app
