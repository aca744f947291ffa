/*
 * Runs a person search at each change of the text and shows the results in a list laid over the
 * host widget. Rows of list_ and entries of results_ share the same indexes, which highlight() and
 * pick() rely on. open_ says whether the list is wanted; placeList() shows it only if there are
 * results too. Mouse and keyboard both end in pick(), which emits the person's id.
 */
#include "app/panels/search_field.h"

#include <QEvent>
#include <QKeyEvent>
#include <QListWidget>

namespace geno::app::panels {

SearchField::SearchField(QWidget* host, std::function<const std::vector<doc::Node>*()> nodes, QWidget* parent)
    : QLineEdit(parent), host_(host), nodes_(std::move(nodes)), list_(new QListWidget(host)) {
  setObjectName("searchField");
  setFixedWidth(kWidth);
  setClearButtonEnabled(true);

  list_->setObjectName("searchResults");
  list_->setFocusPolicy(Qt::NoFocus);
  // Without mouse tracking, itemEntered would fire only while a button is held down.
  list_->setMouseTracking(true);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setTextElideMode(Qt::ElideRight);
  list_->hide();
  connect(list_, &QListWidget::itemEntered, this, [this](QListWidgetItem* item) { highlight(list_->row(item)); });
  // A press picks at once: the field keeps its focus and the list is still there.
  connect(list_, &QListWidget::itemPressed, this, [this](QListWidgetItem* item) { pick(list_->row(item)); });
  host_->installEventFilter(this);

  closing_.setSingleShot(true);
  closing_.setInterval(kCloseDelayMs);
  connect(&closing_, &QTimer::timeout, this, [this] { setOpen(false); });
  // textChanged also fires for changes made by code, so the clear() in pick() runs a search as
  // well.
  connect(this, &QLineEdit::textChanged, this, [this] { search(); });

  texts_.bind([this] {
    setPlaceholderText(app::text("recherche.placeholder"));
    setAccessibleName(app::text("recherche.aria"));
    list_->setAccessibleName(app::text("recherche.resultatsAria"));
  });
}

bool SearchField::listShown() const { return list_->isVisible(); }

void SearchField::search() {
  const std::vector<doc::Node>* nodes = nodes_();
  results_ = nodes ? clinical::searchPersons(*nodes, text().toStdString()) : std::vector<clinical::SearchResult>{};
  list_->clear();
  for (const clinical::SearchResult& result : results_) list_->addItem(QString::fromStdString(result.label));
  highlighted_ = 0;
  // Text changed without focus updates the results but does not open the list.
  if (hasFocus()) setOpen(true);
  highlight(0);
  placeList();
}

void SearchField::setOpen(bool open) {
  // Cancels a pending close, so coming back to the field within the 150 ms delay keeps the list
  // open.
  closing_.stop();
  open_ = open;
  placeList();
}

void SearchField::placeList() {
  const bool shown = open_ && !results_.empty();
  if (!shown) {
    list_->hide();
    return;
  }
  const int rows = list_->count();
  const int rowHeight = std::max(list_->sizeHintForRow(0), 1);
  // Five rows of 20 pixels with a frame of 1 give 100 + 2 + 8 = 110; twenty rows would give 410
  // and are capped at 260, leaving the rest to scrolling.
  const int height = std::min(kListMaxHeight, rows * rowHeight + 2 * list_->frameWidth() + 8);
  // mapTo() requires host_ to be an ancestor of this field.
  const QPoint below = mapTo(host_, QPoint(0, this->height() + 4));
  list_->setGeometry(below.x(), below.y(), width(), height);
  list_->show();
  list_->raise();
}

void SearchField::highlight(int index) {
  if (results_.empty()) return;
  highlighted_ = index;
  list_->setCurrentRow(index);
  list_->scrollToItem(list_->item(index));
}

void SearchField::pick(int index) {
  if (index < 0 || index >= static_cast<int>(results_.size())) return;
  // Copied before clear(), which triggers search() and replaces results_. Closing comes after it,
  // because that search reopens the list while the field has focus.
  const std::string id = results_[static_cast<std::size_t>(index)].id;
  clear();
  setOpen(false);
  Q_EMIT picked(id);
}

void SearchField::keyPressEvent(QKeyEvent* event) {
  if (!results_.empty() && event->modifiers() == Qt::NoModifier) {
    const int count = static_cast<int>(results_.size());
    switch (event->key()) {
      case Qt::Key_Down:
        setOpen(true);
        highlight((highlighted_ + 1) % count);
        return;
      case Qt::Key_Up:
        setOpen(true);
        // Adding count before subtracting keeps the operand from going negative: with 5 results,
        // Up from 0 gives 4, whereas -1 % 5 would be -1.
        highlight((highlighted_ + count - 1) % count);
        return;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        pick(highlighted_);
        return;
      case Qt::Key_Escape:
        // Escape is consumed only while the list shows; otherwise it goes on to the line edit.
        if (listShown()) {
          setOpen(false);
          return;
        }
        break;
      default:
        break;
    }
  }
  QLineEdit::keyPressEvent(event);
}

void SearchField::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  setOpen(true);
}

void SearchField::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  closing_.start();
}

bool SearchField::eventFilter(QObject* watched, QEvent* event) {
  // A layout request can move the field without resizing the host, so both events reposition the
  // list. The event itself is passed on.
  if (watched == host_ && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) placeList();
  return QLineEdit::eventFilter(watched, event);
}

}  // namespace geno::app::panels
