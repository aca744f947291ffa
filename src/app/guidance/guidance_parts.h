#pragma once

// What the guide, the help and the tour's bubble build alike: labels and
// buttons with a role and the object name they are found by, and the
// guidance dialogs' frame (a titled header row over their content).

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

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

// A guidance dialog `width` wide that closes on Escape and on a press beside
// it, with its header row.
inline DialogFrame frameDialog(ModalDialog* dialog, const char* name, int width, QMargins headerMargins) {
  dialog->setObjectName(name);
  dialog->setClosesOnBackdrop(true);
  dialog->setFixedWidth(width);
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
