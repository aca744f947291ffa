/*
 * Makes a styled, hidden bar and the thin separators to put in it. The style sheet is set on the
 * bar, so tool buttons added later as its children take their look from it, including the hover,
 * checked and disabled states. Callers fill the bar through its layout and show it themselves.
 */
#include "app/kit/floating_bar.h"

#include <QBoxLayout>
#include <QString>
#include <QWidget>

#include "app/kit/theme.h"

namespace geno::app {

QWidget* floatingBar(QWidget* host, const char* name, Qt::Orientation orientation) {
  auto* bar = new QWidget(host);
  bar->setObjectName(name);
  bar->setAttribute(Qt::WA_StyledBackground);
  // The object name limits the border and surface to the bar itself, while the QToolButton rules
  // reach its children.
  bar->setStyleSheet(QStringLiteral(
      "#%1 { background: %2; border: 1px solid %3; border-radius: 8px; }"
      "QToolButton { border: none; border-radius: 6px; padding: 3px 7px; background: transparent; color: %4; font-weight: 600; }"
      "QToolButton:hover, QToolButton:focus { background: %5; }"
      "QToolButton:checked { background: %5; color: %6; }"
      "QToolButton:disabled { color: %7; }"
      "QToolButton[danger=\"true\"] { color: %8; }")
                         .arg(QString::fromLatin1(name), palette::kSurface, palette::kBorder, palette::kInk,
                              palette::kAccentSoft, palette::kAccent, palette::kInkSoft, palette::kDanger));
  auto* layout = new QBoxLayout(orientation == Qt::Horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, bar);
  layout->setContentsMargins(3, 3, 3, 3);
  layout->setSpacing(2);
  bar->hide();
  return bar;
}

// The line is only parented here; the caller adds it to the bar's layout at the wanted place.
QWidget* barSeparator(QWidget* bar) {
  auto* line = new QWidget(bar);
  line->setFixedSize(1, 18);
  line->setStyleSheet(QStringLiteral("background: %1;").arg(palette::kBorder));
  return line;
}

}  // namespace geno::app
