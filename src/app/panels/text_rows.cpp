/*
 * Shows entries as wrapped rows of text and tells the layout how tall they are for a given width.
 * setEntries rebuilds the rows and forgets the old measures. measure works out row heights and
 * running tops for one width, and both heightForWidth and paintEvent go through it. These caches
 * are mutable because const size queries fill them. A QTextLayout is made just for rows that wrap
 * or are painted.
 */
#include "app/panels/text_rows.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace geno::app::panels {
namespace {

const QString kDash = QStringLiteral(" — ");

}  // namespace

TextRows::TextRows(QWidget* parent) : QWidget(parent) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

TextRows::~TextRows() = default;

void TextRows::setEntries(std::vector<Entry> entries) {
  if (entries == entries_) return;
  entries_ = std::move(entries);
  rows_.clear();
  rows_.reserve(entries_.size());
  QStringList spoken;
  for (const Entry& entry : entries_) {
    Row row;
    row.entry = entry;
    row.line = entry.date.isEmpty() ? entry.text : entry.date + kDash + entry.text;
    spoken << row.line;
    rows_.push_back(std::move(row));
  }
  setAccessibleDescription(spoken.join(QChar('\n')));
  forgetMeasures();
}

// The width of -1 matches no request, since both callers of measure clamp to at least 1, so the
// next query measures afresh. Layouts made with the old font are dropped there too.
void TextRows::forgetMeasures() {
  naturalKnown_ = false;
  measuredWidth_ = -1;
  heights_.clear();
  updateGeometry();
  update();
}

void TextRows::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) forgetMeasures();
}

QTextLayout& TextRows::layoutOf(Row& row, int width) const {
  if (!row.layout) {
    row.layout = std::make_unique<QTextLayout>(row.line, font());
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    // Only the date is bold. The dash stays plain, as measure counts it when it adds up the
    // natural width.
    if (!row.entry.date.isEmpty()) row.layout->setFormats({{0, static_cast<int>(row.entry.date.size()), bold}});
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    row.layout->setTextOption(option);
    // Every line of the timeline at the same pitch, wrapped or not.
    const int pitch = lineHeight();
    row.layout->beginLayout();
    int lines = 0;
    for (QTextLine line = row.layout->createLine(); line.isValid(); line = row.layout->createLine()) {
      line.setLineWidth(width);
      line.setPosition(QPointF(0, lines++ * pitch));
    }
    row.layout->endLayout();
    row.height = std::max(1, lines) * pitch;
  }
  return *row.layout;
}

// The taller of the two fonts, so that a bold lead does not make its line higher than the others.
int TextRows::lineHeight() const {
  QFont bold = font();
  bold.setBold(true);
  return std::max(QFontMetrics(font()).height(), QFontMetrics(bold).height());
}

void TextRows::measure(int width) const {
  if (width == measuredWidth_) return;
  measuredWidth_ = width;
  QFont boldFont = font();
  boldFont.setBold(true);
  const QFontMetrics plain(font());
  const QFontMetrics bold(boldFont);
  // One line for most entries: measured once, whatever the width.
  if (!naturalKnown_) {
    for (Row& row : rows_)
      row.natural = row.entry.date.isEmpty()
                        ? plain.horizontalAdvance(row.entry.text)
                        : bold.horizontalAdvance(row.entry.date) + plain.horizontalAdvance(kDash + row.entry.text);
    naturalKnown_ = true;
  }
  const int pitch = lineHeight();
  // Running tops with one extra slot at the end: rows 20, 40 and 20 high give 0, 20, 60, 80, and
  // the last is the total height. With no rows it holds a single 0, so back() is still valid.
  tops_.assign(rows_.size() + 1, 0);
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    Row& row = rows_[i];
    // A layout holds line breaks for the former width. A row that fits on one line gets a new one
    // only when it is painted.
    row.layout.reset();
    // Two pixels of room for what measuring the two parts apart leaves out.
    if (row.natural + 2 <= width) row.height = pitch;
    else layoutOf(row, width);  // sets the height
    tops_[i + 1] = tops_[i] + row.height;
  }
}

int TextRows::heightForWidth(int width) const {
  width = std::max(width, 1);
  // The layouts ask for a few widths in turn (with and without a scroll bar).
  for (const auto& [w, h] : heights_)
    if (w == width) return h;
  measure(width);
  // At most four widths are kept; the oldest goes first.
  if (heights_.size() >= 4) heights_.erase(heights_.begin());
  heights_.emplace_back(width, tops_.back());
  return tops_.back();
}

QSize TextRows::sizeHint() const {
  const int width = measuredWidth_ > 0 ? measuredWidth_ : 280;
  return {std::min(width, 280), heightForWidth(width)};
}

QSize TextRows::minimumSizeHint() const { return {60, 0}; }

void TextRows::paintEvent(QPaintEvent* event) {
  if (rows_.empty()) return;
  // heightForWidth may have last measured another width, or answered from its cache, so the tops
  // are brought back to the real width here.
  measure(std::max(width(), 1));
  QPainter painter(this);
  painter.setPen(palette().color(foregroundRole()));
  const QRect exposed = event->rect();
  // The first row whose bottom is below the exposed top, to the first whose top is below its bottom.
  auto first = std::upper_bound(tops_.begin() + 1, tops_.end(), exposed.top());
  // The search runs over the bottoms. With tops 0, 20, 60, 80 and an exposed top of 20, it finds
  // 60 at index 2, so painting starts at row 1. Past the last row the index equals the row count
  // and nothing is drawn.
  for (std::size_t i = static_cast<std::size_t>(first - tops_.begin()) - 1; i < rows_.size(); ++i) {
    if (tops_[i] > exposed.bottom()) break;
    layoutOf(rows_[i], width()).draw(&painter, QPointF(0, tops_[i]));
  }
}

}  // namespace geno::app::panels
