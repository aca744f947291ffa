/*
 * Shows the selected line of the diagram in a panel and writes each change back through the
 * dossier editor. `build` creates the controls once, `retranslate` gives them their fixed texts,
 * and `refresh` reads the line, computes `sheet_` from it, and uses that to decide which blocks
 * are visible and what they hold. Edits go the other way, through `setField` or the chronology
 * handlers, to the editor. Filling a control must not count as an edit, so the helpers block
 * signals, rely on signals sent for user input only, or raise a flag.
 */
#include "app/inspectors/link_inspector.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

#include "app/kit/dossier_panel.h"
#include "app/inspectors/chronology_editor.h"
#include "app/inspectors/form_rows.h"
#include "app/kit/text_limit.h"
#include "app/kit/theme.h"
#include "core/document/timeline.h"
#include "core/exchange/genogram_file.h"
#include "core/i18n/messages.h"

namespace geno::app::inspectors {
namespace {

// The size is passed along because a `string_view` need not end with a null character.
QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// A group of controls shown or hidden together.
QWidget* makeBlock(QWidget* parent, QVBoxLayout*& layout) {
  auto* block = new QWidget(parent);
  layout = new QVBoxLayout(block);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  return block;
}

// The text is read as markup, so the callers here pass it through `richText` before setting it.
QLabel* makeRichLabel(QWidget* parent, Role role) {
  QLabel* label = makeLabel(parent, role);
  label->setTextFormat(Qt::RichText);
  return label;
}

// A framed note (warning or danger) holding one rich text.
QFrame* makeNote(QWidget* parent, Role frameRole, Role textRole, QLabel*& text, QVBoxLayout** layout = nullptr) {
  auto* frame = new QFrame(parent);
  setRole(frame, frameRole);
  auto* inner = new QVBoxLayout(frame);
  inner->setContentsMargins(12, 10, 12, 10);
  inner->setSpacing(8);
  text = makeRichLabel(frame, textRole);
  inner->addWidget(text);
  if (layout) *layout = inner;
  return frame;
}

// The number preference is only a hint to on-screen keyboards: words can still be typed, as in an
// approximate date.
QLineEdit* makeDateInput(QWidget* parent, const char* name, const char* placeholder) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(QLatin1String(name));
  field->setPlaceholderText(QLatin1String(placeholder));
  field->setInputMethodHints(Qt::ImhPreferNumbers);
  field->setMinimumWidth(60);
  limitLength(field, exchange::limits::kTextLength);
  return field;
}

// Items whose data is the stored value and whose text is its catalogue label.
template <std::size_t N>
void fillSelect(QComboBox* select, const std::array<std::string_view, N>& values, std::string (*keyOf)(std::string_view)) {
  // Clearing and refilling moves the current index, and no listener should take that for a choice.
  const QSignalBlocker quiet(select);
  const QVariant current = select->currentData();
  select->clear();
  for (std::string_view value : values) select->addItem(text(keyOf(value)), qs(value));
  // The choice is found again by its stored value, since the labels may have changed language. If
  // it is not found, -1 becomes 0 and the first item is selected.
  select->setCurrentIndex(std::max(0, select->findData(current)));
}

// Selects the item holding `value` without sending signals. A value that is not in the list gives
// -1, which leaves the box with nothing selected.
void showValue(QComboBox* select, std::string_view value) {
  const int index = select->findData(qs(value));
  if (select->currentIndex() == index) return;
  const QSignalBlocker quiet(select);
  select->setCurrentIndex(index);
}

// An equal text is not written again, so a refresh that follows a keystroke leaves the caret in
// place.
void showText(QLineEdit* field, const std::string& value) {
  const QString shown = qs(value);
  if (field->text() != shown) showLimited(field, shown);
}

std::string valueOf(const QComboBox* select, int index) { return select->itemData(index).toString().toStdString(); }

std::string qualityLabel(std::string_view quality) { return i18n::translate(doc::qualityKey(quality)); }

// The line's label quoted in a help line wraps only between its parts, never
// between "d" and its date.
std::string unbrokenLabel(const std::string& label) {
  // "A 1985 — B 1990" is split into "A 1985" and "B 1990", the spaces inside each part become
  // no-break spaces, and the parts are joined again with a no-break space before the dash. The
  // only place left to wrap is just after the dash.
  QStringList parts = qs(label).split(QStringLiteral(" — "));
  for (QString& part : parts) part.replace(QLatin1Char(' '), QChar(0x00A0));
  return parts.join(QStringLiteral("\u00A0— ")).toStdString();
}

}  // namespace

LinkInspector::LinkInspector(PanelHost& view, QWidget* parent)
    : DossierPanel(Placement::Overlay, view, parent) {
  // The widgets must exist before the binding, because `retranslate` writes to nearly all of them.
  build();
  texts_.bind([this] { retranslate(); });
}

// Looks the line up afresh on each call. The pointer leads into the editor's document, so do not
// keep it across an edit. It is null when there is no editor or no selected line.
const doc::Edge* LinkInspector::line() const {
  const editing::DossierEditor* editor = view().editor();
  if (!editor || !editor->selectedEdgeId()) return nullptr;
  return doc::findEdge(editor->document().edges, *editor->selectedEdgeId());
}

// Passes no line id, so the editor decides which line is written. Without an editor the call does
// nothing.
void LinkInspector::setField(std::string_view field, const std::string& value) {
  if (editing::DossierEditor* editor = view().editor()) editor->setEdgeField(field, value);
}

// Runs once, from the constructor. `layout` is reused: each `makeBlock` call points it at the new
// block, so the rows of one block must be added before the next is made. Most texts are left empty
// here for `retranslate` and `refresh` to set.
void LinkInspector::build() {
  QWidget* content = bodyWidget();
  QVBoxLayout* body = this->body();
  body->setSpacing(16);

  delete_ = new QPushButton(this);
  delete_->setObjectName(QStringLiteral("linkDelete"));
  setRole(delete_, Role::DangerButton);
  headerActions()->addWidget(delete_);
  connect(delete_, &QPushButton::clicked, this, [this] { view().deleteSelection(); });

  titleLine_ = makeLabel(content, Role::Muted);
  titleLine_->setObjectName(QStringLiteral("linkTitleLine"));
  body->addWidget(titleLine_);

  // Structural type, offered on every line.
  QVBoxLayout* layout = nullptr;
  QWidget* structuralBlock = makeBlock(content, layout);
  structuralLabel_ = makeLabel(structuralBlock, Role::FieldLabel);
  structural_ = makeChoice(structuralBlock, "linkStructural");
  structuralLabel_->setBuddy(structural_);
  breakupHelp_ = makeRichLabel(structuralBlock, Role::Small);
  breakupWarning_ = makeNote(structuralBlock, Role::WarningFrame, Role::Warning, breakupWarningText_);
  for (QWidget* w : {static_cast<QWidget*>(structuralLabel_), static_cast<QWidget*>(structural_),
                     static_cast<QWidget*>(breakupHelp_), static_cast<QWidget*>(breakupWarning_)})
    layout->addWidget(w);
  body->addWidget(structuralBlock);
  // The choice lists here listen to `activated`, which is sent for the person's choices and not
  // when a refresh selects an item. The item's data, not its label, is what gets written.
  connect(structural_, &QComboBox::activated, this,
          [this](int index) { setField("structuralType", valueOf(structural_, index)); });

  // Filiation kind.
  filiationBlock_ = makeBlock(content, layout);
  filiationLabel_ = makeLabel(filiationBlock_, Role::FieldLabel);
  filiation_ = makeChoice(filiationBlock_, "linkFiliation");
  filiationLabel_->setBuddy(filiation_);
  filiationHelp_ = makeLabel(filiationBlock_, Role::Small);
  layout->addWidget(filiationLabel_);
  layout->addWidget(filiation_);
  layout->addWidget(filiationHelp_);
  body->addWidget(filiationBlock_);
  connect(filiation_, &QComboBox::activated, this,
          [this](int index) { setField("filiationKind", valueOf(filiation_, index)); });

  // Consanguinity of a couple, and the kinship found on the diagram.
  consanguinityBlock_ = makeBlock(content, layout);
  consanguinityLabel_ = makeLabel(consanguinityBlock_, Role::FieldLabel);
  consanguinity_ = makeChoice(consanguinityBlock_, "linkConsanguinity");
  consanguinityLabel_->setBuddy(consanguinity_);
  kinshipText_ = makeLabel(consanguinityBlock_, Role::Small);
  kinshipText_->setObjectName(QStringLiteral("linkKinship"));
  layout->addWidget(consanguinityLabel_);
  layout->addWidget(consanguinity_);
  layout->addWidget(kinshipText_);
  body->addWidget(consanguinityBlock_);
  connect(consanguinity_, &QComboBox::activated, this,
          [this](int index) { setField("consanguinity", valueOf(consanguinity_, index)); });

  // Quality, its look-alike warning, the abuse's direction and the incest note.
  qualityBlock_ = makeBlock(content, layout);
  qualityLabel_ = makeLabel(qualityBlock_, Role::FieldLabel);
  quality_ = makeChoice(qualityBlock_, "linkQuality");
  // A standard item model lets `fillQualities` insert a heading row with its own font and flags
  // among the choices.
  qualities_ = new QStandardItemModel(quality_);
  quality_->setModel(qualities_);
  qualityLabel_->setBuddy(quality_);
  QVBoxLayout* noteLayout = nullptr;
  lookAlike_ = makeNote(qualityBlock_, Role::WarningFrame, Role::Warning, lookAlikeText_, &noteLayout);
  lookAlike_->setObjectName(QStringLiteral("linkLookAlike"));
  createLink_ = new QPushButton(lookAlike_);
  createLink_->setObjectName(QStringLiteral("linkCreateAffective"));
  noteLayout->addWidget(createLink_, 0, Qt::AlignLeft);
  layout->addWidget(qualityLabel_);
  layout->addWidget(quality_);
  layout->addWidget(lookAlike_);
  body->addWidget(qualityBlock_);
  connect(quality_, &QComboBox::activated, this, [this](int index) {
    const std::string value = valueOf(quality_, index);
    // The heading row carries no data, so its value is empty and must not be written as a quality.
    if (!value.empty()) setField("emotionalType", value);
  });
  connect(createLink_, &QPushButton::clicked, this, [this] {
    editing::DossierEditor* editor = view().editor();
    // `sheet_` dates from the last `refresh`. The pair is optional, so it is tested before being
    // taken apart, although the button is hidden when there is none.
    if (!editor || !sheet_.affectivePair) return;
    const auto [a, b] = *sheet_.affectivePair;
    view().showResult(editor->addAffectiveLink(a, b, sheet_.quality));
  });

  directionBlock_ = makeBlock(content, layout);
  directionLabel_ = makeLabel(directionBlock_, Role::FieldLabel);
  direction_ = makeChoice(directionBlock_, "linkDirection");
  directionLabel_->setBuddy(direction_);
  directionHelp_ = makeLabel(directionBlock_, Role::Small);
  layout->addWidget(directionLabel_);
  layout->addWidget(direction_);
  layout->addWidget(directionHelp_);
  body->addWidget(directionBlock_);
  connect(direction_, &QComboBox::activated, this,
          [this](int index) { setField("direction", valueOf(direction_, index)); });

  incest_ = makeNote(content, Role::DangerFrame, Role::Body, incestText_);
  incest_->setObjectName(QStringLiteral("linkIncest"));
  body->addWidget(incest_);

  // Two or three dates one under the other, each after its caption: side by
  // side they were too narrow for a date written in full.
  const auto dateRows = [](QWidget* parent, std::initializer_list<std::pair<QLabel**, QLineEdit*>> rows) {
    // Each caption arrives as the address of a member. The label is created here and stored
    // through that address, so that `retranslate` and `refresh` can set its text later.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    grid->setColumnStretch(1, 1);
    int row = 0;
    for (const auto& [caption, field] : rows) {
      *caption = makeLabel(parent, Role::Small);
      (*caption)->setBuddy(field);
      grid->addWidget(*caption, row, 0, Qt::AlignVCenter);
      grid->addWidget(field, row, 1);
      ++row;
    }
    return grid;
  };

  periodBlock_ = makeBlock(content, layout);
  periodLabel_ = makeLabel(periodBlock_, Role::FieldLabel);
  dateDebut_ = makeDateInput(periodBlock_, "linkDateDebut", "1998");
  dateFin_ = makeDateInput(periodBlock_, "linkDateFin", "1998");
  periodHelp_ = makeLabel(periodBlock_, Role::Small);
  layout->addWidget(periodLabel_);
  layout->addLayout(dateRows(periodBlock_, {{&startCaption_, dateDebut_}, {&endCaption_, dateFin_}}));
  layout->addWidget(periodHelp_);
  body->addWidget(periodBlock_);

  datesBlock_ = makeBlock(content, layout);
  datesLabel_ = makeLabel(datesBlock_, Role::FieldLabel);
  dateUnion_ = makeDateInput(datesBlock_, "linkDateUnion", "1985");
  dateSeparation_ = makeDateInput(datesBlock_, "linkDateSeparation", "1985");
  dateDivorce_ = makeDateInput(datesBlock_, "linkDateDivorce", "1985");
  datesHelp_ = makeLabel(datesBlock_, Role::Small);
  datesHelp_->setObjectName(QStringLiteral("linkDatesHelp"));
  layout->addWidget(datesLabel_);
  layout->addLayout(dateRows(datesBlock_, {{&unionCaption_, dateUnion_},
                                          {&separationCaption_, dateSeparation_},
                                          {&divorceCaption_, dateDivorce_}}));
  layout->addWidget(datesHelp_);
  // This block sits inside `datesBlock_`, so it disappears with the couple's dates whatever its
  // own visibility. `noteLayout` is borrowed for its rows because `layout` still points at the
  // dates.
  legacyBlock_ = makeBlock(datesBlock_, noteLayout);
  legacyLabel_ = makeLabel(legacyBlock_, Role::FieldLabel);
  legacy_ = new QLineEdit(legacyBlock_);
  legacy_->setObjectName(QStringLiteral("linkLegacyLabel"));
  limitLength(legacy_, exchange::limits::kEventLabel);
  legacyLabel_->setBuddy(legacy_);
  legacyHelp_ = makeLabel(legacyBlock_, Role::Small);
  noteLayout->setContentsMargins(0, 8, 0, 0);
  noteLayout->addWidget(legacyLabel_);
  noteLayout->addWidget(legacy_);
  noteLayout->addWidget(legacyHelp_);
  layout->addWidget(legacyBlock_);
  body->addWidget(datesBlock_);

  for (auto [field, name] : {std::pair{dateDebut_, "dateDebut"}, std::pair{dateFin_, "dateFin"},
                             std::pair{dateUnion_, "dateUnion"}, std::pair{dateSeparation_, "dateSeparation"},
                             std::pair{dateDivorce_, "dateDivorce"}}) {
    // The lambda keeps this pointer beyond the loop, which works because it points to a string
    // literal.
    const char* written = name;
    connect(field, &QLineEdit::textEdited, this,
            [this, written](const QString& value) { setField(written, value.toStdString()); });
  }
  // `legacy_` and `label_` both write "eventLabel": they are two places to edit one stored value,
  // and `refresh` fills both from it.
  connect(legacy_, &QLineEdit::textEdited, this,
          [this](const QString& value) { setField("eventLabel", value.toStdString()); });

  labelBlock_ = makeBlock(content, layout);
  labelLabel_ = makeLabel(labelBlock_, Role::FieldLabel);
  label_ = new QLineEdit(labelBlock_);
  label_->setObjectName(QStringLiteral("linkLabel"));
  limitLength(label_, exchange::limits::kEventLabel);
  labelLabel_->setBuddy(label_);
  layout->addWidget(labelLabel_);
  layout->addWidget(label_);
  body->addWidget(labelBlock_);
  connect(label_, &QLineEdit::textEdited, this,
          [this](const QString& value) { setField("eventLabel", value.toStdString()); });

  QWidget* notesBlock = makeBlock(content, layout);
  notesLabel_ = makeLabel(notesBlock, Role::FieldLabel);
  notes_ = new QPlainTextEdit(notesBlock);
  notes_->setObjectName(QStringLiteral("linkNotes"));
  limitLength(notes_, exchange::limits::kTextLength);
  // Tab moves to the next control instead of entering a tab character in the notes.
  notes_->setTabChangesFocus(true);
  notes_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  fitNotes();
  notesLabel_->setBuddy(notes_);
  layout->addWidget(notesLabel_);
  layout->addWidget(notes_);
  body->addWidget(notesBlock);
  // Only what the person types is written; a refresh filling the field is not.
  connect(notes_, &QPlainTextEdit::textChanged, this, [this] {
    // Unlike `textEdited` on a line edit, `textChanged` is also sent when code sets the text. The
    // height has to follow in both cases, so the signal is left on and `fillingNotes_` holds back
    // only the writing.
    fitNotes();
    if (!fillingNotes_) setField("clinicalNotes", notes_->toPlainText().toStdString());
  });

  QWidget* chronologyBlock = makeBlock(content, layout);
  chronologyLabel_ = makeLabel(chronologyBlock, Role::FieldLabel);
  ChronologyEditor::Handlers handlers;
  // The handlers read `edgeId_` when they are called, not when they are made, so the one editor
  // widget serves whichever line is shown.
  handlers.add = [this] {
    if (editing::DossierEditor* editor = view().editor())
      editor->addTimelineEvent({doc::TimelineOwner::Kind::kEdge, edgeId_});
  };
  handlers.update = [this](std::size_t position, const std::string& field, const std::string& value) {
    if (editing::DossierEditor* editor = view().editor())
      editor->updateTimelineEvent({doc::TimelineOwner::Kind::kEdge, edgeId_}, position, field, value);
  };
  handlers.remove = [this](std::size_t position) {
    if (editing::DossierEditor* editor = view().editor())
      editor->deleteTimelineEvent({doc::TimelineOwner::Kind::kEdge, edgeId_}, position);
  };
  chronology_ = new ChronologyEditor(ChronologyEditor::Form::Link, std::move(handlers), chronologyBlock);
  layout->addWidget(chronologyLabel_);
  layout->addWidget(chronology_);
  body->addWidget(chronologyBlock);
  body->addStretch(1);
}

void LinkInspector::fitNotes() {
  // At least 100 high, growing with the text up to a screenful; past that
  // the field scrolls.
  const int lines = std::max(1, notes_->document()->lineCount());
  // With a line spacing of 16, 3 lines give 72, raised to 100; 10 lines give 184; 30 lines give
  // 504, cut to 420.
  const int height = lines * notes_->fontMetrics().lineSpacing() + 24;
  notes_->setFixedHeight(std::clamp(height, 100, 420));
}

// Sets the texts that do not depend on the line and refills the choice lists in the new language.
void LinkInspector::retranslate() {
  setTitle(text("fiche.lien.titre"));
  setAccessibleName(text("fiche.lien.aria"));
  delete_->setText(text("fiche.lien.supprimer"));
  structuralLabel_->setText(text("fiche.lien.structurel"));
  fillSelect(structural_, doc::kStructuralTypes, doc::structuralTypeKey);
  breakupHelp_->setText(richText(i18n::translate("fiche.lien.ruptureDeux")));
  breakupWarningText_->setText(richText(i18n::translate("fiche.lien.ruptureNonDessinee")));
  filiationLabel_->setText(text("fiche.lien.filiation"));
  fillSelect(filiation_, doc::kFiliationKinds, doc::filiationKindKey);
  filiationHelp_->setText(text("fiche.lien.filiationAide"));
  consanguinityLabel_->setText(text("fiche.lien.consanguinite"));
  fillSelect(consanguinity_, doc::kConsanguinitySettings, doc::consanguinityKey);
  qualityLabel_->setText(text("fiche.lien.qualite"));
  // Refilled with the same choice of groups as before; `refresh` changes that if the line calls
  // for it.
  fillQualities(abuseListed_);
  directionLabel_->setText(text("fiche.lien.sens"));
  directionHelp_->setText(text("fiche.lien.sensAide"));
  periodLabel_->setText(text("fiche.lien.periode"));
  startCaption_->setText(text("fiche.lien.date.debut"));
  endCaption_->setText(text("fiche.lien.date.fin"));
  periodHelp_->setText(text("fiche.lien.periodeAide"));
  datesLabel_->setText(text("fiche.lien.dates"));
  separationCaption_->setText(text("fiche.lien.date.separation"));
  divorceCaption_->setText(text("fiche.lien.date.divorce"));
  legacyLabel_->setText(text("fiche.lien.libelleLibre"));
  legacyHelp_->setText(text("fiche.lien.libelleRemplace"));
  labelLabel_->setText(text("fiche.lien.libelleTrait"));
  label_->setPlaceholderText(text("fiche.lien.libelleExemple"));
  notesLabel_->setText(text("fiche.notes"));
  chronologyLabel_->setText(text("fiche.chronologie"));
  // Comes last for two reasons: the title line, union caption, kinship text and similar texts
  // depend on the line and are set only there, and the lists refilled above need their selection
  // and disabled items set again.
  refresh();
}

// Rebuilds the list with or without the abuse group and records which in `abuseListed_`, so that
// `refresh` refills it only when this changes. The earlier selection is not restored, so a
// `showValue` call has to follow.
void LinkInspector::fillQualities(bool abuse) {
  const QSignalBlocker quiet(quality_);
  abuseListed_ = abuse;
  qualities_->clear();
  const auto add = [this](std::string_view quality) {
    auto* item = new QStandardItem(text(doc::qualityKey(quality)));
    // `Qt::UserRole` is the role that `itemData` and `findData` use by default, so `valueOf` and
    // `showValue` work on this list as on the others.
    item->setData(qs(quality), Qt::UserRole);
    qualities_->appendRow(item);
  };
  for (std::string_view quality : doc::kQualities) add(quality);
  if (abuse) {
    auto* group = new QStandardItem(text("lien.maltraitance.groupe"));
    // Without flags the row is neither enabled nor selectable and serves only as a heading.
    group->setFlags(Qt::NoItemFlags);
    QFont bold = quality_->font();
    bold.setBold(true);
    group->setFont(bold);
    qualities_->appendRow(group);
    for (std::string_view quality : doc::kAbuseQualities) add(quality);
  }
}

// The labels contain both names, so they are renewed at each call, while the four stored values
// stay the same for every line. With X as source and Y as target, "X → Y" stands for `kAToB` and
// "Y → X" for `kBToA`; the first item stores an empty value, for a direction not stated.
void LinkInspector::fillDirections() {
  const QSignalBlocker quiet(direction_);
  const QString from = qs(sheet_.sourceName);
  const QString to = qs(sheet_.targetName);
  const QStringList texts = {text("fiche.lien.sensNonPrecise"), from + QStringLiteral(" → ") + to,
                             to + QStringLiteral(" → ") + from, text("lien.sens.reciproque")};
  const QStringList values = {QString(), qs(doc::direction::kAToB), qs(doc::direction::kBToA),
                              qs(doc::direction::kMutuelle)};
  if (direction_->count() != texts.size()) {
    // The items are created on the first call only. Afterwards just their texts change, which
    // keeps the current selection.
    direction_->clear();
    for (qsizetype i = 0; i < texts.size(); ++i) direction_->addItem(texts[i], values[i]);
  } else {
    for (int i = 0; i < direction_->count(); ++i) direction_->setItemText(i, texts[i]);
  }
}

// Copies the line into the controls and writes nothing to the document. It can run while the
// person is typing, so fields that already hold the right text are left alone. Without a line or
// an editor it returns at once and the controls keep what they last showed.
void LinkInspector::refresh() {
  const doc::Edge* edge = line();
  const editing::DossierEditor* editor = view().editor();
  if (!edge || !editor) return;
  const doc::Document& document = editor->document();
  // Comparing ids means that a refresh of the same line keeps the scroll position.
  if (edge->id != edgeId_) {
    // Another line: its controls start at the top.
    edgeId_ = edge->id;
    scrollArea()->verticalScrollBar()->setValue(0);
  }
  // Kept as a member because the affective link button and `fillDirections` read it after this
  // point.
  sheet_ = clinical::lineSheet(*edge, document.nodes, document.edges);
  const doc::EdgeData& data = edge->data;

  titleLine_->setText(qs(sheet_.title));
  titleLine_->setVisible(!sheet_.title.empty());

  showValue(structural_, sheet_.structuralType);
  if (auto* model = qobject_cast<QStandardItemModel*>(structural_->model())) {
    // A breakup type that is not offered is greyed out unless the line already has it. With a
    // separation on the line and `breakupOffered` false, separation stays enabled and divorce does
    // not.
    for (std::string_view breakup : {doc::structural::kSeparation, doc::structural::kDivorce}) {
      // A value missing from the list gives row -1, for which `item` returns null.
      if (QStandardItem* item = model->item(structural_->findData(qs(breakup))))
        item->setEnabled(sheet_.breakupOffered || sheet_.structuralType == breakup);
    }
  }
  breakupHelp_->setVisible(sheet_.loneUnion);
  breakupWarning_->setVisible(sheet_.breakupNotDrawn);

  filiationBlock_->setVisible(sheet_.showsFiliationKind);
  showValue(filiation_, sheet_.filiationKind);

  consanguinityBlock_->setVisible(sheet_.showsConsanguinity);
  showValue(consanguinity_, sheet_.consanguinity);
  kinshipText_->setText(sheet_.kinship.related
                            ? text("fiche.lien.parenteReperee", {{"degre", sheet_.kinship.degree.value_or("")}})
                            : text("fiche.lien.parenteAucune"));

  qualityBlock_->setVisible(sheet_.showsQuality);
  // The list is refilled before the value is shown, because an abuse quality can be found only
  // when its group is listed.
  if (sheet_.abuseOffered != abuseListed_) fillQualities(sheet_.abuseOffered);
  showValue(quality_, sheet_.quality);
  lookAlike_->setVisible(sheet_.showsQuality && !sheet_.lookAlikes.empty());
  // The texts are renewed only when there is a look-alike to name; otherwise the note is hidden
  // and its old wording does not show. The second sentence of the warning depends on whether the
  // button below it is available.
  if (!sheet_.lookAlikes.empty()) {
    std::vector<std::string> others;
    for (const std::string& quality : sheet_.lookAlikes) others.push_back(qualityLabel(quality));
    const std::string current = qualityLabel(sheet_.quality);
    const std::string warning =
        i18n::translate("fiche.lien.qualiteConfondue", {{"qualite", current}, {"autres", i18n::joinWithAnd(others)}}) + " " +
        i18n::translate(sheet_.affectivePair ? "fiche.lien.qualiteConfondueSortieBouton"
                                             : "fiche.lien.qualiteConfondueSortie");
    lookAlikeText_->setText(richText(warning));
    createLink_->setText(text("fiche.lien.creerLienAffectif", {{"qualite", current}}));
  }
  // The button lies inside the note, so it is seen only when the note is visible too.
  createLink_->setVisible(sheet_.affectivePair.has_value());

  directionBlock_->setVisible(sheet_.showsDirection);
  if (sheet_.showsDirection) {
    // The items must exist before `showValue` looks for the direction among them.
    fillDirections();
    showValue(direction_, sheet_.direction);
  }

  incest_->setVisible(sheet_.incest.incest);
  if (sheet_.incest.incest)
    incestText_->setText(richText(i18n::translate("fiche.lien.inceste", {{"degre", sheet_.incest.degree.value_or("")}})));

  periodBlock_->setVisible(sheet_.showsPeriod);
  // Filled even when the block is hidden, so that no date from the previous line remains in the
  // fields.
  showText(dateDebut_, doc::textOf(data.dateDebut));
  showText(dateFin_, doc::textOf(data.dateFin));

  datesBlock_->setVisible(sheet_.showsCoupleDates);
  unionCaption_->setText(text(sheet_.unionDateKey));
  showText(dateUnion_, doc::textOf(data.dateUnion));
  showText(dateSeparation_, doc::textOf(data.dateSeparation));
  showText(dateDivorce_, doc::textOf(data.dateDivorce));
  // Quotes the line's label when there is one, and otherwise shows the general hint.
  datesHelp_->setText(sheet_.lineLabel.empty() ? text("fiche.lien.anneeSuffit")
                                               : text("fiche.lien.surLeTrait", {{"libelle", unbrokenLabel(sheet_.lineLabel)}}));
  // Once shown, the old label stays while it is being emptied, so that the
  // field does not vanish under the caret.
  legacyBlock_->setVisible(sheet_.showsLegacyLabel || (legacy_->hasFocus() && sheet_.couple));
  showText(legacy_, doc::textOf(data.eventLabel));

  labelBlock_->setVisible(sheet_.showsLabel);
  showText(label_, doc::textOf(data.eventLabel));

  const QString notes = qs(doc::textOf(data.clinicalNotes));
  if (notes_->toPlainText() != notes) {
    // `textChanged` is sent while the text is being set, so the flag has to be up before the call
    // and down right after it.
    fillingNotes_ = true;
    showLimited(notes_, notes);
    fillingNotes_ = false;
  }

  // The id goes with the entries because the count alone cannot tell two lines apart: moving
  // between lines with 2 entries each must rebuild the cards, not refill them.
  chronology_->setEntries(edge->id, chronologyEntries(data.timeline));
}

}  // namespace geno::app::inspectors
