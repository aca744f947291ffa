/*
 * Builds the side panel that edits the selected person and keeps it in step with the document.
 * build() creates and connects the widgets, retranslate() gives them their texts and choices and
 * ends in refresh(), which reads the person again from the dossier editor. Edits travel the other
 * way: a widget's signal goes through writeText(), writeFlag() or a direct call to the editor. The
 * document therefore holds the values, and the panel keeps back just a household name still being
 * typed. personId_ records whom the panel last showed; the resets on a change of person and the
 * chronology's handlers depend on it.
 */
#include "app/inspectors/person_inspector.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringListModel>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/kit/dossier_panel.h"
#include "app/inspectors/chronology_editor.h"
#include "app/inspectors/date_field.h"
#include "app/inspectors/form_rows.h"
#include "app/inspectors/relation_menu.h"
#include "app/inspectors/transversal_menu.h"
#include "app/kit/text_limit.h"
#include "core/clinical/analysis.h"
#include "core/clinical/households.h"
#include "core/document/graph.h"
#include "core/exchange/genogram_file.h"
#include "core/document/person_form.h"

namespace geno::app::editor {
namespace {

// The size is passed along because a string_view need not end in a null character.
QString qs(std::string_view value) { return QString::fromUtf8(value.data(), static_cast<int>(value.size())); }
// An absent value becomes an empty string, so on screen it looks the same as a stored empty text.
QString qs(const std::optional<std::string>& value) { return value ? QString::fromStdString(*value) : QString(); }

// A combo box shows the stored value; a value it does not offer shows as its
// first entry (the "not given" one) without being rewritten.
void showValue(QComboBox* combo, const QString& value) {
  // findData() gives -1 for a value that is not offered. setCurrentIndex() does not emit
  // activated, the signal the choices write on, so showing a value does not store it.
  const int index = combo->findData(value);
  combo->setCurrentIndex(index < 0 ? 0 : index);
}

// Refills the choices in another language without losing the selection: it is remembered by its
// stored value, since the label may change. On the first fill there is no current entry, so the
// kept value is empty and showValue() settles on the entry with empty data or, failing that, the
// first one.
void fillChoices(QComboBox* combo, const std::vector<std::pair<QString, QString>>& entries) {
  const QString kept = combo->currentData().toString();
  combo->clear();
  for (const auto& [label, value] : entries) combo->addItem(label, value);
  showValue(combo, kept);
}

// A square of the condition's colour, as the symbol fills it.
QIcon swatch(std::string_view colour, double opacity) {
  // Drawn at 28 pixels, twice the 14 that build() sets as icon size. The square covers 2 to 26
  // both ways, which leaves a margin of 2 on each side.
  QPixmap pixmap(28, 28);
  // A new pixmap has undefined content; without this the margin and the rounded corners could show
  // stray pixels.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  QColor fill(qs(colour));
  fill.setAlphaF(static_cast<float>(opacity));
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawRoundedRect(QRectF(2, 2, 24, 24), 5, 5);
  // The painter must let go of the pixmap before the icon takes its copy.
  painter.end();
  return QIcon(pixmap);
}

// The handle under the notes field: dragging it makes the field taller or
// shorter (never under its minimum).
class HeightGrip : public QWidget {
 public:
  // The grip only points to its target and does not own it. In build() both are children of the
  // notes section, so they go together.
  HeightGrip(QWidget* target, QWidget* parent) : QWidget(parent), target_(target) {
    setCursor(Qt::SizeVerCursor);
    setFixedHeight(10);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(QPen(QColor(palette::kInkFaint), 2, Qt::SolidLine, Qt::RoundCap));
    const int x = width() / 2;
    painter.drawLine(x - 12, 4, x + 12, 4);
    painter.drawLine(x - 7, 8, x + 7, 8);
  }
  void mousePressEvent(QMouseEvent* event) override {
    // Global coordinates are needed here: the grip stands under the field and moves as the field
    // grows, so positions relative to the grip would shift during the drag.
    start_ = event->globalPosition().y();
    startHeight_ = target_->height();
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    // The press handler takes any button, but only a drag with the left one resizes.
    if (!(event->buttons() & Qt::LeftButton)) return;
    // The height is worked out from the start of the drag, not from the last move, so rounding
    // does not add up. A field 120 high, pressed at 500 and dragged to 560, becomes 120 + 560 -
    // 500 = 180; dragged up to 440 it would be 60 and is held at 100, or at the field's own
    // minimum hint if that is larger.
    const int height = static_cast<int>(startHeight_ + event->globalPosition().y() - start_);
    target_->setFixedHeight(std::max(target_->minimumSizeHint().height(), std::max(100, height)));
  }

 private:
  QWidget* target_;
  double start_ = 0;
  int startHeight_ = 0;
};

}  // namespace

// The texts are bound after build() because retranslate() uses the widgets created there.
PersonInspector::PersonInspector(PanelHost& view, QWidget* parent) : DossierPanel(Placement::Overlay, view, parent) {
  setTourAnchor(this, "fiche-membre");
  build();
  texts_.bind([this] { retranslate(); });
}

// Creates the widgets from top to bottom of the panel and connects them. Titles and captions stay
// empty here, since retranslate() sets them and must be able to do so again.
void PersonInspector::build() {
  delete_ = new QPushButton(this);
  delete_->setObjectName("inspectorDelete");
  setRole(delete_, Role::DangerButton);
  headerActions()->addWidget(delete_);
  connect(delete_, &QPushButton::clicked, this, [this] { view().deleteSelection(); });
  addCloseButton(QString(), QString());
  // Closing is asked of the editor; this handler does not hide the panel itself.
  connect(this, &SidePanel::closeRequested, this, [this] {
    if (editing::DossierEditor* editor = view().editor()) editor->closeInspector();
  });

  QVBoxLayout* column = body();

  patient_ = new QCheckBox(bodyWidget());
  patient_->setObjectName("patientBox");
  // clicked is used rather than toggled: refresh() calls setChecked(), which emits toggled and
  // would write back the value just read. The same holds for the other check boxes.
  connect(patient_, &QCheckBox::clicked, this, [this](bool on) {
    if (editing::DossierEditor* editor = view().editor()) editor->setPatient(on);
  });
  column->addWidget(patient_);

  addSection_ = new CollapsibleSection(QString(), false, bodyWidget());
  addSection_->setObjectName("addSection");
  relationMenu_ = new RelationMenu(view(), addSection_);
  addSection_->content()->addWidget(relationMenu_);
  transversalBlock_ = new QWidget(addSection_);
  auto* transversalColumn = new QVBoxLayout(transversalBlock_);
  transversalColumn->setContentsMargins(0, 10, 0, 0);
  transversalMenu_ = new TransversalMenu(view(), transversalBlock_);
  transversalColumn->addWidget(transversalMenu_);
  addSection_->content()->addWidget(transversalBlock_);
  column->addWidget(addSection_);
  // refresh() passes over both menus while this section is closed and the person stays the same,
  // so they have to catch up when it opens.
  connect(addSection_, &CollapsibleSection::toggled, this, [this](bool open) {
    if (!open) return;
    relationMenu_->refresh();
    transversalMenu_->refresh();
  });

  auto* identity = new QWidget(bodyWidget());
  identity->setObjectName("identityBlock");
  buildIdentity(identity);
  column->addWidget(identity);

  conditionsSection_ = new CollapsibleSection(QString(), false, bodyWidget());
  conditionsSection_->setObjectName("conditionsSection");
  conditionsGroup_ = new QWidget(conditionsSection_);
  auto* conditionsColumn = new QVBoxLayout(conditionsGroup_);
  conditionsColumn->setContentsMargins(0, 0, 0, 0);
  conditionsColumn->setSpacing(6);
  // One index serves three lists: the box at i stands for doc::kConditions[i] and takes its colour
  // from clinical::kCounterCategories[i]. The two tables must keep the same order, and conditions_
  // must be filled in that order, as retranslate() and refresh() look boxes up by index.
  for (std::size_t i = 0; i < doc::kConditions.size(); ++i) {
    const clinical::CounterCategory& category = clinical::kCounterCategories[i];
    auto* box = new QCheckBox(conditionsGroup_);
    box->setObjectName(QString::fromStdString("condition-" + std::string(doc::kConditions[i])));
    box->setIcon(swatch(category.couleur, doc::kConditions[i] == doc::condition::kRecovery ? 1.0 : 0.55));
    box->setIconSize(QSize(14, 14));
    // Captured by value as a string of its own, because the handler runs long after this loop has
    // ended.
    const std::string condition(doc::kConditions[i]);
    connect(box, &QCheckBox::clicked, this, [this, condition](bool on) {
      editing::DossierEditor* editor = view().editor();
      const doc::Node* person = editor ? editor->selectedPerson() : nullptr;
      if (!person) return;
      // The list is read from the document at the moment of the click, then written back whole, so
      // conditions changed elsewhere in the meantime are kept. A person with no list counts as
      // having an empty one: the first tick passes an empty vector, the condition and true to
      // toggledCondition().
      const auto& current = doc::identityOf(*person).clinical;
      editor->updatePersonField("identity", "clinical",
                                doc::toggledCondition(current ? *current : std::vector<std::string>{}, condition, on));
    });
    conditionsColumn->addWidget(box);
    conditions_.push_back(box);
  }
  conditionsSection_->content()->addWidget(conditionsGroup_);
  column->addWidget(conditionsSection_);

  householdSection_ = new CollapsibleSection(QString(), true, bodyWidget());
  householdSection_->setObjectName("householdSection");
  household_ = new QLineEdit(householdSection_);
  household_->setObjectName("householdField");
  limitLength(household_, exchange::limits::kHousehold);
  householdLabels_ = new QStringListModel(this);
  auto* completer = new QCompleter(householdLabels_, household_);
  completer->setCaseSensitivity(Qt::CaseInsensitive);
  // The typed text may stand anywhere in a label: « mar » also offers « Famille Martin ».
  completer->setFilterMode(Qt::MatchContains);
  household_->setCompleter(completer);
  // A household is made of the whole name: written when the field is left
  // or Enter pressed, not at every key (« Foy » would become a household of
  // its own, framed on the canvas and offered in the list).
  connect(household_, &QLineEdit::editingFinished, this, [this] {
    // editingFinished also comes when the field is merely left. The modified flag, set by typing,
    // tells a real change from a passage through the field.
    if (!household_->isModified()) return;
    // Cleared before the write, since refresh() leaves a modified field alone: a refresh brought
    // about by the write can then show the stored name.
    household_->setModified(false);
    writeText("household", "", household_->text());
  });
  // A suggestion taken from the list is a change too.
  connect(completer, qOverload<const QString&>(&QCompleter::activated), this, [this](const QString& chosen) {
    // With the flag cleared, leaving the field afterwards does not write the same name a second
    // time.
    household_->setModified(false);
    writeText("household", "", chosen);
  });
  householdSection_->content()->addWidget(household_);
  householdHelp_ = addHelpLine(householdSection_->content(), householdSection_);
  column->addWidget(householdSection_);

  notesSection_ = new CollapsibleSection(QString(), true, bodyWidget());
  notesSection_->setObjectName("notesSection");
  notes_ = new QPlainTextEdit(notesSection_);
  notes_->setObjectName("notesField");
  notes_->setTabChangesFocus(true);
  // The starting height, which the grip below changes. refresh() does not set it again, so a
  // height chosen by dragging remains when another person is selected.
  notes_->setFixedHeight(120);
  limitLength(notes_, exchange::limits::kTextLength);
  connect(notes_, &QPlainTextEdit::textChanged, this, [this] {
    // Only what the person types: a refresh that shows the stored text sets
    // it with the signals blocked.
    writeText("clinicalNotes", "", notes_->toPlainText());
  });
  notesSection_->content()->addWidget(notes_);
  notesSection_->content()->addWidget(new HeightGrip(notes_, notesSection_));
  column->addWidget(notesSection_);

  chronologySection_ = new CollapsibleSection(QString(), false, bodyWidget());
  chronologySection_->setObjectName("chronologySection");
  setTourAnchor(chronologySection_, "fiche-chronologie");
  inspectors::ChronologyEditor::Handlers chronologyHandlers;
  // The owner is made anew at each call from personId_. The handlers are created once, before any
  // person is shown, and so act on whoever the panel shows at that moment.
  const auto owner = [this] {
    return doc::TimelineOwner{doc::TimelineOwner::Kind::kPerson, personId_};
  };
  chronologyHandlers.add = [this, owner] {
    if (editing::DossierEditor* editor = view().editor()) editor->addTimelineEvent(owner());
  };
  chronologyHandlers.update = [this, owner](std::size_t position, const std::string& field, const std::string& value) {
    if (editing::DossierEditor* editor = view().editor()) editor->updateTimelineEvent(owner(), position, field, value);
  };
  chronologyHandlers.remove = [this, owner](std::size_t position) {
    if (editing::DossierEditor* editor = view().editor()) editor->deleteTimelineEvent(owner(), position);
  };
  chronology_ = new inspectors::ChronologyEditor(inspectors::ChronologyEditor::Form::Person,
                                                 std::move(chronologyHandlers), chronologySection_);
  chronologySection_->content()->addWidget(chronology_);
  column->addWidget(chronologySection_);
  // Takes up the spare height, so that closed sections stay packed at the top.
  column->addStretch(1);
}

// Lays out the identity rows and connects each editable field to the stored field of the same
// meaning. Rows that depend on the person, such as death or manual age, are created here too;
// refresh() shows or hides them.
void PersonInspector::buildIdentity(QWidget* box) {
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 4, 0, 8);
  column->setSpacing(4);
  firstName_ = new QLineEdit(box);
  // Focus given to the record lands in its first field.
  setFocusProxy(firstName_);
  firstName_->setObjectName("firstNameField");
  limitLength(firstName_, exchange::limits::kIdentityField);
  firstNameLabel_ = addFormRow(column, box, firstName_);
  // textEdited answers to typing and not to setText(), so refresh() can fill the field without
  // causing a write. Each keystroke is written, unlike the household's name.
  connect(firstName_, &QLineEdit::textEdited, this, [this](const QString& typed) { writeText("identity", "firstName", typed); });
  lastName_ = new QLineEdit(box);
  lastName_->setObjectName("lastNameField");
  limitLength(lastName_, exchange::limits::kIdentityField);
  lastNameLabel_ = addFormRow(column, box, lastName_);
  connect(lastName_, &QLineEdit::textEdited, this, [this](const QString& typed) { writeText("identity", "lastName", typed); });

  gender_ = makeChoice(box, "genderChoice");
  genderLabel_ = addFormRow(column, box, gender_);
  // activated comes when the user picks an entry, even the one already shown. A stored gender that
  // is not offered, displayed as the first entry, is thus replaced only once someone makes a
  // choice.
  connect(gender_, &QComboBox::activated, this,
          [this] { writeText("identity", "gender", gender_->currentData().toString()); });
  genderHistory_ = makeChoice(box, "genderHistoryChoice");
  genderHistoryLabel_ = addFormRow(column, box, genderHistory_);
  connect(genderHistory_, &QComboBox::activated, this,
          [this] { writeText("identity", "genderHistory", genderHistory_->currentData().toString()); });
  genderHistoryHelp_ = addHelpLine(column, box);

  symbol_ = makeChoice(box, "symbolChoice");
  symbolLabel_ = addFormRow(column, box, symbol_);
  connect(symbol_, &QComboBox::activated, this,
          [this] { writeText("identity", "lifeSymbol", symbol_->currentData().toString()); });
  pregnancyHelp_ = addHelpLine(column, box);

  birth_ = new inspectors::DateField("dates.exemple.naissance", box);
  birth_->setObjectName("birthField");
  limitLength(birth_->field(), exchange::limits::kDateField);
  birthLabel_ = addFormRow(column, box, birth_);
  connect(birth_, &inspectors::DateField::edited, this, [this](const QString& typed) { writeText("identity", "birthDate", typed); });

  deceased_ = new QCheckBox(box);
  deceased_->setObjectName("deceasedBox");
  column->addSpacing(4);
  column->addWidget(deceased_);
  connect(deceased_, &QCheckBox::clicked, this, [this](bool on) { writeFlag("isDeceased", on); });
  death_ = new inspectors::DateField("dates.exemple.deces", box);
  death_->setObjectName("deathField");
  limitLength(death_->field(), exchange::limits::kDateField);
  deathLabel_ = addFormRow(column, box, death_);
  connect(death_, &inspectors::DateField::edited, this, [this](const QString& typed) { writeText("identity", "deathDate", typed); });

  manualAge_ = new QLineEdit(box);
  manualAge_->setObjectName("manualAgeField");
  limitLength(manualAge_, exchange::limits::kIdentityField);
  manualAgeLabel_ = addFormRow(column, box, manualAge_);
  connect(manualAge_, &QLineEdit::textEdited, this, [this](const QString& typed) { writeText("identity", "manualAge", typed); });
  computedAge_ = new QLineEdit(box);
  computedAge_->setObjectName("computedAgeField");
  // The value is derived by doc::computedAgeText() and has no handler, so the field is for reading
  // only.
  computedAge_->setEnabled(false);
  computedAgeLabel_ = addFormRow(column, box, computedAge_);
}

void PersonInspector::retranslate() {
  setTitle(text("fiche.membre.titre"));
  setAccessibleName(text("fiche.membre.aria"));
  delete_->setText(text("fiche.membre.supprimer"));
  closeButton()->setAccessibleName(text("fiche.membre.fermerAria"));
  closeButton()->setToolTip(text("fiche.membre.fermerTitre"));
  patient_->setText(text("fiche.membre.patient"));
  addSection_->setTitle(text("fiche.membre.ajouter"));
  firstNameLabel_->setText(text("fiche.membre.prenom"));
  lastNameLabel_->setText(text("fiche.membre.nom"));
  genderLabel_->setText(text("fiche.membre.genre"));
  // The empty value comes first on purpose of showValue(), which falls back to entry 0. The data
  // are the stored values and stay the same in every language; only the labels are translated.
  fillChoices(gender_, {{text("fiche.membre.genre.inconnu"), QString()},
                        {text("fiche.membre.genre.homme"), qs(doc::gender::kHomme)},
                        {text("fiche.membre.genre.femme"), qs(doc::gender::kFemme)},
                        {text("fiche.membre.genre.nonBinaire"), qs(doc::gender::kNonBinaire)}});
  genderHistoryLabel_->setText(text("fiche.membre.genreHistorique"));
  fillChoices(genderHistory_, {{text("fiche.membre.genreHistorique.aucun"), QString()},
                               {text("fiche.membre.genreHistorique.femme"), qs(doc::gender_history::kAssigneeFemme)},
                               {text("fiche.membre.genreHistorique.homme"), qs(doc::gender_history::kAssigneHomme)}});
  genderHistoryHelp_->setText(text("fiche.membre.genreHistorique.aide"));
  symbolLabel_->setText(text("fiche.membre.symbole"));
  std::vector<std::pair<QString, QString>> symbols;
  // No « not given » entry is added here, so a value that is not offered shows as the first of
  // doc::kLifeSymbols.
  for (std::string_view value : doc::kLifeSymbols) symbols.emplace_back(text(doc::lifeSymbolKey(value)), qs(value));
  fillChoices(symbol_, symbols);
  pregnancyHelp_->setText(text("fiche.membre.grossesseAide"));
  deceased_->setText(text("fiche.membre.decede"));
  deathLabel_->setText(text("fiche.membre.deces"));
  computedAgeLabel_->setText(text("fiche.membre.ageCalcule"));
  conditionsSection_->setTitle(text("fiche.membre.conditions"));
  conditionsGroup_->setAccessibleName(text("fiche.membre.conditions"));
  for (std::size_t i = 0; i < conditions_.size(); ++i) conditions_[i]->setText(text(doc::conditionKey(doc::kConditions[i])));
  householdSection_->setTitle(text("fiche.membre.foyer"));
  household_->setPlaceholderText(text("fiche.membre.foyerExemple"));
  household_->setAccessibleName(text("fiche.membre.foyer"));
  householdHelp_->setText(text("fiche.membre.foyerAide"));
  notesSection_->setTitle(text("fiche.notes"));
  notes_->setAccessibleName(text("fiche.notes"));
  chronologySection_->setTitle(text("fiche.chronologie"));
  // The captions for birth and manual age depend on the person's form and are set in refresh(), so
  // a change of language has to pass through it as well.
  refresh();
}

// Writes one text to the selected person. A value inside the identity is named by group and field;
// one that stands directly in the metadata, such as "household", is named by group with an empty
// field. With no editor the edit is dropped, and an emptied field is sent as an empty string.
void PersonInspector::writeText(const char* group, const char* field, const QString& value) {
  if (editing::DossierEditor* editor = view().editor()) editor->updatePersonField(group, field, value.toStdString());
}

void PersonInspector::writeFlag(const char* field, bool value) {
  if (editing::DossierEditor* editor = view().editor()) editor->updatePersonField("identity", field, value);
}

void PersonInspector::hideEvent(QHideEvent* event) {
  // Makes the next refresh() put the sections back in their first state. While the panel stays
  // visible, going from one person to another leaves them as the user set them.
  freshlyOpened_ = true;
  DossierPanel::hideEvent(event);
}

// Shows the selected person's stored values. With no editor or no person selected it returns at
// once, and the widgets and personId_ keep what they last had.
void PersonInspector::refresh() {
  const editing::DossierEditor* editor = view().editor();
  const doc::Node* person = editor ? editor->selectedPerson() : nullptr;
  if (!person) return;
  const doc::PersonMetadata& metadata = doc::metadataOf(*person);
  const doc::Identity& identity = doc::identityOf(*person);
  const doc::PersonFormShape shape = doc::personFormShape(identity);
  // Must be compared before personId_ is overwritten on the next line; the scroll position, the
  // household field and the menus below rely on the answer.
  const bool otherPerson = person->id != personId_;
  personId_ = person->id;

  if (freshlyOpened_) {
    // Collapsible sections take their first state each time the panel opens.
    freshlyOpened_ = false;
    addSection_->setOpen(false);
    // Opens when at least one condition is stored; an absent list and an empty one both leave it
    // closed.
    conditionsSection_->setOpen(identity.clinical && !identity.clinical->empty());
    householdSection_->setOpen(true);
    notesSection_->setOpen(true);
    chronologySection_->setOpen(false);
  }
  // A refresh for the same person, as after an edit, keeps the scroll position.
  if (otherPerson) scrollArea()->verticalScrollBar()->setValue(0);

  patient_->setChecked(doc::isPatient(*person));
  patient_->setProperty("ticked", patient_->isChecked());
  // A style sheet does not look at a changed property by itself; taking the style off and putting
  // it on again makes rules on "ticked" apply.
  patient_->style()->unpolish(patient_);
  patient_->style()->polish(patient_);

  // Fields being typed in keep their cursor: a text is set only when it differs.
  const auto show = [](QLineEdit* field, const QString& value) {
    if (field->text() != value) showLimited(field, value);
  };
  show(firstName_, qs(identity.firstName));
  show(lastName_, qs(identity.lastName));
  showValue(gender_, qs(identity.gender));
  showValue(genderHistory_, qs(identity.genderHistory));
  genderHistoryHelp_->setVisible(shape.genderHistoryHelp);
  showValue(symbol_, qs(identity.lifeSymbol));
  pregnancyHelp_->setVisible(shape.pregnancyHelp);
  birthLabel_->setText(text(shape.dateLabelKey));
  birth_->setValue(qs(identity.birthDate));
  birth_->field()->setAccessibleName(birthLabel_->text());

  deceased_->setVisible(shape.deceasedBox);
  deceased_->setChecked(shape.deceasedTicked);
  // A tick counts only while its box is offered: with deceasedTicked true and deceasedBox false,
  // the death row stays hidden. The date is filled in all the same, so it is current when the row
  // appears.
  const bool deathShown = shape.deceasedBox && shape.deceasedTicked;
  deathLabel_->setVisible(deathShown);
  death_->setVisible(deathShown);
  death_->setValue(qs(identity.deathDate));
  death_->field()->setAccessibleName(deathLabel_->text());
  manualAgeLabel_->setVisible(shape.manualAgeLabelKey.has_value());
  manualAge_->setVisible(shape.manualAgeLabelKey.has_value());
  // The optional key decides both whether the row is shown and what it is called, so it may be
  // read only when present.
  if (shape.manualAgeLabelKey) {
    manualAgeLabel_->setText(text(*shape.manualAgeLabelKey));
    manualAge_->setAccessibleName(manualAgeLabel_->text());
  }
  show(manualAge_, qs(identity.manualAge));
  computedAgeLabel_->setVisible(shape.computedAge);
  computedAge_->setVisible(shape.computedAge);
  computedAge_->setText(QString::fromStdString(doc::computedAgeText(identity)));
  computedAge_->setAccessibleName(computedAgeLabel_->text());

  conditionsSection_->setVisible(shape.conditions);
  for (std::size_t i = 0; i < conditions_.size(); ++i) {
    const bool on = identity.clinical && std::find(identity.clinical->begin(), identity.clinical->end(),
                                                   doc::kConditions[i]) != identity.clinical->end();
    conditions_[i]->setChecked(on);
  }

  // A name being typed is kept until it is written; another person shows
  // their own.
  if (otherPerson) household_->setModified(false);
  if (!household_->isModified()) show(household_, qs(metadata.household));
  QStringList labels;
  for (const std::string& label : clinical::householdLabelsInUse(editor->document().nodes))
    labels << QString::fromStdString(label);
  // Setting the list resets the model, which would disturb suggestions being shown, so it is
  // replaced only when the labels differ.
  if (householdLabels_->stringList() != labels) householdLabels_->setStringList(labels);

  const QString notes = qs(metadata.clinicalNotes);
  // Typed notes are written at once, so the refresh that follows normally finds the same text and
  // leaves the cursor and undo history alone.
  if (notes_->toPlainText() != notes) {
    const QSignalBlocker quiet(notes_);
    showLimited(notes_, notes);
  }

  chronology_->setEntries(person->id, inspectors::chronologyEntries(metadata.timeline));

  // The menus: reset when the person changes, guards follow the document.
  const std::size_t persons = static_cast<std::size_t>(std::count_if(
      editor->document().nodes.begin(), editor->document().nodes.end(), [](const doc::Node& n) { return doc::isPerson(n); }));
  // Counts persons rather than nodes, since the document may hold other kinds: one person beside
  // two other nodes gives 1, and the block stays hidden.
  transversalBlock_->setVisible(persons >= 2);
  if (addSection_->isOpen() || otherPerson) {
    relationMenu_->refresh();
    transversalMenu_->refresh();
  }
}

}  // namespace geno::app::editor
