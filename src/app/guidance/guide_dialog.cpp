/*
 * Builds the guide dialog: a contents column beside a stack of two pages, with navigation buttons
 * below. A single integer, current_, drives the display: -1 stands for the start page, other
 * values index guideSections(). Contents entries, chapter cards and the previous and next buttons
 * change it through showSection or showStart, which both end in refresh; refresh then sets the
 * page, the checked entry, the visible buttons and the section's texts. Fixed texts are set by
 * bindings registered while the widgets are built.
 */
#include "app/guidance/guide_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/guidance/guide_content.h"
#include "app/guidance/guidance_parts.h"
#include "app/kit/side_panel.h"
#include "app/kit/theme.h"

namespace geno::app {

namespace {

// Builds the text key from the section's key: for "base.dossier" and the part "titre" it is
// "guide.base.dossier.titre".
QString sectionText(const GuideSection& section, const char* part) {
  return text("guide." + section.key() + "." + part);
}

}  // namespace

GuideDialog::GuideDialog(GuideActions actions, QWidget* parent) : ModalDialog(parent), actions_(std::move(actions)) {
  const guidance::DialogFrame frame = guidance::frameDialog(this, "guide", {760, 620}, {24, 18, 16, 12});
  QVBoxLayout* layout = frame.layout;
  QLabel* heading = frame.title;
  auto* close = guidance::namedButton(this, Role::Quiet, "guide-fermer");
  close->setText(QStringLiteral("×"));
  frame.header->addWidget(close, 0, Qt::AlignTop);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);

  auto* middle = new QHBoxLayout;
  middle->setContentsMargins(24, 0, 24, 0);
  middle->setSpacing(20);
  middle->addWidget(buildContents());
  pages_ = new QStackedWidget(this);
  // The order of these two calls matters: refresh selects the start page as index 0 and the
  // reading page as index 1.
  pages_->addWidget(buildStart());
  pages_->addWidget(buildReading());
  middle->addWidget(pages_, 1);
  layout->addLayout(middle, 1);

  auto* footer = new QHBoxLayout;
  footer->setContentsMargins(24, 12, 24, 18);
  footer->setSpacing(10);
  previous_ = guidance::namedButton(this, Role::Secondary, "guide-precedent");
  next_ = guidance::namedButton(this, Role::Primary, "guide-suivant");
  start_ = guidance::namedButton(this, Role::Primary, "guide-commencer");
  footer->addWidget(previous_);
  footer->addStretch(1);
  // Without this callback the button is never made and example_ stays null, which is why the text
  // binding below tests it.
  if (actions_.seeExample) {
    example_ = guidance::namedButton(this, Role::Secondary, "guide-exemple");
    footer->addWidget(example_);
    connect(example_, &QPushButton::clicked, this, [this] { actions_.seeExample(); });
  }
  footer->addWidget(next_);
  footer->addWidget(start_);
  layout->addLayout(footer);

  // From the first section (index 0) this goes back to the start page; from index 3 it goes to
  // index 2.
  connect(previous_, &QPushButton::clicked, this, [this] {
    if (current_ <= 0) {
      showStart();
    } else {
      showSection(current_ - 1);
    }
  });
  connect(next_, &QPushButton::clicked, this, [this] { showSection(current_ + 1); });
  connect(start_, &QPushButton::clicked, this, &QDialog::accept);

  // Registered after the pages and the footer are built, because refresh uses the section buttons,
  // the page stack and the footer buttons without testing them for null. Calling refresh here also
  // renews the open section's title, text and tip, which have no binding of their own.
  texts_.bind([=, this] {
    setWindowTitle(text("guide.titre"));
    heading->setText(text("guide.titre"));
    close->setAccessibleName(text("guide.fermer"));
    close->setToolTip(text("guide.fermer"));
    previous_->setText(text("guide.precedent"));
    next_->setText(text("guide.suivant"));
    start_->setText(text("guide.commencer"));
    if (example_) example_->setText(text("guide.voirExemple"));
    refresh();
  });
}

QWidget* GuideDialog::buildContents() {
  // The contents scroll when the window is too low to show them whole.
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName("guide-sommaire-defilement");
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setFixedWidth(236);
  auto* column = new QWidget(scroll);
  column->setObjectName("guide-sommaire");
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 12, 0);
  layout->setSpacing(2);
  auto* caption = makeLabel(column, Role::FieldLabel);
  layout->addWidget(caption);
  texts_.bind([=] {
    caption->setText(text("guide.sommaire"));
    column->setAccessibleName(text("guide.sommaire"));
  });

  // Counts on across chapters, in the same order as guideSections(): with six sections in each,
  // the first chapter takes 0 to 5 and the second 6 to 11. Hence sectionButtons_[i] belongs to
  // section i, which refresh relies on.
  int index = 0;
  for (const GuideChapter& chapter : guideChapters()) {
    auto* fold = new CollapsibleSection(QString(), true, column);
    fold->setObjectName(QString::fromStdString("chapitre-" + chapter.key));
    fold->content()->setContentsMargins(14, 0, 0, 2);
    fold->content()->setSpacing(1);
    for (const GuideSection& section : chapter.sections) {
      auto* button = new QPushButton(fold);
      button->setObjectName(QString::fromStdString("section-" + section.key()));
      // A checkable button flips its own state when clicked, so clicking the entry already open
      // would uncheck it; the refresh at the end of showSection checks it again.
      button->setCheckable(true);
      setRole(button, Role::Quiet);
      button->setProperty("contentsEntry", true);
      button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
      fold->content()->addWidget(button);
      sectionButtons_.push_back(button);
      // A copy for the click handler to capture, since index keeps moving on after this entry.
      const int at = index++;
      connect(button, &QPushButton::clicked, this, [this, at] { showSection(at); });
      // Capturing by reference outlives the loop because section refers to an element of the
      // static table, not to a copy.
      texts_.bind([button, &section] { button->setText(sectionText(section, "titre")); });
    }
    layout->addWidget(fold);
    // Kept in the order of guideChapters(), so that showSection can use one index for both.
    chapters_.push_back(fold);
    texts_.bind([fold, key = chapter.key] { fold->setTitle(text("guide." + key + ".titre")); });
  }
  layout->addStretch(1);
  scroll->setWidget(column);
  return scroll;
}

QWidget* GuideDialog::buildStart() {
  auto* page = new QWidget(this);
  page->setObjectName("guide-accueil");
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  auto* intro = makeLabel(page, Role::Body);
  auto* choose = makeLabel(page, Role::Muted);
  layout->addWidget(intro);
  layout->addWidget(choose);
  texts_.bind([=] {
    intro->setText(text("guide.intro"));
    choose->setText(text("guide.choisir"));
  });
  // The index of each chapter's first section, found by adding up the sizes of the chapters before
  // it: the first card opens section 0, the second section 6.
  int first = 0;
  for (const GuideChapter& chapter : guideChapters()) {
    auto* card = new QPushButton(page);
    card->setObjectName(QString::fromStdString("carte-" + chapter.key));
    setRole(card, Role::Card);
    card->setCursor(Qt::PointingHandCursor);
    card->setMinimumHeight(84);
    auto* inside = new QVBoxLayout(card);
    inside->setContentsMargins(16, 12, 16, 12);
    auto* title = makeLabel(card, Role::Heading);
    auto* description = makeLabel(card, Role::Muted);
    for (QLabel* label : {title, description}) {
      // The labels lie on top of the card; letting the mouse through makes a press on the text
      // reach the button beneath.
      label->setAttribute(Qt::WA_TransparentForMouseEvents);
      inside->addWidget(label);
    }
    layout->addWidget(card);
    const int at = first;
    first += static_cast<int>(chapter.sections.size());
    connect(card, &QPushButton::clicked, this, [this, at] { showSection(at); });
    texts_.bind([=, key = chapter.key] {
      title->setText(text("guide." + key + ".titre"));
      description->setText(text("guide." + key + ".description"));
      // The card button has no text of its own, so assistive technologies get the labels' texts.
      // They are read back from the labels, so this must follow the two setText calls.
      card->setAccessibleName(title->text());
      card->setAccessibleDescription(description->text());
    });
  }
  layout->addStretch(1);
  return page;
}

// Creates the reading page with empty section labels; refresh fills them for the current section.
// The tip's heading and the tour button do not depend on the section and are bound here.
QWidget* GuideDialog::buildReading() {
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName("guide-lecture");
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* page = new QWidget(scroll);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 8, 0);
  layout->setSpacing(10);
  position_ = guidance::namedLabel(page, Role::Small, "guide-position");
  title_ = guidance::namedLabel(page, Role::Title, "guide-section-titre");
  body_ = guidance::namedLabel(page, Role::Body, "guide-texte");
  auto* tipBox = new QFrame(page);
  tipBox->setObjectName("guide-astuce");
  setRole(tipBox, Role::Section);
  auto* tipLayout = new QVBoxLayout(tipBox);
  tipLayout->setContentsMargins(14, 10, 14, 12);
  auto* tipHeading = makeLabel(tipBox, Role::FieldLabel);
  tip_ = makeLabel(tipBox, Role::Body);
  tipLayout->addWidget(tipHeading);
  tipLayout->addWidget(tip_);
  layout->addWidget(position_);
  layout->addWidget(title_);
  layout->addWidget(body_);
  layout->addWidget(tipBox);
  if (actions_.startTour) {
    tour_ = guidance::namedButton(page, Role::Secondary, "guide-visite");
    layout->addWidget(tour_, 0, Qt::AlignLeft);
    connect(tour_, &QPushButton::clicked, this, [this] {
      // The section is looked up at the time of the click, so one button serves them all; the test
      // keeps -1 from being used as an index.
      if (current_ >= 0) actions_.startTour(guideSections()[current_]->key());
    });
  }
  layout->addStretch(1);
  scroll->setWidget(page);
  texts_.bind([=, this] {
    tipHeading->setText(text("guide.astuce"));
    if (tour_) {
      tour_->setText(QStringLiteral("▶  ") + text("visite.bouton"));
      tour_->setToolTip(text("visite.bouton.aide"));
      tour_->setAccessibleName(text("visite.bouton"));
    }
  });
  return scroll;
}

// Leaves the chapters in the contents folded or open as they were.
void GuideDialog::showStart() {
  current_ = -1;
  refresh();
}

void GuideDialog::showSection(int index) {
  const auto& sections = guideSections();
  // An index out of range changes nothing, so the next button's handler can ask for current_ + 1
  // without checking for the end.
  if (index < 0 || index >= static_cast<int>(sections.size())) return;
  current_ = index;
  // The chosen section's chapter opens in the contents.
  for (std::size_t c = 0; c < guideChapters().size(); ++c) {
    // Only opens: a chapter the reader has unfolded earlier stays open.
    if (guideChapters()[c].key == sections[index]->chapter) chapters_[c]->setOpen(true);
  }
  refresh();
}

// Brings the widgets into line with current_. It changes no state of its own, so it can be called
// again at any time after construction, for instance when the texts are renewed.
void GuideDialog::refresh() {
  const auto& sections = guideSections();
  const int total = static_cast<int>(sections.size());
  for (int i = 0; i < total; ++i) {
    sectionButtons_[i]->setChecked(i == current_);
    // Only the open section's entry is described by its position, counted from 1: index 2 of
    // twelve gives n = 3 and total = 12. The others have their description cleared, or an entry
    // left earlier would still announce itself.
    sectionButtons_[i]->setAccessibleDescription(i == current_ ? text("guide.position", {{"n", std::to_string(i + 1)}, {"total", std::to_string(total)}}) : QString());
  }
  const bool reading = current_ >= 0;
  pages_->setCurrentIndex(reading ? 1 : 0);
  previous_->setVisible(reading);
  next_->setVisible(reading && current_ < total - 1);
  // This button and the next button are never shown together. The start page shows it without
  // previous or next; index 4 of twelve shows previous and next; index 11, the last, shows
  // previous and this one.
  start_->setVisible(!reading || current_ == total - 1);
  // The start page has no section to index with -1. The reading labels keep their former texts, on
  // the page that is not displayed.
  if (!reading) return;
  const GuideSection& section = *sections[current_];
  position_->setText(text("guide.position", {{"n", std::to_string(current_ + 1)}, {"total", std::to_string(total)}}));
  title_->setText(sectionText(section, "titre"));
  body_->setText(sectionText(section, "texte"));
  tip_->setText(sectionText(section, "astuce"));
}

// Returns at once, as open() does not wait for the dialog to close. The dialog deletes itself on
// closing, so the caller must not use the returned pointer after that.
GuideDialog* openGuide(QWidget* parent, GuideActions actions, std::function<void()> closed) {
  auto* guide = new GuideDialog(std::move(actions), parent);
  guide->setAttribute(Qt::WA_DeleteOnClose);
  // QDialog emits finished for accept and for reject alike, so the start button, the close button
  // and Escape all lead here. An empty callback is not connected.
  if (closed) QObject::connect(guide, &QDialog::finished, guide, [closed = std::move(closed)] { closed(); });
  guide->open();
  return guide;
}

}  // namespace geno::app
