#include "app/inspectors/form_rows.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>

#include "app/kit/texts.h"

namespace geno::app {

QLabel* addFormRow(QBoxLayout* layout, QWidget* parent, QWidget* field) {
  auto* label = makeLabel(parent, Role::Small);
  label->setProperty("fieldLabel", true);
  label->setBuddy(field);
  layout->addSpacing(2);
  layout->addWidget(label);
  layout->addWidget(field);
  return label;
}

QComboBox* makeChoice(QWidget* parent, const char* objectName) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(objectName);
  combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  combo->setMinimumContentsLength(8);
  combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  return combo;
}

QLabel* addHelpLine(QBoxLayout* layout, QWidget* parent) {
  auto* label = makeLabel(parent, Role::Small);
  label->setTextFormat(Qt::PlainText);
  layout->addWidget(label);
  return label;
}

QLabel* addWarningBox(QBoxLayout* layout, QWidget* parent, const char* objectName) {
  auto* box = makeLabel(parent, Role::Warning);
  box->setObjectName(objectName);
  box->setTextFormat(Qt::PlainText);
  box->setProperty("box", true);
  box->hide();
  layout->addWidget(box);
  return box;
}

}  // namespace geno::app
