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

SheetBlock drawingBlock(const SheetContent& content, const SheetMetrics& metrics) {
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
    // Too long for its column: on two smaller lines, else squeezed.
    const double smaller = metrics.labelSize * 0.86;
    const auto lines = renderedTextWidth(label, metrics.labelSize) > room ? twoLines(label, smaller, room) : std::nullopt;
    if (lines) {
      const double middle = kLegendEntryHeight / 2;
      cell.children.push_back(element(textAt({textX, middle - 1.5}, lines->first, smaller, kLabel)));
      cell.children.push_back(element(textAt({textX, middle + smaller - 0.5}, lines->second, smaller, kLabel)));
    } else {
      cell.children.push_back(element(
          fitted(textAt({textX, kLegendEntryHeight / 2 + metrics.labelSize * 0.36}, label, metrics.labelSize, kLabel),
                 room)));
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
  sheet.blocks = {headerBlock(content, metrics), drawingBlock(content, metrics), legendBlockOf(content, metrics),
                  footerBlock(content, metrics)};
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

PrintedSheet printedSheet(const SheetContent& content, QSizeF printedArea) {
  SheetMetrics metrics = SheetMetrics::paper(printedArea.width());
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

bool printSheet(QPagedPaintDevice& device, const SheetContent& content) {
  const QRectF area = device.pageLayout().paintRect(QPageLayout::Millimeter);
  const PrintedSheet printed = printedSheet(content, area.size() * kMillimetre);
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

QByteArray sheetPdf(const SheetContent& content, int dpi) {
  return pdfBytes(a4Portrait(), dpi, [&](QPagedPaintDevice& device) { return printSheet(device, content); });
}

}  // namespace geno::app
