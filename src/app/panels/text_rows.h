#pragma once

// A long list of texts in a panel, one row per entry: an optional lead in
// bold (the family timeline's dates), « — », the text, wrapped to the
// panel's width. A long family has thousands of entries: each is measured
// once (and laid out again only when it wraps and the width changed), and
// only the rows in view are painted. Assistive technology reads the entries
// as the widget's description.

#include <QString>
#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

class QTextLayout;

namespace geno::app::panels {

class TextRows : public QWidget {
  Q_OBJECT

 public:
  struct Entry {
    QString date;  // the lead; none: the text alone
    QString text;
    friend bool operator==(const Entry&, const Entry&) = default;
  };

  explicit TextRows(QWidget* parent);
  ~TextRows() override;

  void setEntries(std::vector<Entry> entries);
  const std::vector<Entry>& entries() const { return entries_; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  struct Row {
    Entry entry;
    QString line;      // date « — » text, or the text alone
    int natural = 0;   // its width on one line
    std::unique_ptr<QTextLayout> layout;  // for the width below, made when needed
    int height = 0;
  };
  // The rows laid out for this width: their heights and tops.
  void measure(int width) const;
  // Made for this width when first needed; sets the row's height.
  QTextLayout& layoutOf(Row& row, int width) const;
  int lineHeight() const;
  void forgetMeasures();

  std::vector<Entry> entries_;
  mutable std::vector<Row> rows_;
  mutable std::vector<int> tops_;
  mutable int measuredWidth_ = -1;
  mutable std::vector<std::pair<int, int>> heights_;  // width → height, the last few asked
  mutable bool naturalKnown_ = false;
};

}  // namespace geno::app::panels
