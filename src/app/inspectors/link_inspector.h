#pragma once

// The side panel in which the selected line of the genogram is qualified
// ("Relation"): its structural type, the kind of a filiation, a couple's
// consanguinity setting, the emotional quality and an abuse's direction,
// the couple's dates or a relationship's period, a label, notes and the
// link's chronology; it also deletes the line. It stands over the canvas
// while a line is selected and goes with the selection (no close button).
//
// It keeps no copy of the line: every control shows the stored value of the
// selected line and writes through the dossier editor, which writes a
// couple's values to both halves of the union.

#include <string>

#include "app/kit/dossier_panel.h"
#include "app/kit/texts.h"
#include "core/clinical/line_sheet.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;

namespace geno::app::inspectors {

class ChronologyEditor;

class LinkInspector : public DossierPanel {
  Q_OBJECT

 public:
  LinkInspector(PanelHost& view, QWidget* parent);

  void refresh() override;

 private:
  void build();
  void retranslate();
  // Fills the quality select: the ten qualities, then the abuse group when
  // the line joins two persons.
  void fillQualities(bool abuse);
  void fillDirections();
  void setField(std::string_view field, const std::string& value);
  // The notes field's height follows its text.
  void fitNotes();
  // The selected line, if it still exists.
  const doc::Edge* line() const;

  TextBindings texts_;
  clinical::LineSheet sheet_;
  std::string edgeId_;

  QPushButton* delete_ = nullptr;
  QLabel* titleLine_ = nullptr;

  QLabel* structuralLabel_ = nullptr;
  QComboBox* structural_ = nullptr;
  QLabel* breakupHelp_ = nullptr;
  QFrame* breakupWarning_ = nullptr;
  QLabel* breakupWarningText_ = nullptr;

  QWidget* filiationBlock_ = nullptr;
  QLabel* filiationLabel_ = nullptr;
  QComboBox* filiation_ = nullptr;
  QLabel* filiationHelp_ = nullptr;

  QWidget* consanguinityBlock_ = nullptr;
  QLabel* consanguinityLabel_ = nullptr;
  QComboBox* consanguinity_ = nullptr;
  QLabel* kinshipText_ = nullptr;

  QWidget* qualityBlock_ = nullptr;
  QLabel* qualityLabel_ = nullptr;
  QComboBox* quality_ = nullptr;
  QStandardItemModel* qualities_ = nullptr;
  bool abuseListed_ = false;
  QFrame* lookAlike_ = nullptr;
  QLabel* lookAlikeText_ = nullptr;
  QPushButton* createLink_ = nullptr;

  QWidget* directionBlock_ = nullptr;
  QLabel* directionLabel_ = nullptr;
  QComboBox* direction_ = nullptr;
  QLabel* directionHelp_ = nullptr;

  QFrame* incest_ = nullptr;
  QLabel* incestText_ = nullptr;

  QWidget* periodBlock_ = nullptr;
  QLabel* periodLabel_ = nullptr;
  QLabel* startCaption_ = nullptr;
  QLabel* endCaption_ = nullptr;
  QLineEdit* dateDebut_ = nullptr;
  QLineEdit* dateFin_ = nullptr;
  QLabel* periodHelp_ = nullptr;

  QWidget* datesBlock_ = nullptr;
  QLabel* datesLabel_ = nullptr;
  QLabel* unionCaption_ = nullptr;
  QLabel* separationCaption_ = nullptr;
  QLabel* divorceCaption_ = nullptr;
  QLineEdit* dateUnion_ = nullptr;
  QLineEdit* dateSeparation_ = nullptr;
  QLineEdit* dateDivorce_ = nullptr;
  QLabel* datesHelp_ = nullptr;
  QWidget* legacyBlock_ = nullptr;
  QLabel* legacyLabel_ = nullptr;
  QLineEdit* legacy_ = nullptr;
  QLabel* legacyHelp_ = nullptr;

  QWidget* labelBlock_ = nullptr;
  QLabel* labelLabel_ = nullptr;
  QLineEdit* label_ = nullptr;

  QLabel* notesLabel_ = nullptr;
  QPlainTextEdit* notes_ = nullptr;
  bool fillingNotes_ = false;  // a refresh, not the person, is changing the notes

  QLabel* chronologyLabel_ = nullptr;
  ChronologyEditor* chronology_ = nullptr;
};

}  // namespace geno::app::inspectors
