#pragma once

// "Fiche du membre": the side panel where every recorded fact about the
// selected person is edited — the patient flag, the two menus that add or
// link relatives, identity, gender and gender history, life symbol, dates
// and age, death, clinical conditions, household, clinical notes and the
// chronology. It keeps no copy of the person: it shows the editor's document
// and writes each change at once through the editor, under the undo key of
// its field, so that letters typed in one field in a burst are one step.

#include <QPointer>

#include <string>
#include <vector>

#include "app/kit/dossier_panel.h"
#include "app/kit/texts.h"

class QCheckBox;
class QComboBox;
class QCompleter;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStringListModel;

namespace geno::app {
class CollapsibleSection;
}
namespace geno::app::inspectors {
class ChronologyEditor;
class DateField;
}  // namespace geno::app::inspectors

namespace geno::app::editor {

class RelationMenu;
class TransversalMenu;

class PersonInspector : public DossierPanel {
  Q_OBJECT

 public:
  PersonInspector(PanelHost& view, QWidget* parent);

  void refresh() override;

  // For tests and pictures.
  QLineEdit* firstNameField() const { return firstName_; }
  QLineEdit* lastNameField() const { return lastName_; }
  QComboBox* genderChoice() const { return gender_; }
  QComboBox* genderHistoryChoice() const { return genderHistory_; }
  QComboBox* symbolChoice() const { return symbol_; }
  inspectors::DateField* birthField() const { return birth_; }
  QCheckBox* deceasedBox() const { return deceased_; }
  inspectors::DateField* deathField() const { return death_; }
  QLineEdit* manualAgeField() const { return manualAge_; }
  QLineEdit* computedAgeField() const { return computedAge_; }
  QCheckBox* patientBox() const { return patient_; }
  QCheckBox* conditionBox(std::size_t index) const { return conditions_.at(index); }
  QLineEdit* householdField() const { return household_; }
  QPlainTextEdit* notesField() const { return notes_; }
  RelationMenu* relationMenu() const { return relationMenu_; }
  TransversalMenu* transversalMenu() const { return transversalMenu_; }
  CollapsibleSection* addSection() const { return addSection_; }
  CollapsibleSection* conditionsSection() const { return conditionsSection_; }
  CollapsibleSection* chronologySection() const { return chronologySection_; }
  inspectors::ChronologyEditor* chronology() const { return chronology_; }

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  void build();
  void retranslate();
  void buildIdentity(QWidget* box);
  void writeText(const char* group, const char* field, const QString& value);
  void writeFlag(const char* field, bool value);

  TextBindings texts_;
  QPushButton* delete_ = nullptr;
  QCheckBox* patient_ = nullptr;
  CollapsibleSection* addSection_ = nullptr;
  RelationMenu* relationMenu_ = nullptr;
  QWidget* transversalBlock_ = nullptr;
  TransversalMenu* transversalMenu_ = nullptr;

  QLabel* firstNameLabel_ = nullptr;
  QLineEdit* firstName_ = nullptr;
  QLabel* lastNameLabel_ = nullptr;
  QLineEdit* lastName_ = nullptr;
  QLabel* genderLabel_ = nullptr;
  QComboBox* gender_ = nullptr;
  QLabel* genderHistoryLabel_ = nullptr;
  QComboBox* genderHistory_ = nullptr;
  QLabel* genderHistoryHelp_ = nullptr;
  QLabel* symbolLabel_ = nullptr;
  QComboBox* symbol_ = nullptr;
  QLabel* pregnancyHelp_ = nullptr;
  QLabel* birthLabel_ = nullptr;
  inspectors::DateField* birth_ = nullptr;
  QCheckBox* deceased_ = nullptr;
  QLabel* deathLabel_ = nullptr;
  inspectors::DateField* death_ = nullptr;
  QLabel* manualAgeLabel_ = nullptr;
  QLineEdit* manualAge_ = nullptr;
  QLabel* computedAgeLabel_ = nullptr;
  QLineEdit* computedAge_ = nullptr;

  CollapsibleSection* conditionsSection_ = nullptr;
  QWidget* conditionsGroup_ = nullptr;
  std::vector<QCheckBox*> conditions_;
  CollapsibleSection* householdSection_ = nullptr;
  QLineEdit* household_ = nullptr;
  QLabel* householdHelp_ = nullptr;
  QStringListModel* householdLabels_ = nullptr;
  CollapsibleSection* notesSection_ = nullptr;
  QPlainTextEdit* notes_ = nullptr;
  CollapsibleSection* chronologySection_ = nullptr;
  inspectors::ChronologyEditor* chronology_ = nullptr;

  std::string personId_;
  // The sections take their first state again when the panel reopens.
  bool freshlyOpened_ = true;
};

}  // namespace geno::app::editor
