/*
 * Lays a page of controls over a host widget: a top bar and a scrolling sheet on a
 * half-transparent veil. The constructor builds it hidden and watches the host for resizes; open
 * shows it and takes the keyboard; close gives the focus back, emits closed and schedules the
 * page's deletion, so a closed page is not reopened. While the focus is inside, Tab cycles among
 * the page's own controls. Other code can ask whether a visible page covers a host or contains a
 * widget.
 */
#include "app/output/output_page.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/kit/theme.h"

namespace geno::app {

OutputPage::OutputPage(QWidget* host) : QWidget(host), host_(host) {
  setObjectName("page-sortie");
  setAttribute(Qt::WA_StyledBackground, false);
  setFocusPolicy(Qt::StrongFocus);
  setGeometry(host->rect());
  host->installEventFilter(this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 0, 16, 0);
  layout->setSpacing(0);

  bar_ = new QWidget(this);
  bar_->setObjectName("barre-page");
  bar_->setAttribute(Qt::WA_StyledBackground);
  bar_->setMaximumWidth(kMaxWidth);
  bar_->setStyleSheet(QStringLiteral("QWidget#barre-page { background: %1; border-bottom-left-radius: 12px; "
                                     "border-bottom-right-radius: 12px; }")
                          .arg(QLatin1String(palette::kSurface)));
  barColumn_ = new QVBoxLayout(bar_);
  barColumn_->setContentsMargins(20, 10, 14, 10);
  barColumn_->setSpacing(6);
  barRow_ = new QHBoxLayout;
  barRow_->setSpacing(8);
  barColumn_->addLayout(barRow_);
  // Centred, as wide as the window allows up to the maximum.
  auto* barLine = new QHBoxLayout;
  // The side stretches have factor 0 against the bar's 1, so they get width only once the bar has
  // reached kMaxWidth.
  barLine->addStretch(0);
  barLine->addWidget(bar_, 1);
  barLine->addStretch(0);
  layout->addLayout(barLine);
  bar_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);

  scroller_ = new QScrollArea(this);
  scroller_->setObjectName("defilement-page");
  scroller_->setWidgetResizable(true);
  scroller_->setFrameShape(QFrame::NoFrame);
  scroller_->setStyleSheet(QStringLiteral("QScrollArea#defilement-page, QScrollArea#defilement-page > QWidget > "
                                          "QWidget#porte-feuille { background: transparent; }"));
  // Made without a parent: setWidget below hands it to the scroll area, which then owns it.
  auto* holder = new QWidget;
  holder->setObjectName("porte-feuille");
  auto* centre = new QHBoxLayout(holder);
  centre->setContentsMargins(0, 16, 0, 24);
  sheet_ = new QWidget(holder);
  sheet_->setObjectName("feuille");
  sheet_->setAttribute(Qt::WA_StyledBackground);
  sheet_->setStyleSheet(QStringLiteral("QWidget#feuille { background: %1; border-radius: 12px; }")
                            .arg(QLatin1String(palette::kSurface)));
  sheet_->setMaximumWidth(kMaxWidth);
  sheet_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
  sheetColumn_ = new QVBoxLayout(sheet_);
  sheetColumn_->setContentsMargins(40, 32, 40, 32);
  sheetColumn_->setSpacing(10);
  centre->addStretch(0);
  centre->addWidget(sheet_, 1, Qt::AlignTop);
  centre->addStretch(0);
  scroller_->setWidget(holder);
  layout->addWidget(scroller_, 1);
  hide();
}

void OutputPage::open() {
  // Read before setFocus below moves the focus, or the page would record itself as the widget to
  // return to.
  focusBefore_ = QApplication::focusWidget();
  setGeometry(host_->rect());
  show();
  raise();
  // The page itself takes the keyboard: Tab then goes to its first control,
  // and a stray Enter presses nothing.
  setFocus(Qt::OtherFocusReason);
}

void OutputPage::close() {
  // A second call finds the page hidden and stops here, so closed is not emitted again while the
  // deletion is pending.
  if (!isVisible()) return;
  // Hidden first, so that openOver and holds stop counting the page at once, though deleteLater
  // destroys it only later.
  hide();
  host_->removeEventFilter(this);
  if (focusBefore_ && focusBefore_->isVisible()) focusBefore_->setFocus(Qt::OtherFocusReason);
  Q_EMIT closed();
  deleteLater();
}

OutputPage* OutputPage::openOver(const QWidget* host) {
  if (!host) return nullptr;
  for (OutputPage* page : host->findChildren<OutputPage*>(Qt::FindDirectChildrenOnly)) {
    if (page->isVisible()) return page;
  }
  return nullptr;
}

bool OutputPage::holds(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (const auto* page = qobject_cast<const OutputPage*>(w)) return page->isVisible();
  }
  return false;
}

bool OutputPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == host_ && event->type() == QEvent::Resize) setGeometry(host_->rect());
  return QWidget::eventFilter(watched, event);
}

bool OutputPage::focusNextPrevChild(bool next) {
  // Only the page's own controls, the bar's first, in their tab order,
  // wrapping round.
  QList<QWidget*> chain;
  QList<QWidget*> below;
  for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
    if (isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
      (bar_->isAncestorOf(w) ? chain : below).append(w);
  }
  chain += below;
  if (chain.isEmpty()) {
    setFocus(Qt::TabFocusReason);
    return true;
  }
  // The page itself is not in the chain, so just after open the index is -1: Tab then goes to the
  // first control and Shift+Tab to the last.
  const qsizetype at = chain.indexOf(QApplication::focusWidget());
  qsizetype to = 0;
  if (at < 0) {
    to = next ? 0 : chain.size() - 1;
  } else {
    // Adding size - 1 steps back without going negative: with 5 controls, from index 0, (0 + 4) %
    // 5 gives 4, the last.
    to = (at + (next ? 1 : chain.size() - 1)) % chain.size();
  }
  chain[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

void OutputPage::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void OutputPage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // An alpha of 140 out of 255 covers about 55%, so the host stays dimly visible around the bar
  // and the sheet.
  painter.fillRect(rect(), QColor(15, 23, 42, 140));
}

}  // namespace geno::app
