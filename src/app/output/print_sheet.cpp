#include "app/output/print_sheet.h"

#include <QBuffer>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

#include "app/output/drawing_painter.h"
#include "core/base/whitespace.h"
#include "core/document/graph.h"
#include "core/i18n/locale_rules.h"
#include "core/i18n/messages.h"
#include "core/layout/kinship.h"
#include "core/notation/legend.h"
#include "core/notation/line_style.h"
#include "core/notation/person_symbol.h"
#include "core/notation/standalone.h"

namespace geno::app {
namespace {

using namespace geno::notation;

constexpr double kMillimetre = 96 / 25.4;
constexpr const char* kInk = "#1f2937";
constexpr const char* kGrey = "#6b7280";
constexpr const char* kSlate = "#64748b";
constexpr const char* kLabel = "#182737";
constexpr double kHeadingSize = 20;
constexpr double kDateSize = 12;
constexpr double kMentionSize = 12;
constexpr double kRule = 2;
// A small family drawn to the sheet's width would have symbols as large as a
// hand: the drawing is never enlarged past twice its natural size.
constexpr double kMostEnlarged = 2;
constexpr double kPointsPerPixel = 72.0 / 96;
// Room under each page of a spread drawing for the line that places it.
constexpr double kTileCaption = 18;

Text textAt(Point at, std::string text, double size, const char* fill, int weight = 400, bool italic = false) {
  Text t;
  t.at = at;
  t.text = std::move(text);
  t.size = size;
  t.fill = fill;
  t.weight = weight;
  t.italic = italic;
  return t;
}

// A text squeezed to `room` when it would run past it.
Text fitted(Text t, double room) {
  if (renderedTextWidth(t.text, t.size) > room && room > 0) t.compressTo = room;
  return t;
}

SheetBlock headerBlock(const SheetContent& content, const SheetMetrics& metrics) {
  SheetBlock block;
  double y = kHeadingSize;
  block.elements.push_back(element(fitted(textAt({0, y}, content.heading, kHeadingSize, kInk, 700), metrics.width)));
  y += 8 + kDateSize;
  block.elements.push_back(element(textAt({0, y}, content.date, kDateSize, kGrey)));
  if (!content.mention.empty()) {
    // wrapMention measures at its own size; ours is a little larger.
    for (const std::string& line : wrapMention(content.mention, metrics.width * 11 / kMentionSize)) {
      y += 6 + kMentionSize;
      block.elements.push_back(element(textAt({0, y}, line, kMentionSize, kGrey, 400, true)));
    }
  }
  y += metrics.headerPadding;
  block.elements.push_back(element(Rect{0, y, metrics.width, kRule, 0, {}, kInk, 1}));
  block.height = y + kRule + metrics.headerGap;
  return block;
}

SheetBlock drawingBlock(const SheetContent& content, const SheetMetrics& metrics, double& scaleOut) {
  SheetBlock block;
  if (!content.drawing) {
    block.elements.push_back(element(textAt({0, 28}, i18n::translate("apercu.vide"), 14, kGrey, 400, true)));
    block.height = 44;
    return block;
  }
  const Drawing& drawing = *content.drawing;
  const double scale =
      std::min({metrics.width / drawing.width, metrics.maxDrawingHeight / drawing.height, kMostEnlarged});
  Group placed;
  placed.scale = scale;
  placed.translate = {(metrics.width - drawing.width * scale) / 2 - drawing.left * scale, -drawing.top * scale};
  placed.children = drawing.elements;
  block.elements.push_back(element(std::move(placed)));
  block.height = drawing.height * scale;
  scaleOut = scale;
  return block;
}

Path rectanglePath(double x, double y, double width, double height) {
  return polygon({{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}}, std::nullopt, std::nullopt);
}

// One page of a spread drawing: its part of the drawing, clipped to the
// page; a dashed line where the next page (right, below) starts to cover
// it; and, under it, which page of the assembly it is.
SheetBlock tileBlock(const Drawing& drawing, double scale, QSizeF tile, QPointF origin, int row, int column,
                     int rows, int columns) {
  SheetBlock block;
  Group inner;
  inner.scale = scale;
  inner.translate = {-origin.x() - drawing.left * scale, -origin.y() - drawing.top * scale};
  inner.children = drawing.elements;
  Group clipped;
  clipped.clipId = "page-assemblage";
  clipped.clipShape = rectanglePath(0, 0, tile.width(), tile.height());
  clipped.children.push_back(element(std::move(inner)));
  block.elements.push_back(element(std::move(clipped)));
  const Stroke edge = stroke(kGrey, 0.75, {4, 3});
  if (column + 1 < columns) {
    const double x = tile.width() - kTileOverlap;
    block.elements.push_back(element(line({x, 0}, {x, tile.height()}, edge)));
  }
  if (row + 1 < rows) {
    const double y = tile.height() - kTileOverlap;
    block.elements.push_back(element(line({0, y}, {tile.width(), y}, edge)));
  }
  block.elements.push_back(element(fitted(
      textAt({0, tile.height() + 13},
             i18n::translate("apercu.assemblage", {{"rangee", row + 1},
                                                   {"rangees", rows},
                                                   {"colonne", column + 1},
                                                   {"colonnes", columns}}),
             9, kGrey),
      tile.width())));
  block.height = tile.height() + kTileCaption;
  return block;
}

SheetBlock legendBlockOf(const SheetContent& content, const SheetMetrics& metrics) {
  SheetBlock block;
  double y = metrics.legendGap;
  block.elements.push_back(element(Rect{0, y, metrics.width, 1, 0, {}, "#e2e8f0", 1}));
  y += metrics.legendPadding;
  // The heading in small capitals.
  Text heading = textAt({0, y + 11}, QString::fromStdString(i18n::translate("apercu.legende")).toUpper().toStdString(), 11, kSlate, 700);
  heading.letterSpacing = 1.2;
  block.elements.push_back(element(std::move(heading)));
  y += 11 + 4 + metrics.rowGap + 4;

  const double gap = metrics.columnGap;
  const int columns = std::max(1, static_cast<int>(std::floor((metrics.width + gap) / (metrics.legendColumn + gap))));
  const double column = (metrics.width - gap * (columns - 1)) / columns;
  const std::vector<LegendEntry>& table = legendTable();
  // One size for the whole grid: the largest at which every label fits its
  // column on one line or two, down to 80 % of the ordinary size (a label
  // still too long is squeezed).
  const double labelRoom = column;
  const auto fitsAt = [&](double size) {
    for (const std::string& key : content.legendKeys) {
      const auto entry = std::find_if(table.begin(), table.end(), [&](const LegendEntry& e) { return e.key == key; });
      if (entry == table.end()) continue;
      const double room = labelRoom - (entry->width + 8);
      const std::string label = legendEntryText(*entry);
      if (renderedTextWidth(label, size) > room && !twoLines(label, size, room)) return false;
    }
    return true;
  };
  double gridSize = metrics.labelSize;
  while (gridSize > metrics.labelSize * 0.8 && !fitsAt(gridSize)) gridSize -= metrics.labelSize * 0.05;
  int i = 0;
  for (const std::string& key : content.legendKeys) {
    const auto entry = std::find_if(table.begin(), table.end(), [&](const LegendEntry& e) { return e.key == key; });
    if (entry == table.end()) continue;
    Group cell;
    cell.translate = {(i % columns) * (column + gap), y + (i / columns) * (kLegendEntryHeight + metrics.rowGap)};
    cell.children = legendEntryDrawing(*entry);
    const double textX = entry->width + 8;
    const double room = column - textX;
    const std::string label = legendEntryText(*entry);
    // Too long for its column: on two lines of the grid's one size, else squeezed.
    const double size = gridSize;
    const auto lines = renderedTextWidth(label, size) > room ? twoLines(label, size, room) : std::nullopt;
    if (lines) {
      const double middle = kLegendEntryHeight / 2;
      cell.children.push_back(element(textAt({textX, middle - 1.5}, lines->first, size, kLabel)));
      cell.children.push_back(element(textAt({textX, middle + size - 0.5}, lines->second, size, kLabel)));
    } else {
      cell.children.push_back(element(
          fitted(textAt({textX, kLegendEntryHeight / 2 + size * 0.36}, label, size, kLabel), room)));
    }
    block.elements.push_back(element(std::move(cell)));
    ++i;
  }
  const int rows = (i + columns - 1) / columns;
  block.height = y + rows * kLegendEntryHeight + std::max(0, rows - 1) * metrics.rowGap;
  return block;
}

SheetBlock footerBlock(const SheetContent& content, const SheetMetrics& metrics) {
  SheetBlock block;
  const double size = 11;
  block.elements.push_back(element(fitted(
      textAt({0, metrics.footerGap + size},
             i18n::translate("apercu.pied", {{"n", content.persons}}), size, kGrey),
      metrics.width)));
  block.height = metrics.footerGap + size + 4;
  return block;
}

}  // namespace

SheetContent sheetContent(const PrintInputs& inputs) {
  SheetContent content;
  // The page writes the legend and the mention itself.
  content.drawing = standaloneDrawing(inputs.nodes, inputs.edges, {.evenements = inputs.events});
  const std::vector<doc::Edge> marked = layout::withDisplayMarks(inputs.nodes, inputs.edges);
  for (const LegendEntry& entry : legendFor(inputs.nodes, marked, inputs.events)) content.legendKeys.push_back(entry.key);
  content.persons = static_cast<int>(std::count_if(inputs.nodes.begin(), inputs.nodes.end(), doc::isPerson));
  std::string name(trimWhiteSpace(inputs.title));
  if (name.empty()) name = i18n::translate("notation.sansNom");
  content.heading = i18n::translate("apercu.entete", {{"nom", name}});
  content.date = i18n::translate("apercu.etabliLe", {{"date", i18n::longDateToday()}});
  content.mention = inputs.mention;
  return content;
}

SheetMetrics SheetMetrics::paper(double width) {
  return {.width = width,
          .maxDrawingHeight = 160 * kMillimetre,
          .headerGap = 10,
          .headerPadding = 8,
          .legendGap = 10,
          .legendPadding = 8,
          .footerGap = 8,
          .legendColumn = 140,
          .rowGap = 3,
          .columnGap = 8,
          .labelSize = 10.5};
}

Sheet layoutSheet(const SheetContent& content, const SheetMetrics& metrics) {
  Sheet sheet;
  sheet.width = metrics.width;
  if (content.drawing) sheet.markers = content.drawing->markers;
  for (const Marker& m : legendMarkers()) sheet.markers.push_back(m);
  sheet.blocks = {headerBlock(content, metrics), drawingBlock(content, metrics, sheet.drawingScale),
                  legendBlockOf(content, metrics), footerBlock(content, metrics)};
  return sheet;
}

SheetPages paginate(const Sheet& sheet, double pageHeight) {
  SheetPages pages(1);
  double y = 0;
  for (std::size_t i = 0; i < sheet.blocks.size(); ++i) {
    const double height = sheet.blocks[i].height;
    if (y > 0 && y + height > pageHeight) {
      pages.emplace_back();
      y = 0;
    }
    pages.back().emplace_back(i, y);
    y += height;
  }
  return pages;
}

QPageLayout a4Portrait() {
  return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                     QPageLayout::Millimeter);
}

void setA4Portrait(QPagedPaintDevice& device) { device.setPageLayout(a4Portrait()); }

double printedNamePoints(double drawingScale) { return notation::kNameSize * drawingScale * kPointsPerPixel; }

namespace {

// The drawing at a size whose names read, over rows × columns pages.
PrintedSheet spreadSheet(const SheetContent& content, const SheetMetrics& metrics, QSizeF printedArea) {
  PrintedSheet printed;
  printed.sheet = layoutSheet(content, metrics);
  const Drawing& drawing = *content.drawing;
  const double scale = std::min(kReadableNamePoints / printedNamePoints(1), kMostEnlarged);
  const std::vector<SheetBlock> blocks = std::move(printed.sheet.blocks);
  const double header = blocks[0].height;
  // Every page holds the same part of the drawing; the first one has the
  // header above it. A hair less than the page, so that rounding never
  // pushes a page's part onto the next.
  const QSizeF tile(printedArea.width(), printedArea.height() - header - kTileCaption - 0.5);
  if (tile.height() < printedArea.height() / 3) return printedSheet(content, printedArea);
  const double width = drawing.width * scale;
  const double height = drawing.height * scale;
  const double stepX = tile.width() - kTileOverlap;
  const double stepY = tile.height() - kTileOverlap;
  printed.columns = std::max(1, static_cast<int>(std::ceil((width - kTileOverlap) / stepX - 1e-9)));
  printed.rows = std::max(1, static_cast<int>(std::ceil((height - kTileOverlap) / stepY - 1e-9)));
  // The drawing in the middle of the pages' width, from the top of the first row.
  const double left = (printed.columns * stepX + kTileOverlap - width) / 2;
  const double top = 0;
  printed.sheet.drawingScale = scale;
  printed.sheet.blocks = {blocks[0]};
  for (int row = 0; row < printed.rows; ++row) {
    for (int column = 0; column < printed.columns; ++column) {
      printed.sheet.blocks.push_back(tileBlock(drawing, scale, tile, QPointF(column * stepX - left, row * stepY - top),
                                               row, column, printed.rows, printed.columns));
    }
  }
  printed.sheet.blocks.push_back(blocks[2]);
  printed.sheet.blocks.push_back(blocks[3]);
  printed.pages = paginate(printed.sheet, printedArea.height());
  return printed;
}

}  // namespace

PrintedSheet printedSheet(const SheetContent& content, QSizeF printedArea, SheetSpread spread) {
  SheetMetrics metrics = SheetMetrics::paper(printedArea.width());
  // Larger paper gives the drawing its share of the larger height; across
  // the page it takes what the other blocks leave, or the whole first page.
  metrics.maxDrawingHeight = std::max(metrics.maxDrawingHeight, printedArea.height() * 0.6);
  if (printedArea.width() > printedArea.height() * 1.3) {
    const Sheet probe = layoutSheet(content, metrics);
    const double others = probe.blocks[0].height + probe.blocks[2].height + probe.blocks[3].height;
    const double left = printedArea.height() - others - 0.5;
    metrics.maxDrawingHeight = left >= printedArea.height() / 2 ? left : printedArea.height() - probe.blocks[0].height - 0.5;
  }
  if (spread == SheetSpread::Tiled && content.drawing &&
      printedNamePoints(layoutSheet(content, metrics).drawingScale) < kReadableNamePoints) {
    return spreadSheet(content, metrics, printedArea);
  }
  PrintedSheet printed;
  printed.sheet = layoutSheet(content, metrics);
  printed.pages = paginate(printed.sheet, printedArea.height());
  if (printed.pages.size() != 2 || !content.drawing) return printed;
  // A sheet that runs over by a little (a long legend under a tall drawing
  // pushes the footer alone onto a second sheet of paper) is printed on one
  // page with the drawing that much smaller, when it loses at most a quarter
  // of its height.
  double total = 0;
  for (const SheetBlock& block : printed.sheet.blocks) total += block.height;
  const double drawing = printed.sheet.blocks[1].height;
  const double excess = total - printedArea.height() + 0.5;
  if (excess > drawing / 4) return printed;
  metrics.maxDrawingHeight = drawing - excess;
  Sheet smaller = layoutSheet(content, metrics);
  SheetPages pages = paginate(smaller, printedArea.height());
  if (pages.size() == 1) printed = {std::move(smaller), std::move(pages)};
  return printed;
}

void paintPage(QPainter& painter, const Sheet& sheet, const SheetPages::value_type& page) {
  for (const auto& [index, top] : page) {
    Drawing block;
    block.markers = sheet.markers;
    Group placed;
    placed.translate = {0, top};
    placed.children = sheet.blocks[index].elements;
    block.elements.push_back(element(std::move(placed)));
    paintDocument(painter, block);
  }
}

QPageLayout pageLayoutFor(const SheetContent& content, const PrintSetup& setup) {
  const auto layout = [&](QPageLayout::Orientation orientation) {
    return QPageLayout(QPageSize(setup.paper), orientation, QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
  };
  const QPageLayout portrait = layout(QPageLayout::Portrait);
  const QPageLayout landscape = layout(QPageLayout::Landscape);
  if (!content.drawing) return portrait;
  const auto printedOn = [&](const QPageLayout& page) {
    return printedSheet(content, page.paintRect(QPageLayout::Millimeter).size() * kMillimetre, setup.spread);
  };
  const PrintedSheet upright = printedOn(portrait);
  const PrintedSheet across = printedOn(landscape);
  if (setup.spread == SheetSpread::Tiled && upright.pages.size() != across.pages.size())
    return across.pages.size() < upright.pages.size() ? landscape : portrait;
  // A hair larger is no reason to turn the paper.
  return across.sheet.drawingScale > upright.sheet.drawingScale * 1.02 ? landscape : portrait;
}

bool printSheet(QPagedPaintDevice& device, const SheetContent& content, SheetSpread spread) {
  const QRectF area = device.pageLayout().paintRect(QPageLayout::Millimeter);
  const PrintedSheet printed = printedSheet(content, area.size() * kMillimetre, spread);
  QPainter painter;
  if (!painter.begin(&device)) return false;
  // Drawing units are CSS pixels; the device counts its own dots.
  const double scale = device.width() / printed.sheet.width;
  for (std::size_t page = 0; page < printed.pages.size(); ++page) {
    if (page > 0 && !device.newPage()) return false;
    painter.save();
    painter.scale(scale, scale);
    paintPage(painter, printed.sheet, printed.pages[page]);
    painter.restore();
  }
  return painter.end();
}

QByteArray pdfBytes(const QPageLayout& layout, int dpi, const PagePainter& paint) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setResolution(dpi);
    writer.setCreator(QStringLiteral("Génogramme"));
    writer.setPageLayout(layout);
    if (!paint(writer)) return {};
  }
  return bytes;
}

QByteArray sheetPdf(const SheetContent& content, const PrintSetup& setup, int dpi) {
  return pdfBytes(pageLayoutFor(content, setup), dpi,
                  [&](QPagedPaintDevice& device) { return printSheet(device, content, setup.spread); });
}

}  // namespace geno::app
