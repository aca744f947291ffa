/*
 * Shows the terms on a card and emits accepted once the box is ticked and the button pressed. Both
 * pages, summary and articles, are built up front inside one scroll area, and showFullText swaps
 * them by visibility. The tick drives the button's enabled state directly. Texts are set by
 * closures bound to texts_, which hold their widgets and keys by value because the builders' local
 * variables are gone when they run later.
 */
#include "app/shell/terms_screen.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrl>
#include <QVBoxLayout>

#include <array>

namespace geno::app {
namespace {

// The order here gives the articles their printed numbers, and each name is the middle of two
// translation keys. A new article needs its ".titre" and ".texte" texts as well as a larger array
// size.
constexpr std::array<const char*, 10> kArticles = {"objet",          "pratique",  "medical",    "donnees",   "coffre",
                                                   "responsabilite", "propriete", "assistance", "evolution", "droit"};

}  // namespace

TermsScreen::TermsScreen(QWidget* parent) : QWidget(parent) {
  setObjectName("cgv");
  // A plain QWidget subclass does not paint a style sheet background without this attribute. The
  // selector below names this widget, so the dark colour does not spread to its children.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("QWidget#cgv { background: #1e293b; }"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(24, 24, 24, 24);

  auto* card = new QFrame(this);
  setRole(card, Role::Card);
  card->setMaximumWidth(660);
  // The card takes the spare height but not the width: it is centred and stays between 560 and 660
  // px wide.
  outer->addWidget(card, 1, Qt::AlignHCenter);
  card->setMinimumWidth(560);

  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(32, 26, 32, 22);
  layout->setSpacing(6);

  auto* brand = makeLabel(card, Role::Brand);
  auto* title = makeLabel(card, Role::Title);
  title->setObjectName("cgv-titre");
  auto* subtitle = makeLabel(card, Role::Muted);
  layout->addWidget(brand);
  layout->addWidget(title);
  layout->addWidget(subtitle);
  layout->addSpacing(10);

  // Created without a parent: setWidget below hands it to the scroll area, and the two pages
  // become its children when they are added to its layout.
  auto* body = new QWidget;
  auto* bodyLayout = new QVBoxLayout(body);
  bodyLayout->setContentsMargins(0, 0, 0, 0);
  summary_ = buildSummary();
  fullText_ = buildFullText();
  bodyLayout->addWidget(summary_);
  bodyLayout->addWidget(fullText_);
  // A hidden page takes no room in the layout, so the scroll range fits the page on show.
  fullText_->hide();
  scroll_ = new QScrollArea(card);
  scroll_->setObjectName("cgv-corps");
  scroll_->setWidgetResizable(true);
  scroll_->setWidget(body);
  scroll_->setFrameShape(QFrame::NoFrame);
  // The keyboard scrolls the articles once they are shown.
  scroll_->setFocusPolicy(Qt::StrongFocus);
  layout->addWidget(scroll_, 1);

  auto* rule = new QFrame(card);
  rule->setFrameShape(QFrame::HLine);
  rule->setStyleSheet(QStringLiteral("color: #e2e8f0;"));
  layout->addSpacing(6);
  layout->addWidget(rule);
  layout->addSpacing(6);

  box_ = new QCheckBox(card);
  box_->setObjectName("cgv-case");
  accept_ = new QPushButton(card);
  accept_->setObjectName("cgv-bouton");
  setRole(accept_, Role::Primary);
  // Matches the unticked box at the start; toggled reports changes only and would not set this
  // first state.
  accept_->setEnabled(false);
  accept_->setMinimumHeight(40);
  auto* refusal = makeLabel(card, Role::Small);
  layout->addWidget(box_);
  layout->addSpacing(6);
  layout->addWidget(accept_);
  layout->addSpacing(4);
  layout->addWidget(refusal);

  connect(box_, &QCheckBox::toggled, accept_, &QPushButton::setEnabled);
  connect(accept_, &QPushButton::clicked, this, [this] {
    // The tick is checked again here, so acceptance does not rest on the button's enabled state
    // alone.
    if (box_->isChecked()) Q_EMIT accepted();
  });

  texts_.bind([=, this] {
    brand->setText(text("marque.nom").toUpper());
    card->setAccessibleName(text("cgv.titre"));
    title->setText(text("cgv.titre"));
    subtitle->setText(text("cgv.sousTitre", {{"date", i18n::translate("cgv.date")}}));
    box_->setText(text("cgv.case"));
    accept_->setText(text("cgv.bouton"));
    refusal->setText(text("cgv.refus"));
  });
}

// isVisibleTo ignores whether the screen itself is on display; isVisible would answer false until
// the window is shown.
bool TermsScreen::showsFullText() const { return fullText_->isVisibleTo(this); }

void TermsScreen::showFullText(bool full) {
  summary_->setVisible(!full);
  fullText_->setVisible(full);
  // Both pages share one scroll bar, so without this the new page would open at the old page's
  // position.
  scroll_->verticalScrollBar()->setValue(0);
  // Reading goes on in the articles; coming back, the focus is where the
  // reading started.
  if (full) {
    scroll_->setFocus(Qt::OtherFocusReason);
  } else {
    read_->setFocus(Qt::OtherFocusReason);
  }
}

QWidget* TermsScreen::buildSummary() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 8, 0);
  layout->setSpacing(12);
  auto* intro = makeLabel(page);
  layout->addWidget(intro);
  std::vector<QLabel*> points;
  for (const char* point : {"pratique", "medical", "donnees"}) {
    auto* label = makeLabel(page);
    label->setStyleSheet(QStringLiteral("border-left: 3px solid %1; padding: 2px 0 2px 12px;")
                             .arg(QLatin1String(palette::kAccent)));
    layout->addWidget(label);
    points.push_back(label);
    // Each point binds its own closure with a copy of the key, such as "cgv.point.medical".
    texts_.bind([label, key = std::string("cgv.point.") + point] { label->setText(text(key)); });
  }
  auto* read = new QPushButton(page);
  read_ = read;
  read->setObjectName("cgv-lire");
  setRole(read, Role::Link);
  auto* online = new QPushButton(page);
  online->setObjectName("cgv-en-ligne");
  setRole(online, Role::Link);
  layout->addWidget(read, 0, Qt::AlignLeft);
  layout->addWidget(online, 0, Qt::AlignLeft);
  layout->addStretch();
  connect(read, &QPushButton::clicked, this, [this] { showFullText(true); });
  // The address is looked up at the click, so it follows the language in use at that moment.
  connect(online, &QPushButton::clicked, this,
          [] { QDesktopServices::openUrl(QUrl(QString::fromStdString(i18n::translate("marque.cgu")))); });
  texts_.bind([=] {
    intro->setText(text("cgv.intro"));
    read->setText(text("cgv.lire"));
    online->setText(text("cgv.enLigne") + QStringLiteral(" ↗"));
  });
  return page;
}

QWidget* TermsScreen::buildFullText() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 8, 0);
  layout->setSpacing(4);
  int number = 1;
  for (const char* article : kArticles) {
    auto* heading = makeLabel(page, Role::Heading);
    auto* body = makeLabel(page);
    layout->addWidget(heading);
    layout->addWidget(body);
    layout->addSpacing(10);
    const std::string key = std::string("cgv.art.") + article;
    // The closure copies the number as it is now, so the increment below does not change it.
    // "medical", third in the list, reads "cgv.art.medical.titre" and is headed "3.".
    texts_.bind([=] {
      heading->setText(QStringLiteral("%1. %2").arg(number).arg(text(key + ".titre")));
      body->setText(text(key + ".texte"));
    });
    ++number;
  }
  auto* back = new QPushButton(page);
  back->setObjectName("cgv-retour");
  setRole(back, Role::Link);
  layout->addWidget(back, 0, Qt::AlignLeft);
  layout->addStretch();
  connect(back, &QPushButton::clicked, this, [this] { showFullText(false); });
  texts_.bind([back] { back->setText(QStringLiteral("← ") + text("cgv.retour")); });
  return page;
}

}  // namespace geno::app
