#pragma once

// A full-window page over the dossier view (the print preview, the events
// page): a dimmed layer holding a bar that stays at the top and a white sheet
// that scrolls under it, both at most 1120 px wide and centred. It follows
// the dialog rules: the keyboard focus is taken on opening and kept inside
// (Tab cycles over the page's own controls), Escape closes, and the focus
// goes back to where it was. The page deletes itself once closed.

#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace geno::app {

class OutputPage : public QWidget {
  Q_OBJECT

 public:
  // Covers `host` (the dossier view) and follows its size.
  explicit OutputPage(QWidget* host);

  // Shows the page and gives it the keyboard.
  void open();
  void close();

  // The page open over `host`, if any.
  static OutputPage* openOver(const QWidget* host);
  // Whether `widget` belongs to an open page: the view behind leaves its keys alone.
  static bool holds(const QWidget* widget);

  static constexpr int kMaxWidth = 1120;

 Q_SIGNALS:
  void closed();

 protected:
  // The bar's row (title at the left, buttons after it) and the sheet's column.
  QHBoxLayout* barRow() const { return barRow_; }
  // Under the row, still in the bar.
  QVBoxLayout* barColumn() const { return barColumn_; }
  QVBoxLayout* sheetColumn() const { return sheetColumn_; }
  QWidget* sheet() const { return sheet_; }
  QScrollArea* scroller() const { return scroller_; }

  bool eventFilter(QObject* watched, QEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* host_;
  QWidget* bar_ = nullptr;
  QHBoxLayout* barRow_ = nullptr;
  QVBoxLayout* barColumn_ = nullptr;
  QScrollArea* scroller_ = nullptr;
  QWidget* sheet_ = nullptr;
  QVBoxLayout* sheetColumn_ = nullptr;
  QPointer<QWidget> focusBefore_;
};

}  // namespace geno::app
