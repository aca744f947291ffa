/*
 * A collapsible form that links the selected person to another one already in the document: as
 * child or parent, as a couple, as twins, or by an affective tie. Each choice of person, nature or
 * quality runs updatePlan, which asks doc::transversalPlan what the link would do and derives from
 * plan_ the refusal, the union choice, the detachment warning and the state of the submit button.
 * submit then relies on that same plan_ to pick the editor call, so plan_ has to match what the
 * boxes show. refresh follows the selection and the document, and does its costly part only while
 * the form is open.
 */
#include "app/inspectors/transversal_menu.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/kit/dossier_panel.h"
#include "app/inspectors/form_rows.h"
#include "core/document/graph.h"

namespace geno::app::editor {
namespace {

// The length is passed along because a string_view need not end with a null character.
QString qs(std::string_view value) { return QString::fromUtf8(value.data(), static_cast<int>(value.size())); }

// Twins are always drawn with the quality "normale".
constexpr std::string_view kTwinQuality = doc::quality::kNormale;

}  // namespace

TransversalMenu::TransversalMenu(PanelHost& view, QWidget* parent) : QWidget(parent), view_(view) {
  setObjectName("transversalMenu");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  title_ = makeLabel(this, Role::Small);
  column->addWidget(title_);
  opener_ = new QPushButton(this);
  opener_->setObjectName("transversalOpen");
  setRole(opener_, Role::Secondary);
  connect(opener_, &QPushButton::clicked, this, &TransversalMenu::open);
  column->addWidget(opener_, 0, Qt::AlignLeft);

  QVBoxLayout* formColumn = nullptr;
  form_ = makeMenuForm(this, formColumn);
  person_ = makeChoice(form_, "transversalPerson");
  personLabel_ = addFormRow(formColumn, form_, person_);
  nature_ = makeChoice(form_, "transversalNature");
  natureLabel_ = addFormRow(formColumn, form_, nature_);
  refusal_ = addWarningBox(formColumn, form_, "transversalRefusal");
  union_ = makeChoice(form_, "transversalUnion");
  unionLabel_ = addFormRow(formColumn, form_, union_);
  detach_ = addWarningBox(formColumn, form_, "transversalDetach");
  unionHelp_ = addHelpLine(formColumn, form_);
  quality_ = makeChoice(form_, "transversalQuality");
  qualityLabel_ = addFormRow(formColumn, form_, quality_);
  const FormButtons buttons = addFormButtons(formColumn, form_, "transversalSubmit");
  submit_ = buttons.submit;
  cancel_ = buttons.cancel;
  column->addWidget(form_);
  form_->hide();

  // activated fires when the user picks an entry, not when code refills a box or sets its index,
  // so fillPersons, retranslate and reset do not set off updatePlan through these connections. A
  // new person or nature drops the union picked so far, a new quality keeps it. The union box
  // needs no connection: submit reads it directly.
  connect(person_, &QComboBox::activated, this, [this] { updatePlan(true); });
  connect(nature_, &QComboBox::activated, this, [this] { updatePlan(true); });
  connect(quality_, &QComboBox::activated, this, [this] { updatePlan(false); });
  connect(submit_, &QPushButton::clicked, this, &TransversalMenu::submit);
  connect(cancel_, &QPushButton::clicked, this, [this] {
    reset();
    opener_->setFocus(Qt::OtherFocusReason);
  });
  texts_.bind([this] { retranslate(); });
}

void TransversalMenu::retranslate() {
  title_->setText(text("menuTransversal.titre"));
  opener_->setText(text("menuTransversal.ouvrir"));
  personLabel_->setText(text("menuTransversal.avecQui"));
  person_->setAccessibleName(text("menuTransversal.personneAria"));
  natureLabel_->setText(text("menuTransversal.nature"));
  // Refilling loses the current index, so it is kept by position; the first run starts from -1 and
  // ends on the first nature.
  const int nature = std::max(0, nature_->currentIndex());
  nature_->clear();
  for (std::string_view value : doc::kNatures) nature_->addItem(text(doc::natureKey(value)), qs(value));
  nature_->setCurrentIndex(nature);
  unionLabel_->setText(text("lien.choix.avecQui"));
  union_->setAccessibleName(text("menuTransversal.unionAria"));
  unionHelp_->setText(text("menuTransversal.unionAide"));
  qualityLabel_->setText(text("menuTransversal.qualite"));
  const int quality = std::max(0, quality_->currentIndex());
  quality_->clear();
  for (std::string_view value : doc::kQualities) quality_->addItem(text(doc::qualityKey(value)), qs(value));
  for (std::string_view value : doc::kAbuseQualities) quality_->addItem(text(doc::qualityKey(value)), qs(value));
  quality_->setCurrentIndex(quality);
  cancel_->setText(text("menuTransversal.annuler"));
  listed_.clear();  // the names of persons without one follow the language
  // The refusal, the detachment warning and the submit label are written by updatePlan, so an open
  // form gets them in the new language through this call. A closed form gets them when open runs
  // it.
  refresh();
}

// Asks whether the form is shown relative to this menu, so the answer stays true while the panel
// around it is hidden; isVisible would then say false.
bool TransversalMenu::isOpen() const { return form_->isVisibleTo(this); }

// Empty when the first entry, the invitation to choose, is current or when the list has not been
// filled yet. The other methods take an empty id as no choice.
std::string TransversalMenu::chosenPerson() const { return person_->currentData().toString().toStdString(); }

std::string TransversalMenu::chosenNature() const { return nature_->currentData().toString().toStdString(); }

void TransversalMenu::open() {
  opener_->hide();
  // The form must be shown before refresh, which returns early while isOpen is false and would
  // leave the boxes unfilled.
  form_->show();
  listed_.clear();
  refresh();
  person_->setFocus(Qt::OtherFocusReason);
}

void TransversalMenu::reset() {
  form_->hide();
  opener_->show();
  // Index 0 is the invitation to choose, so the next opening starts without a person.
  person_->setCurrentIndex(0);
  nature_->setCurrentIndex(0);
  quality_->setCurrentIndex(0);
  union_->clear();
  // Dropped along with the choices it was computed from, so that no old refusal or parent and
  // child ids remain.
  plan_ = {};
}

void TransversalMenu::refresh() {
  const editing::DossierEditor* editor = view_.editor();
  const doc::Node* person = editor ? editor->selectedPerson() : nullptr;
  if (!person) return;
  // A change of selection closes the form, because reset hides it and the test below then returns.
  // The choices made were relative to the previous person.
  if (person->id != personId_) {
    personId_ = person->id;
    reset();
  }
  if (!isOpen()) return;
  fillPersons();
  updatePlan(false);
}

void TransversalMenu::fillPersons() {
  // Building and sorting the list costs on large genograms: only when a
  // person or a name changed.
  std::vector<doc::ChoiceOption> current;
  // Gathers ids and names in document order, without sorting, just for the comparison with
  // listed_; the entries shown come from doc::otherPersons.
  for (const doc::Node& node : view_.editor()->document().nodes) {
    if (doc::isPerson(node) && node.id != personId_) current.push_back({node.id, doc::personDisplayName(node)});
  }
  const bool same = current.size() == listed_.size() &&
                    std::equal(current.begin(), current.end(), listed_.begin(), [](const auto& a, const auto& b) {
                      // The label counts as well as the id, so renaming a person rebuilds the
                      // list.
                      return a.id == b.id && a.label == b.label;
                    });
  // The count matters when nobody else is in the document: both lists are then empty and equal,
  // yet the box still needs its first entry.
  if (same && person_->count() > 0) return;
  listed_ = std::move(current);
  // Kept by id and not by position, since a new or renamed person can shift the entries. If the
  // chosen person is gone, findData gives -1 and the box falls back to the invitation; refresh
  // runs updatePlan right after, which disables the submit button.
  const QString kept = person_->currentData().toString();
  person_->clear();
  person_->addItem(text("menuTransversal.choisir"), QString());
  for (const doc::ChoiceOption& option : doc::otherPersons(personId_, view_.editor()->document().nodes))
    person_->addItem(QString::fromStdString(option.label), QString::fromStdString(option.id));
  person_->setCurrentIndex(std::max(0, person_->findData(kept)));
}

// Brings everything that depends on the choices in line with them. With resetUnion the first union
// is selected again; without it the picked one is kept as long as it is still offered.
void TransversalMenu::updatePlan(bool resetUnion) {
  const editing::DossierEditor* editor = view_.editor();
  if (!editor) return;
  const std::string chosen = chosenPerson();
  const std::string nature = chosenNature();
  const bool attaching = nature == doc::nature::kEnfantDe || nature == doc::nature::kParentDe;
  // With nobody chosen the plan is empty: no refusal is shown, but the submit button stays
  // disabled through the test on chosen below.
  plan_ = chosen.empty() ? doc::TransversalPlan{}
                         : doc::transversalPlan(nature, personId_, chosen, quality_->currentData().toString().toStdString(),
                                                editor->document().nodes, editor->document().edges);
  refusal_->setText(plan_.refusal ? QString::fromStdString(plan_.refusal->text()) : QString());
  refusal_->setVisible(plan_.refusal.has_value());

  // The union select always shows the union that will be used: one of the
  // current parent's options, the first until another is picked.
  const bool offersUnion = !chosen.empty() && !plan_.refusal && plan_.unionChoice.has_value();
  if (offersUnion) {
    // With options u1 and u2 and u2 picked, a document change keeps index 1. If u2 is no longer
    // offered, or resetUnion is set, findData gives -1 and index 0, u1, is selected.
    const QString kept = resetUnion ? QString() : union_->currentData().toString();
    union_->clear();
    for (const doc::ChoiceOption& option : plan_.unionChoice->options)
      union_->addItem(QString::fromStdString(option.label), QString::fromStdString(option.id));
    union_->setCurrentIndex(std::max(0, union_->findData(kept)));
  } else {
    // Emptied as well as hidden, so that a union from an earlier plan cannot reach submit.
    union_->clear();
  }
  unionLabel_->setVisible(offersUnion);
  union_->setVisible(offersUnion);

  // Warns that attaching the child will take it away from the parents named in the plan; the names
  // go into the text as the plan gives them.
  const bool detaching = attaching && !chosen.empty() && !plan_.refusal && !plan_.detachedFrom.empty();
  detach_->setText(detaching ? text("menuTransversal.detache", {{"noms", plan_.detachedFrom}}) : QString());
  detach_->setVisible(detaching);
  unionHelp_->setVisible(nature == doc::nature::kUnion && !chosen.empty() && !plan_.refusal);
  qualityLabel_->setVisible(nature == doc::nature::kAffectif);
  quality_->setVisible(nature == doc::nature::kAffectif);

  submit_->setText(text(nature == doc::nature::kUnion ? "menuTransversal.creerCouple"
                        : attaching                    ? "menuTransversal.rattacher"
                                                       : "menuTransversal.creerLien"));
  submit_->setEnabled(!chosen.empty() && !plan_.refusal);
}

void TransversalMenu::submit() {
  editing::DossierEditor* editor = view_.editor();
  const std::string chosen = chosenPerson();
  if (!editor || chosen.empty() || plan_.refusal) return;
  const std::string nature = chosenNature();
  editing::EditResult result;
  // Both directions share one call, because the plan already says who is the parent and who is the
  // child.
  if (nature == doc::nature::kEnfantDe || nature == doc::nature::kParentDe) {
    std::optional<std::string> unionId;
    // Without a union choice the id stays unset, which is not the same as an empty id.
    if (union_->isVisibleTo(form_) && union_->count() > 0) unionId = union_->currentData().toString().toStdString();
    result = editor->attachChild(plan_.parentId, plan_.childId, unionId);
  } else if (nature == doc::nature::kUnion) {
    result = editor->linkAsCouple(chosen);
  } else if (nature == doc::nature::kJumeaux || nature == doc::nature::kJumeauxMono) {
    // For twins the nature itself is passed as the structural value, with the fixed quality; the
    // quality box is hidden for them and is not read.
    result = editor->addTransversalRelation(chosen, kTwinQuality, nature, {});
  } else {
    result = editor->addTransversalRelation(chosen, quality_->currentData().toString().toStdString(),
                                            doc::structural::kNormal, {});
  }
  view_.showResult(result);
  // After a refusal the form stays open with its choices. After a success it is hidden together
  // with the button just pressed, so the focus is handed to the opener.
  if (result.changed) {
    reset();
    opener_->setFocus(Qt::OtherFocusReason);
  }
}

}  // namespace geno::app::editor
