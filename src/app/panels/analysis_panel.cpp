/*
 * Shows the editor's analysis as a column of titled blocks and lets the user isolate one item of
 * it in the genogram. The constructor builds the blocks once and binds their fixed texts; refresh
 * then takes the current result from the editor and fills them. The blocks made of buttons or
 * boxes remember a string of what they show and are rebuilt only when it differs, while the two
 * long text lists are handed to their row widgets at each refresh. A click goes to the editor, and
 * the checked state is read back from it by updateToggles, over the buttons that the rebuilds
 * register in toggles_.
 */
#include "app/panels/analysis_panel.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include "app/kit/dossier_panel.h"
#include "app/panels/text_rows.h"
#include "app/panels/panel_rows.h"
#include "core/clinical/analysis.h"

namespace geno::app::panels {
namespace {

constexpr const char* kMissingDot = "#b45309";

QString qs(const std::string& text) { return QString::fromStdString(text); }

// What a list of items shows, to tell whether it must be built again.
template <typename Item>
QString shownItems(const std::vector<Item>& items) {
  // Fields end in the control characters 0x1f and 0x1e, which ordinary text does not hold, so
  // different lists do not run together into one string: label "a1" with count 2 stays apart from
  // label "a" with count 12.
  QString shown;
  for (const Item& item : items) {
    shown += qs(item.cle) + QChar('\x1f') + qs(item.libelle) + QChar('\x1f') + QString::number(item.n);
    // Only the fields that the item type has are added, so one function serves both the counters,
    // which are drawn with a colour of their own, and the items drawn with an explanation. A
    // displayed field left out here would not trigger a rebuild when it changes.
    if constexpr (requires { item.aide; }) shown += QChar('\x1f') + qs(item.aide);
    if constexpr (requires { item.couleur; }) shown += QChar('\x1f') + qs(item.couleur);
    shown += QChar('\x1e');
  }
  return shown;
}

}  // namespace

AnalysisPanel::AnalysisPanel(PanelHost& owner, QWidget* parent)
    : DossierPanel(Placement::Column, owner, parent) {
  setTourAnchor(this, "volet-analyse");
  // The panel does not hide itself here: it tells the editor that the analysis is closed. The
  // editor is looked up at the time of the click, when there may be none.
  connect(this, &SidePanel::closeRequested, this, [this] {
    if (auto* editor = this->view().editor()) editor->setAnalysisOpen(false);
  });
  description_ = makeLabel(bodyWidget(), Role::Small);
  body()->addWidget(description_);
  // Each call appends to the body, so the order of these calls is the order on screen.
  repetitions_ = addBlock("repetitions");
  incoherences_ = addBlock("incoherences");
  manques_ = addBlock("manques");
  schemas_ = addBlock("schemas");
  liens_ = addBlock("liens");
  chronologie_ = addBlock("chronologie");
  // The links and the timeline keep one lasting row widget each. Their blocks must not go through
  // `forget` in refresh, which clears the layout these widgets sit in.
  links_ = new TextRows(liens_.content);
  links_->setObjectName("notableLinks");
  liens_.layout->addWidget(links_);
  timeline_ = new TextRows(chronologie_.content);
  timeline_->setObjectName("familyTimeline");
  chronologie_.layout->addWidget(timeline_);
  timelineNone_ = makeLabel(chronologie_.content, Role::Muted);
  chronologie_.layout->addWidget(timelineNone_);
  body()->addStretch(1);

  // Bound after the blocks and row widgets exist, since the function writes to them through their
  // pointers.
  texts_.bind([this] {
    setTitle(text("analyse.panneau.titre"));
    setAccessibleName(text("analyse.panneau.aria"));
    addCloseButton(text("analyse.panneau.fermer"), text("analyse.panneau.fermer"));
    description_->setText(text("analyse.panneau.description"));
    repetitions_.heading->setText(text("analyse.panneau.repetitions"));
    incoherences_.heading->setText(text("analyse.panneau.incoherences"));
    manques_.heading->setText(text("analyse.panneau.manques"));
    schemas_.heading->setText(text("analyse.panneau.schemas"));
    liens_.heading->setText(text("analyse.panneau.liens"));
    chronologie_.heading->setText(text("analyse.panneau.chronologie"));
    links_->setAccessibleName(text("analyse.panneau.liens"));
    timeline_->setAccessibleName(text("analyse.panneau.chronologie"));
    timelineNone_->setText(text("analyse.panneau.chronologieAucune"));
    // The analysis speaks the new language after the next change; the
    // blocks are built again then.
    for (Block* block : {&repetitions_, &incoherences_, &manques_, &schemas_})
      block->shown = kNothingShown;
  });
}

// Appends a heading and an empty content widget to the body. Both are children of the body widget,
// which owns them, so the returned Block only points to them and can be copied. The heading gets
// its text from the binding in the constructor.
AnalysisPanel::Block AnalysisPanel::addBlock(const char* name) {
  Block block;
  block.heading = makeLabel(bodyWidget(), Role::Heading);
  block.heading->setObjectName("panelSectionHeading");
  block.heading->setProperty("block", QString::fromLatin1(name));
  body()->addSpacing(6);
  body()->addWidget(block.heading);
  block.content = new QWidget(bodyWidget());
  block.content->setObjectName(QStringLiteral("block-%1").arg(QLatin1String(name)));
  block.layout = new QVBoxLayout(block.content);
  block.layout->setContentsMargins(0, 0, 0, 0);
  block.layout->setSpacing(6);
  body()->addWidget(block.content);
  return block;
}

// Null when no button carries the key; if two did, the one registered first would be returned.
PanelRowButton* AnalysisPanel::itemButton(const QString& key) const {
  for (PanelRowButton* button : toggles_)
    if (button->property("cle").toString() == key) return button;
  return nullptr;
}

// Leaves the panel as it was when there is no editor or no result yet. May be called as often as
// needed: blocks whose content is unchanged keep their widgets.
void AnalysisPanel::refresh() {
  editing::DossierEditor* editor = view().editor();
  if (!editor) return;
  const clinical::AnalysisResult* result = editor->analysis();
  if (!result) return;

  const auto toggle = [this](QWidget* parent, const std::string& key) {
    auto* button = new PanelRowButton(parent);
    button->setObjectName("analysisItem");
    button->setProperty("cle", qs(key));
    button->setCheckable(true);
    // The key is captured by value because the result it was read from may be replaced while the
    // button lives, and the editor is fetched again at each click for the same reason.
    connect(button, &QPushButton::clicked, this, [this, key] {
      if (auto* current = view().editor()) current->toggleIsolation(key);
    });
    toggles_.push_back(button);
    return button;
  };
  const auto forget = [this](Block& block) {
    // The buttons leave toggles_ before the layout is cleared: the ancestor test needs them alive,
    // and updateToggles would otherwise follow pointers to buttons that are gone.
    std::erase_if(toggles_, [&](PanelRowButton* b) { return block.content->isAncestorOf(b); });
    clearLayout(block.layout);
  };
  const auto note = [](Block& block, const char* key) {
    QLabel* label = makeLabel(block.content, Role::Muted);
    label->setText(text(key));
    block.layout->addWidget(label);
  };

  // Repetitions.
  if (QString shown = shownItems(result->compteurs); shown != repetitions_.shown) {
    repetitions_.shown = shown;
    forget(repetitions_);
    for (const clinical::Counter& counter : result->compteurs) {
      PanelRowButton* button = toggle(repetitions_.content, counter.cle);
      button->setDot(qs(counter.couleur));
      button->setLabel(qs(counter.libelle), false);
      button->setTrailing(QString::number(counter.n), true);
      repetitions_.layout->addWidget(button);
    }
    // An empty list gives an empty string, so kNothingShown has to differ from it; otherwise this
    // note would not be built again after a change of language.
    if (result->compteurs.empty()) note(repetitions_, "analyse.panneau.rien");
  }

  // Inconsistencies and missing fields: the explanation as the title and under the item.
  const auto items = [&](Block& block, const std::vector<clinical::AnalysisItem>& list, const QString& dot) {
    // Set before the comparison below, which may return early. An empty list hides its whole block
    // here, where the repetitions show a note instead.
    block.heading->setVisible(!list.empty());
    block.content->setVisible(!list.empty());
    const QString shown = shownItems(list);
    if (shown == block.shown) return;
    block.shown = shown;
    forget(block);
    for (const clinical::AnalysisItem& item : list) {
      PanelRowButton* button = toggle(block.content, item.cle);
      button->setDot(dot);
      button->setLabel(qs(item.libelle), false);
      button->setTrailing(QString::number(item.n), true);
      button->setToolTip(qs(item.aide));
      block.layout->addWidget(button);
      QLabel* help = makeLabel(block.content, Role::Small);
      help->setText(qs(item.aide));
      help->setContentsMargins(4, 0, 0, 4);
      block.layout->addWidget(help);
    }
  };
  items(incoherences_, result->incoherences, QLatin1String(palette::kDanger));
  items(manques_, result->manques, QLatin1String(kMissingDot));

  // Generation patterns.
  QString shownPatterns;
  // Patterns have no key and no button: they cannot be isolated, and their two texts are all there
  // is to compare.
  for (const clinical::GenerationPattern& pattern : result->schemas)
    shownPatterns += qs(pattern.texte) + QChar('\x1f') + qs(pattern.detail) + QChar('\x1e');
  if (shownPatterns != schemas_.shown) {
    schemas_.shown = shownPatterns;
    forget(schemas_);
    for (const clinical::GenerationPattern& pattern : result->schemas) {
      auto* box = new QFrame(schemas_.content);
      box->setObjectName("patternBox");
      setRole(box, Role::Section);
      auto* lines = new QVBoxLayout(box);
      lines->setContentsMargins(10, 8, 10, 8);
      lines->setSpacing(2);
      QLabel* title = makeLabel(box, Role::Body);
      title->setText(qs(pattern.texte));
      // Starts from the label's own font, so that only the weight changes.
      QFont bold = title->font();
      bold.setBold(true);
      title->setFont(bold);
      lines->addWidget(title);
      QLabel* detail = makeLabel(box, Role::Small);
      detail->setText(qs(pattern.detail));
      lines->addWidget(detail);
      schemas_.layout->addWidget(box);
    }
    if (result->schemas.empty()) note(schemas_, "analyse.panneau.schemasAucun");
  }

  // Notable links: one row each (a large family has hundreds).
  std::vector<TextRows::Entry> links;
  links.reserve(result->liensMarquants.size());
  for (const clinical::NotableLink& link : result->liensMarquants) links.push_back({QString(), qs(link.texte)});
  // Visibility is decided while `links` still holds its rows, because the move below gives them
  // away. The timeline does the same with `entries`.
  liens_.heading->setVisible(!links.empty());
  liens_.content->setVisible(!links.empty());
  links_->setEntries(std::move(links));

  // Family timeline: every entry, drawn by one widget that measures each
  // once (a long family has thousands).
  std::vector<TextRows::Entry> entries;
  entries.reserve(result->chronologie.size());
  for (const clinical::TimelineEntry& entry : result->chronologie) entries.push_back({qs(entry.affiche), qs(entry.texte)});
  // The heading stays in view and the note takes the place of an empty list.
  timelineNone_->setVisible(entries.empty());
  timeline_->setVisible(!entries.empty());
  timeline_->setEntries(std::move(entries));
  // Needed even when no block was rebuilt, since the isolated item can change while the analysis
  // stays the same. Buttons just built start unchecked and get their state here.
  updateToggles();
}

// Needs an editor; refresh has checked for one before it calls this.
void AnalysisPanel::updateToggles() {
  const std::optional<std::string>& isolated = view().editor()->isolatedItem();
  for (PanelRowButton* button : toggles_) {
    const bool on = isolated && qs(*isolated) == button->property("cle").toString();
    // Overrides the state that a checkable button gives itself when clicked, so the editor's
    // answer is what shows. setChecked does not emit clicked, so this does not call
    // toggleIsolation again.
    button->setChecked(on);
    // Counters say what a click does; the other items keep their explanation.
    if (button->parentWidget() == repetitions_.content)
      button->setToolTip(text(on ? "analyse.panneau.montrer" : "analyse.panneau.isoler"));
  }
}

}  // namespace geno::app::panels
