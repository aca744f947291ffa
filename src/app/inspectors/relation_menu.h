#pragma once

// "Ajouter une relation": the person record's way to add a new relative to
// the inspected person with its name, gender, clinical symbol and birth date
// at once. Idle, it shows the eight kinds, each disabled with the kinship
// guard's reason when it is blocked; a kind that needs a choice (which
// parent is shared, with whom the child is) asks it first; then the form.
// Creating keeps the selection on the inspected person.

#include <QWidget>

#include <optional>
#include <string>

#include "app/kit/texts.h"
#include "core/document/kinship_operations.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace geno::app::inspectors {
class DateField;
}

namespace geno::app {
class PanelHost;
}

namespace geno::app::editor {

class RelationMenu : public QWidget {
  Q_OBJECT

 public:
  RelationMenu(PanelHost& view, QWidget* parent);

  // Follows the inspected person and the document (the guards).
  void refresh();
  // Back to the eight kinds.
  void reset();

  // For tests: the button of a kind, the form's fields.
  QPushButton* kindButton(std::string_view kind) const;
  QLineEdit* firstNameField() const { return firstName_; }
  QPushButton* createButton() const { return create_; }

 private:
  void choose(const std::string& kind);
  void openForm(std::optional<std::string> optionField, std::optional<std::string> optionId);
  void updateCreate();
  void submit();
  void retranslate();

  PanelHost& view_;
  TextBindings texts_;
  QStackedWidget* pages_ = nullptr;
  QLabel* title_ = nullptr;
  std::vector<QPushButton*> kinds_;

  // The question.
  QWidget* question_ = nullptr;
  QLabel* prompt_ = nullptr;
  QVBoxLayout* options_ = nullptr;
  QPushButton* questionCancel_ = nullptr;

  // The form.
  QWidget* form_ = nullptr;
  QLabel* formTitle_ = nullptr;
  QLabel* firstNameLabel_ = nullptr;
  QLineEdit* firstName_ = nullptr;
  QLabel* lastNameLabel_ = nullptr;
  QLineEdit* lastName_ = nullptr;
  QLabel* genderLabel_ = nullptr;
  QComboBox* gender_ = nullptr;
  QLabel* symbolLabel_ = nullptr;
  QComboBox* symbol_ = nullptr;
  QLabel* birthLabel_ = nullptr;
  inspectors::DateField* birth_ = nullptr;
  QPushButton* create_ = nullptr;
  QPushButton* formCancel_ = nullptr;

  std::string personId_;  // whom the menu adds to
  std::string kind_;
  std::optional<std::string> optionField_;
  std::optional<std::string> optionId_;
};

}  // namespace geno::app::editor
