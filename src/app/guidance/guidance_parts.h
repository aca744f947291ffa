#pragma once

// What the guide, the help and the tour's bubble build alike: labels and
// buttons with a role and the object name they are found by, and the
// guidance dialogs' frame (a titled header row over their content).

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "app/kit/dialogs.h"
#include "app/kit/texts.h"
#include "app/kit/theme.h"

namespace geno::app::guidance {

inline QLabel* namedLabel(QWidget* parent, Role role, const char* name) {
  QLabel* label = makeLabel(parent, role);
  label->setObjectName(name);
  return label;
}

// Its text comes with the other texts, from a binding.
inline QPushButton* namedButton(QWidget* parent, Role role, const char* name) {
  auto* button = new QPushButton(parent);
  button->setObjectName(name);
  setRole(button, role);
  return button;
}

struct DialogFrame {
  QVBoxLayout* layout;   // the whole dialog: the header, then the content
  QHBoxLayout* header;   // the title, then the header's buttons
  QLabel* title;
};

// A guidance dialog `size` large, or as tall as its window leaves with a
// margin, that closes on Escape and on a press beside it, with its header row.
inline DialogFrame frameDialog(ModalDialog* dialog, const char* name, QSize size, QMargins headerMargins) {
  dialog->setObjectName(name);
  dialog->setClosesOnBackdrop(true);
  int height = size.height();
  if (const QWidget* owner = dialog->parentWidget()) height = std::min(height, owner->window()->height() - 48);
  dialog->setFixedSize(size.width(), std::max(height, 360));
  auto* layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* header = new QWidget(dialog);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(headerMargins);
  auto* title = makeLabel(header, Role::Title);
  row->addWidget(title, 1);
  layout->addWidget(header);
  return {layout, row, title};
}

}  // namespace geno::app::guidance
