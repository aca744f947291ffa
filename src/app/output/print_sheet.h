#pragma once

// The printed genogram: one sheet with a header (the dossier's name, the
// date, the anonymity mention), the drawing, the legend of the notation the
// genogram uses and a footer that counts the persons. The sheet is composed
// as blocks of the drawing description, so that the preview on screen, the
// printer and the PDF all paint it through the one QPainter back end.
//
// Lengths are CSS pixels (1/96 inch): the sizes on paper are stated in them.

#include <QPageLayout>
#include <QString>

#include <functional>

#include <optional>
#include <string>
#include <vector>

#include "core/document/model.h"
#include "core/notation/drawing.h"

class QPagedPaintDevice;
class QPainter;

namespace geno::app {

// How the sheet goes on paper: on one page, or with its drawing at a size
// whose names can be read, spread over as many pages as it takes, to be
// assembled along their overlapping edges.
enum class SheetSpread { OnePage, Tiled };

// The paper and the spread chosen in the preview; the orientation follows
// from them (pageLayoutFor).
struct PrintSetup {
  QPageSize::PageSizeId paper = QPageSize::A4;
  SheetSpread spread = SheetSpread::OnePage;
  friend bool operator==(const PrintSetup&, const PrintSetup&) = default;
};

// Names printed smaller than this (in points) are hard to read.
inline constexpr double kReadableNamePoints = 6;
// The overlap of two pages of a spread drawing, in CSS pixels (1 cm).
inline constexpr double kTileOverlap = 10 / 25.4 * 96;

// What the print preview shows, as the dossier view gives it.
struct PrintInputs {
  std::vector<doc::Node> nodes;  // as drawn: anonymised, folded branches left out
  std::vector<doc::Edge> edges;
  std::string title;    // the dossier's name as the view shows it
  std::string mention;  // the anonymity mention, or empty
  bool events = false;  // the event letters are shown
  PrintSetup setup;     // chosen in the preview
};

// What the inputs give, computed once: the drawing (none without a person),
// the legend entries in table order and the number of persons drawn.
struct SheetContent {
  std::optional<notation::Drawing> drawing;
  std::vector<std::string> legendKeys;
  int persons = 0;
  std::string heading;  // "Génogramme — {nom}"
  std::string date;     // "Établi le 05 mars 2026"
  std::string mention;
};
SheetContent sheetContent(const PrintInputs& inputs);

// The sizes of the sheet: on screen and on paper.
struct SheetMetrics {
  double width = 0;  // the width inside the sheet's padding
  double maxDrawingHeight = 0;
  double headerGap = 0;  // below the header's rule
  double headerPadding = 0;
  double legendGap = 0;  // above the legend's rule
  double legendPadding = 0;
  double footerGap = 0;
  double legendColumn = 0;  // at least this wide
  double rowGap = 0;
  double columnGap = 0;
  double labelSize = 0;

  // A4 portrait inside 15 mm margins unless told otherwise.
  static SheetMetrics paper(double width = 180 / 25.4 * 96);
};

// One part of the sheet, drawn from its top left and never split across pages.
struct SheetBlock {
  std::vector<notation::Element> elements;
  double height = 0;
};

struct Sheet {
  double width = 0;
  double drawingScale = 0;  // of the genogram's drawing on the sheet; 0 without one
  std::vector<notation::Marker> markers;
  std::vector<SheetBlock> blocks;  // header, drawing (or the empty notice), legend, footer
};
Sheet layoutSheet(const SheetContent& content, const SheetMetrics& metrics);

// Where each block goes: pages of (block index, top). A block that does not fit
// below the ones before it starts a new page.
using SheetPages = std::vector<std::vector<std::pair<std::size_t, double>>>;
SheetPages paginate(const Sheet& sheet, double pageHeight);

// A4 portrait with 15 mm margins: the paper of the recovery code's sheet,
// and of the genogram when its drawing is no larger across the page.
QPageLayout a4Portrait();
void setA4Portrait(QPagedPaintDevice& device);

// The paper of the setup with 15 mm margins, turned the way that gives the
// larger drawing (one page) or the fewer pages (spread); portrait when both
// ways give the same.
QPageLayout pageLayoutFor(const SheetContent& content, const PrintSetup& setup);

// The sheet laid out for the printed area of a page (its size in CSS pixels)
// and cut into the pages the printer makes of it. A sheet that would spill
// onto a second page by less than a quarter of its drawing's height keeps to
// one page with a smaller drawing. Spread, a drawing whose names would print
// below kReadableNamePoints is drawn at that size over as many pages as it
// takes (rows × columns), the header on the first, the legend after the
// last; every page but those of the last row and column overlaps the next by
// kTileOverlap, whose edge is marked.
struct PrintedSheet {
  Sheet sheet;
  SheetPages pages;
  int rows = 1;  // of the spread drawing's pages
  int columns = 1;
};
PrintedSheet printedSheet(const SheetContent& content, QSizeF printedArea,
                          SheetSpread spread = SheetSpread::OnePage);

// The height of the names on paper, in points, at this scale of the drawing.
double printedNamePoints(double drawingScale);

// Paints one page's blocks from the top left of its printed area, in CSS
// pixels: on the printer and in the preview alike.
void paintPage(QPainter& painter, const Sheet& sheet, const SheetPages::value_type& page);

// Prints the sheet on `device` (a printer or a PDF writer), laid out for its
// page. False when the device cannot be painted on.
bool printSheet(QPagedPaintDevice& device, const SheetContent& content,
                SheetSpread spread = SheetSpread::OnePage);

// The PDF of the sheet on the paper of the setup; empty on failure.
QByteArray sheetPdf(const SheetContent& content, const PrintSetup& setup = {}, int dpi = 300);

// The pages `paint` lays on a PDF writer of this page layout and resolution,
// as the bytes of a PDF file; empty on failure.
using PagePainter = std::function<bool(QPagedPaintDevice&)>;
QByteArray pdfBytes(const QPageLayout& layout, int dpi, const PagePainter& paint);

}  // namespace geno::app
