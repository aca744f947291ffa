#pragma once

// The search field of the dossier view's top bar: a combobox that finds a
// person by name whatever the accents and the case, and hands the one picked
// to the view. Typing opens the list of the first results with the first one
// highlighted; Down and Up move the highlight round the list, Enter picks it,
// Escape closes the list. Leaving the field closes the list a moment later,
// so that a click on a result still counts. Picking clears the field.

#include <QLineEdit>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "app/kit/texts.h"
#include "core/clinical/search.h"

class QListWidget;

namespace geno::app::panels {

class SearchField : public QLineEdit {
  Q_OBJECT

 public:
  static constexpr int kWidth = 220;
  static constexpr int kListMaxHeight = 260;
  static constexpr int kCloseDelayMs = 150;

  // `host` holds the result list, over whatever stands under the field;
  // `nodes` gives the genogram's nodes as stored.
  SearchField(QWidget* host, std::function<const std::vector<doc::Node>*()> nodes, QWidget* parent);

  const std::vector<clinical::SearchResult>& results() const { return results_; }
  bool listShown() const;
  int highlighted() const { return highlighted_; }
  QListWidget* list() const { return list_; }

 Q_SIGNALS:
  void picked(const std::string& personId);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void search();
  void setOpen(bool open);
  void highlight(int index);
  void pick(int index);
  void placeList();
  bool eventFilter(QObject* watched, QEvent* event) override;

  QWidget* host_;
  std::function<const std::vector<doc::Node>*()> nodes_;
  QListWidget* list_;
  QTimer closing_;
  TextBindings texts_;
  std::vector<clinical::SearchResult> results_;
  bool open_ = false;
  int highlighted_ = 0;
};

}  // namespace geno::app::panels
