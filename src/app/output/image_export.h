#pragma once

// The genogram as files: the PNG image (twice the drawing's size, on white),
// the standalone SVG and the PDF of the printed sheet, each written whole or
// not at all, under the name the save dialog proposes.

#include <QString>

#include <functional>
#include <optional>
#include <string>

#include "app/output/print_sheet.h"

class QWidget;

namespace geno::app {

enum class ImageFormat { Png, Svg, Pdf };

// The proposed file name: "genogramme-Anne-Martin-2026-12-14.png" (or
// "anonyme", "sans-nom"), with the format's extension.
QString outputFileName(const PrintInputs& inputs, const std::string& anonymityMode, ImageFormat format,
                       const std::string& utcDate);

// The bytes of the file, or the catalogue key of the failure: the image that
// cannot be made ("canevas.err.image"). `notice` tells what the user should
// know of a file made all the same: an image painted smaller than usual.
struct OutputBytes {
  std::string bytes;
  std::string failureKey;
  QString notice;
};
// The image carries the legend, the mention and the event letters as shown.
OutputBytes outputBytes(const PrintInputs& inputs, ImageFormat format);

// Asks where to write (the save dialog; empty: cancelled).
using AskPath = std::function<QString(const QString& suggestedName, ImageFormat format)>;
QString askSavePath(QWidget* parent, const QString& suggestedName, ImageFormat format);

// The whole export: nothing without a person; the file written atomically;
// a failure, or an image made smaller than usual, shown through `alert` with
// the catalogue's words.
void exportOutput(const PrintInputs& inputs, const std::string& anonymityMode, ImageFormat format,
                  const AskPath& ask, const std::function<void(const QString&)>& alert);

}  // namespace geno::app
