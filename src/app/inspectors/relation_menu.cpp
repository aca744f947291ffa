/*
 * A three-page menu that creates a relative of the selected person: the grid of kinds, an optional
 * question, then a form. A click on a kind goes through choose, which asks the kinship guard
 * whether the kind is blocked, needs a question first, or can go straight to openForm; submit then
 * turns the form into one addRelative call on the editor. What is being added is held in kind_,
 * optionField_ and optionId_, which reset empties whenever the menu goes back to the grid. refresh
 * has to follow each change of selection or document, since personId_ and the state of the kind
 * buttons are brought up to date there.
 */
#include "app/inspectors/relation_menu.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/kit/dossier_panel.h"
#include "app/inspectors/date_field.h"
#include "app/inspectors/form_rows.h"
#include "core/document/graph.h"

namespace geno::app::editor {
namespace {

// For the other kinds the gender row stays hidden and submit takes the gender from
// doc::imposedGender. openForm and submit both go through this test, so that a row is shown
// exactly when its value is read.
bool asksGender(std::string_view kind) { return kind == doc::relative::kConjoint || kind == doc::relative::kEnfant; }

// Decides both whether openForm shows the symbol row and whether submit sends its value, so a kind
// added here gets both at once.
bool asksSymbol(std::string_view kind) {
  return kind == doc::relative::kFrere || kind == doc::relative::kSoeur || kind == doc::relative::kDemiFrere ||
         kind == doc::relative::kDemiSoeur || kind == doc::relative::kEnfant;
}

}  // namespace

RelationMenu::RelationMenu(PanelHost& view, QWidget* parent) : QWidget(parent), view_(view) {
  setObjectName("relationMenu");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  title_ = makeLabel(this, Role::Small);
  title_->setObjectName("relationMenuTitle");
  column->addWidget(title_);
  pages_ = new QStackedWidget(this);
  column->addWidget(pages_);

  // Idle: the eight kinds, two by two.
  auto* idle = new QWidget(pages_);
  auto* grid = new QGridLayout(idle);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(6);
  // A button's position in kinds_ is also its kind's position in doc::kRelativeKinds; retranslate,
  // kindButton and refresh all rely on that match. The grid fills row by row: i = 5 gives row 2,
  // column 1.
  for (std::size_t i = 0; i < doc::kRelativeKinds.size(); ++i) {
    const std::string kind(doc::kRelativeKinds[i]);
    auto* button = new QPushButton(idle);
    button->setObjectName(QString::fromStdString("relation-" + kind));
    connect(button, &QPushButton::clicked, this, [this, kind] { choose(kind); });
    grid->addWidget(button, static_cast<int>(i / 2), static_cast<int>(i % 2));
    kinds_.push_back(button);
  }
  pages_->addWidget(idle);

  // The question.
  QVBoxLayout* questionColumn = nullptr;
  question_ = makeMenuForm(pages_, questionColumn);
  prompt_ = makeLabel(question_, Role::Body);
  prompt_->setObjectName("relationQuestion");
  questionColumn->addWidget(prompt_);
  options_ = new QVBoxLayout;
  options_->setSpacing(6);
  questionColumn->addLayout(options_);
  questionCancel_ = new QPushButton(question_);
  setRole(questionCancel_, Role::Quiet);
  connect(questionCancel_, &QPushButton::clicked, this, &RelationMenu::reset);
  questionColumn->addWidget(questionCancel_, 0, Qt::AlignLeft);
  // The question stands at the top of the room the longer form gives the pages.
  questionColumn->addStretch();
  pages_->addWidget(question_);

  // The form.
  QVBoxLayout* formColumn = nullptr;
  form_ = makeMenuForm(pages_, formColumn);
  formTitle_ = makeLabel(form_, Role::Heading);
  formColumn->addWidget(formTitle_);
  firstName_ = new QLineEdit(form_);
  firstName_->setObjectName("relationFirstName");
  firstNameLabel_ = addFormRow(formColumn, form_, firstName_);
  lastName_ = new QLineEdit(form_);
  lastName_->setObjectName("relationLastName");
  lastNameLabel_ = addFormRow(formColumn, form_, lastName_);
  gender_ = makeChoice(form_, "relationGender");
  genderLabel_ = addFormRow(formColumn, form_, gender_);
  symbol_ = makeChoice(form_, "relationSymbol");
  symbolLabel_ = addFormRow(formColumn, form_, symbol_);
  birth_ = new inspectors::DateField("dates.exemple.naissance", form_);
  birth_->setObjectName("relationBirth");
  birthLabel_ = addFormRow(formColumn, form_, birth_);
  const FormButtons buttons = addFormButtons(formColumn, form_, "relationCreate");
  create_ = buttons.submit;
  formCancel_ = buttons.cancel;
  pages_->addWidget(form_);

  // The first name and the symbol are what updateCreate looks at, so these two signals keep the
  // create button right; the last name has no influence on it.
  connect(firstName_, &QLineEdit::textChanged, this, &RelationMenu::updateCreate);
  connect(symbol_, &QComboBox::currentIndexChanged, this, &RelationMenu::updateCreate);
  // Return reaches submit even while the create button is disabled, which is why submit checks the
  // button's state itself.
  connect(firstName_, &QLineEdit::returnPressed, this, &RelationMenu::submit);
  connect(lastName_, &QLineEdit::returnPressed, this, &RelationMenu::submit);
  connect(create_, &QPushButton::clicked, this, &RelationMenu::submit);
  connect(formCancel_, &QPushButton::clicked, this, &RelationMenu::reset);
  // Only the page that shows takes room.
  connect(pages_, &QStackedWidget::currentChanged, this, [this](int shown) {
    // A stacked widget takes its size from all its pages, so the hidden ones get an Ignored
    // policy; otherwise the grid would stand in a space as tall as the form.
    for (int i = 0; i < pages_->count(); ++i)
      pages_->widget(i)->setSizePolicy(QSizePolicy::Preferred, i == shown ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    pages_->adjustSize();
  });
  // Adding the first page already made index 0 current, and currentChanged fires on a real change
  // only. Going to 1 and back to 0 runs the handler above once for the grid, so that the size
  // policies hold from the start.
  pages_->setCurrentIndex(1);
  pages_->setCurrentIndex(0);
  // retranslate touches widgets of all three pages, so it is bound once they all exist.
  texts_.bind([this] { retranslate(); });
}

void RelationMenu::retranslate() {
  title_->setText(text("menuRelation.titre"));
  for (std::size_t i = 0; i < kinds_.size(); ++i) kinds_[i]->setText(text(doc::relativeKindKey(doc::kRelativeKinds[i])));
  questionCancel_->setText(text("menuRelation.annuler"));
  firstNameLabel_->setText(text("menuRelation.prenom"));
  firstName_->setAccessibleName(text("menuRelation.prenomAria"));
  lastNameLabel_->setText(text("menuRelation.nom"));
  lastName_->setAccessibleName(text("menuRelation.nomAria"));
  genderLabel_->setText(text("menuRelation.genre"));
  gender_->setAccessibleName(text("menuRelation.genreAria"));
  // clear() drops the current index, so it is read first and put back after the refill. On the
  // first run the box is empty and its index is -1, which max turns into 0.
  const int gender = std::max(0, gender_->currentIndex());
  gender_->clear();
  gender_->addItem(text("menuRelation.genre.indetermine"), QString());
  gender_->addItem(text("fiche.membre.genre.homme"), QString::fromLatin1(doc::gender::kHomme.data()));
  gender_->addItem(text("fiche.membre.genre.femme"), QString::fromLatin1(doc::gender::kFemme.data()));
  gender_->setCurrentIndex(gender);
  symbolLabel_->setText(text("menuRelation.symbole"));
  symbol_->setAccessibleName(text("menuRelation.symboleAria"));
  // Same keeping of the index as for the gender. Here clearing and refilling also fires
  // currentIndexChanged, so updateCreate runs during the refill and once more when the old index
  // comes back.
  const int symbol = std::max(0, symbol_->currentIndex());
  symbol_->clear();
  for (std::string_view value : doc::kLifeSymbols)
    symbol_->addItem(text(doc::lifeSymbolKey(value)), QString::fromUtf8(value.data(), static_cast<int>(value.size())));
  symbol_->setCurrentIndex(symbol);
  birthLabel_->setText(text("menuRelation.naissance"));
  birth_->field()->setAccessibleName(text("menuRelation.naissanceAria"));
  create_->setText(text("menuRelation.creer"));
  formCancel_->setText(text("menuRelation.annuler"));
  // The form title contains the name of the kind, so it can be rebuilt only while a kind is
  // chosen; openForm writes it otherwise.
  if (!kind_.empty())
    formTitle_->setText(text("menuRelation.nouveauMembre", {{"type", i18n::translate(doc::relativeKindKey(kind_))}}));
}

// Returns null for a kind that is not in doc::kRelativeKinds.
QPushButton* RelationMenu::kindButton(std::string_view kind) const {
  for (std::size_t i = 0; i < kinds_.size(); ++i)
    if (doc::kRelativeKinds[i] == kind) return kinds_[i];
  return nullptr;
}

void RelationMenu::refresh() {
  const editing::DossierEditor* editor = view_.editor();
  const doc::Node* person = editor ? editor->selectedPerson() : nullptr;
  if (!person) return;
  // The new id is stored before reset, because reset calls refresh again: the inner call then
  // finds the same id and goes on to the guards. In the reverse order the two would call each
  // other without end. A half-filled form is dropped here, as it was meant for the previous
  // person.
  if (person->id != personId_) {
    personId_ = person->id;
    reset();
  }
  if (pages_->currentIndex() != 0) return;
  // The guards only matter while the kinds show.
  const doc::Document& document = editor->document();
  for (std::size_t i = 0; i < kinds_.size(); ++i) {
    // The reason goes both into the tooltip and into the accessible description. When the kind is
    // free again, the empty string wipes the earlier reason.
    const doc::RelativeGuard guard = doc::relativeGuard(doc::kRelativeKinds[i], personId_, document.nodes, document.edges);
    const QString reason = guard.blocked ? QString::fromStdString(guard.blocked->text()) : QString();
    kinds_[i]->setEnabled(!guard.blocked);
    kinds_[i]->setToolTip(reason);
    kinds_[i]->setAccessibleDescription(reason);
  }
}

void RelationMenu::reset() {
  kind_.clear();
  optionField_.reset();
  optionId_.reset();
  // Read before the page changes, because hiding a page can move the focus away from its fields.
  const bool hadFocus = pages_->currentIndex() != 0 && pages_->currentWidget()->isAncestorOf(focusWidget());
  pages_->setCurrentIndex(0);
  // refresh skips the guards while another page shows, so they are recomputed now that the grid is
  // current; calling it before setCurrentIndex(0) would leave the buttons with their old state.
  refresh();
  if (hadFocus && !kinds_.empty()) kinds_.front()->setFocus(Qt::OtherFocusReason);
}

void RelationMenu::choose(const std::string& kind) {
  const editing::DossierEditor* editor = view_.editor();
  if (!editor || !editor->selectedPerson()) return;
  const doc::Document& document = editor->document();
  // The guard is asked again instead of relying on the button's state, which dates from the last
  // refresh.
  const doc::RelativeGuard guard = doc::relativeGuard(kind, personId_, document.nodes, document.edges);
  if (guard.blocked) return;
  kind_ = kind;
  if (!guard.question) {
    openForm(std::nullopt, std::nullopt);
    return;
  }
  prompt_->setText(QString::fromStdString(guard.question->prompt));
  // Removes the buttons of the previous question. Deleting a layout item does not delete its
  // widget, so both are deleted.
  while (QLayoutItem* item = options_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const std::string field = guard.question->field;
  for (const doc::ChoiceOption& option : guard.question->options) {
    QPushButton* button = makeWrappingButton(QString::fromStdString(option.label), question_);
    setRole(button, Role::Secondary);
    const std::string id = option.id;
    // The field and the id are captured as copies, since the guard they come from ends with this
    // call while the button lives on.
    connect(button, &QPushButton::clicked, this, [this, field, id] { openForm(field, id); });
    options_->addWidget(button);
  }
  pages_->setCurrentWidget(question_);
  // With no options, itemAt returns null and the focus is left alone.
  if (QLayoutItem* first = options_->itemAt(0)) first->widget()->setFocus(Qt::OtherFocusReason);
}

void RelationMenu::openForm(std::optional<std::string> optionField, std::optional<std::string> optionId) {
  const editing::DossierEditor* editor = view_.editor();
  const doc::Node* person = editor ? editor->selectedPerson() : nullptr;
  if (!person) return;
  optionField_ = std::move(optionField);
  optionId_ = std::move(optionId);
  formTitle_->setText(text("menuRelation.nouveauMembre", {{"type", i18n::translate(doc::relativeKindKey(kind_))}}));
  firstName_->clear();
  // A relative starts with the inspected person's last name, which can be edited; a partner starts
  // with an empty one.
  lastName_->setText(kind_ == doc::relative::kConjoint
                         ? QString()
                         : QString::fromStdString(doc::textOf(doc::identityOf(*person).lastName)));
  // An imposed gender that is not in the list gives -1 from findData, and max brings that to 0,
  // the undetermined entry.
  const std::string_view imposed = doc::imposedGender(kind_);
  gender_->setCurrentIndex(std::max(0, gender_->findData(QString::fromUtf8(imposed.data(), static_cast<int>(imposed.size())))));
  symbol_->setCurrentIndex(0);
  birth_->setValue(QString());
  for (QWidget* widget : {static_cast<QWidget*>(genderLabel_), static_cast<QWidget*>(gender_)})
    widget->setVisible(asksGender(kind_));
  for (QWidget* widget : {static_cast<QWidget*>(symbolLabel_), static_cast<QWidget*>(symbol_)})
    widget->setVisible(asksSymbol(kind_));
  // Has to follow the visibility changes above, because updateCreate counts the symbol only if its
  // row is shown. The call is also needed when the fields already had their starting values, as no
  // change signal fires then.
  updateCreate();
  pages_->setCurrentWidget(form_);
  firstName_->setFocus(Qt::OtherFocusReason);
}

void RelationMenu::updateCreate() {
  // A first name is needed, unless a clinical symbol stands for the person.
  const bool symbolChosen = symbol_->isVisibleTo(form_) && !symbol_->currentData().toString().isEmpty();
  // The trim makes a name of three spaces count as empty: without a symbol the button stays
  // disabled, with one it is enabled.
  create_->setEnabled(symbolChosen || !firstName_->text().trimmed().isEmpty());
}

void RelationMenu::submit() {
  editing::DossierEditor* editor = view_.editor();
  if (!editor || kind_.empty() || !create_->isEnabled()) return;
  doc::RelativeFields fields;
  fields.firstName = firstName_->text().toStdString();
  fields.lastName = lastName_->text().toStdString();
  // The box is read only for the kinds that show it; for the others it is hidden and the imposed
  // gender is used directly.
  fields.gender = asksGender(kind_) ? gender_->currentData().toString().toStdString()
                                    : std::string(doc::imposedGender(kind_));
  fields.birthDate = birth_->value().toStdString();
  if (asksSymbol(kind_)) fields.lifeSymbol = symbol_->currentData().toString().toStdString();
  // At most one of the two ids is filled, named by the field of the question that was answered.
  // When no question was asked, optionField_ is empty, equals neither name, and both stay unset.
  if (optionField_ == "sharedParentId") fields.sharedParentId = optionId_;
  else if (optionField_ == "unionId") fields.unionId = optionId_;
  const editing::EditResult result = editor->addRelative(kind_, fields);
  view_.showResult(result);
  // If nothing changed, the form stays open with what was typed, so that it can be corrected and
  // sent again.
  if (result.changed) reset();
}

}  // namespace geno::app::editor
