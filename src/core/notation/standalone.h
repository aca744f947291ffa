#pragma once

// The standalone drawing: a genogram as one self-contained picture, with the
// same symbols and line notation as the canvas, the household frames, and
// optionally the legend, an anonymity mention and the event badges. It serves
// the image export, the print preview and the layout's crossing count.

#include <optional>
#include <string>
#include <vector>

#include "core/document/model.h"
#include "core/notation/canvas_pieces.h"
#include "core/notation/drawing.h"

namespace geno::notation {

inline constexpr std::string_view kFontFamily = "ui-sans-serif, system-ui, sans-serif";

struct StandaloneOptions {
  bool squeletteSeul = false;  // the line layer alone
  bool legende = false;
  std::string mention = {};  // written in italics at the bottom; empty for none
  bool evenements = false;
};

// The drawing of the displayed nodes and edges; nothing without a person.
std::optional<Drawing> standaloneDrawing(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges,
                                         const StandaloneOptions& options);

struct StandaloneResult {
  std::string markup;
  double width = 0;
  double height = 0;
};
// The same as SVG text; with `squeletteSeul`, the line layer's markup with
// width and height 0.
std::optional<StandaloneResult> standaloneSvg(const std::vector<doc::Node>& nodes,
                                              const std::vector<doc::Edge>& edges, const StandaloneOptions& options);

// "genogramme-" + the index person's first and last names joined by "-" (or
// "sans-nom", or "anonyme" under an active anonymity) + "-" + the UTC date +
// ".png". Characters that would change the folder or are not allowed in a file
// name on some system become "_".
std::string imageFileName(const std::vector<doc::Node>& nodes, std::string_view anonymityMode,
                          std::string_view utcDate);

// The mention wrapped between words so that each line's estimated width
// (size 11, × 1.25) fits `width`.
std::vector<std::string> wrapMention(const std::string& mention, double width);

}  // namespace geno::notation
