#pragma once

// "Qualifier un lien avec une personne existante": links the inspected person
// to someone already in the genogram — an emotional link, a couple, twins,
// or a filiation (either way round). As soon as a person is chosen the rule
// that would refuse it shows, and the submit button waits for a link that
// can be made. Attaching a child shows the union it will hang from (always
// one of the current parent's, the first until another is picked) and warns
// about the parents it leaves.

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "app/kit/texts.h"
#include "core/document/kinship_operations.h"
#include "core/document/person_form.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace geno::app {
class PanelHost;
}

namespace geno::app::editor {

class TransversalMenu : public QWidget {
  Q_OBJECT

 public:
  TransversalMenu(PanelHost& view, QWidget* parent);

  // Follows the inspected person and the document.
  void refresh();
  // Closed, with its defaults.
  void reset();
  void open();
  bool isOpen() const;

  // For tests and pictures.
  QComboBox* personChoice() const { return person_; }
  QComboBox* natureChoice() const { return nature_; }
  QComboBox* unionChoice() const { return union_; }
  QComboBox* qualityChoice() const { return quality_; }
  QLabel* refusalBox() const { return refusal_; }
  QLabel* detachWarning() const { return detach_; }
  QPushButton* submitButton() const { return submit_; }

 private:
  void retranslate();
  // The person list, rebuilt only when a name or a person changed.
  void fillPersons();
  // The guard, the union select and the warnings for the current choices;
  // `resetUnion` brings the union select back to its first option.
  void updatePlan(bool resetUnion);
  std::string chosenPerson() const;
  std::string chosenNature() const;
  void submit();

  PanelHost& view_;
  TextBindings texts_;
  QLabel* title_ = nullptr;
  QPushButton* opener_ = nullptr;
  QWidget* form_ = nullptr;
  QLabel* personLabel_ = nullptr;
  QComboBox* person_ = nullptr;
  QLabel* natureLabel_ = nullptr;
  QComboBox* nature_ = nullptr;
  QLabel* refusal_ = nullptr;
  QLabel* unionLabel_ = nullptr;
  QComboBox* union_ = nullptr;
  QLabel* detach_ = nullptr;
  QLabel* unionHelp_ = nullptr;
  QLabel* qualityLabel_ = nullptr;
  QComboBox* quality_ = nullptr;
  QPushButton* submit_ = nullptr;
  QPushButton* cancel_ = nullptr;

  std::string personId_;
  std::vector<doc::ChoiceOption> listed_;  // as last filled, in document order
  doc::TransversalPlan plan_;
};

}  // namespace geno::app::editor
