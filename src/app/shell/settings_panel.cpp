/*
 * Lays out a scrolling column of boxes and keeps them in step with the session. The constructor
 * calls one builder per box; a builder makes the widgets, connects their signals and hands a
 * closure to texts_ that fills in the words. What changes later sits in members (backup_, update_,
 * offer_, journalCount_), and an action writes the member first, then has showBackup or showUpdate
 * redraw from it. Backup actions return their new status at once, while update work goes through
 * session_.background() and comes back in a second closure.
 */
#include "app/shell/settings_panel.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include "app/shell/app_root.h"
#include "app/shell/licences.h"
#include "app/shell/vault_settings.h"
#include "core/version.h"
#include "platform/journal/error_journal.h"

namespace geno::app {

// Matches a fragment in either case, so "macOS" and "Mac" both pass and "windows" does not.
bool updatesOffered(const QString& platformName) { return platformName.contains(QStringLiteral("mac"), Qt::CaseInsensitive); }

// The session is kept by reference and used by later clicks, so it must outlive the panel. vault_
// is created here and not replaced, which is why setVault and vaultSettings use it without a null
// check.
SettingsPanel::SettingsPanel(Session& session, QWidget* parent) : QWidget(parent), session_(session) {
  setObjectName("reglages-panneau");
  QVBoxLayout* layout = scrollingColumn(this, 820, {24, 20, 24, 28}, 14);
  // The layout belongs to the inner column, not to the panel. Sections take that column as parent
  // so that they scroll with it.
  QWidget* column = layout->parentWidget();
  auto* title = makeLabel(column, Role::Title);
  layout->addWidget(title);
  layout->addWidget(buildLanguage(column));
  layout->addWidget(buildBackup(column));
  vault_ = new VaultSettings(session_, column);
  layout->addWidget(vault_);
  layout->addWidget(buildUpdates(column));
  layout->addWidget(buildJournal(column));
  layout->addWidget(buildAbout(column));
  // The stretch takes the spare height, so the boxes stay packed at the top of a tall window.
  layout->addStretch();
  // Signal to signal: the panel passes the vault section's news on unchanged, so its owner need
  // not know about VaultSettings.
  connect(vault_, &VaultSettings::vaultChanged, this, &SettingsPanel::recoveryCodeChanged);
  connect(vault_, &VaultSettings::autoLockDelayChosen, this, &SettingsPanel::autoLockDelayChosen);
  texts_.bind([title] { title->setText(text("accueil.reglages")); });
}

void SettingsPanel::setVault(bool configured, bool hasCode) { vault_->setVault(configured, hasCode); }

// Makes an empty framed box whose layout is a QVBoxLayout. The backup, updates and journal
// builders cast box->layout() to that type to add their button rows, so another layout type here
// would make those casts invalid.
QWidget* SettingsPanel::section(const char* name, QWidget* parent) {
  auto* box = new QFrame(parent);
  box->setObjectName(name);
  setRole(box, Role::Section);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(20, 16, 20, 18);
  layout->setSpacing(8);
  return box;
}

QWidget* SettingsPanel::buildLanguage(QWidget* parent) {
  QWidget* box = section("reglages-langue", parent);
  auto* title = makeLabel(box, Role::Heading);
  auto* help = makeLabel(box, Role::Muted);
  auto* choice = new QComboBox(box);
  choice->setObjectName("langue");
  // The key travels as item data beside the displayed name, so a choice is read back by key and
  // the order of the list is free to change.
  for (const i18n::LanguageChoice& language : i18n::languageList()) {
    choice->addItem(QString::fromStdString(language.nom), QString::fromStdString(language.cle));
  }
  box->layout()->addWidget(title);
  box->layout()->addWidget(help);
  box->layout()->addWidget(choice);
  // Without the alignment the combo box would stretch across the whole section.
  box->layout()->setAlignment(choice, Qt::AlignLeft);
  // activated comes from a user's choice and not from setCurrentIndex, so the bound closure below
  // can reselect the current language without calling setLanguage again.
  connect(choice, &QComboBox::activated, this,
          [choice](int index) { i18n::setLanguage(choice->itemData(index).toString().toStdString()); });
  texts_.bind([=] {
    title->setText(text("reglages.langue.titre"));
    help->setText(text("reglages.langue.aide"));
    choice->setAccessibleName(text("reglages.langue.choixAria"));
    // findData gives -1 for a language that is not in the list; max turns that into 0, so the
    // first entry is selected rather than a blank.
    choice->setCurrentIndex(std::max(0, choice->findData(QString::fromStdString(i18n::currentLanguage()))));
  });
  return box;
}

QWidget* SettingsPanel::buildBackup(QWidget* parent) {
  QWidget* box = section("reglages-sauvegarde", parent);
  auto* title = makeLabel(box, Role::Heading);
  backupText_ = makeLabel(box, Role::Muted);
  backupText_->setObjectName("sauvegarde-etat");
  auto* buttons = new QHBoxLayout;
  backupChoose_ = new QPushButton(box);
  backupChoose_->setObjectName("sauvegarde-choisir");
  backupReactivate_ = new QPushButton(box);
  backupOff_ = new QPushButton(box);
  backupOff_->setObjectName("sauvegarde-desactiver");
  setRole(backupOff_, Role::DangerButton);
  buttons->addWidget(backupChoose_);
  buttons->addWidget(backupReactivate_);
  buttons->addWidget(backupOff_);
  buttons->addStretch();
  box->layout()->addWidget(title);
  box->layout()->addWidget(backupText_);
  // QLayout itself has no addLayout, hence the cast to the type that section() creates.
  static_cast<QVBoxLayout*>(box->layout())->addLayout(buttons);
  connect(backupChoose_, &QPushButton::clicked, this, [this] {
    backup_ = session_.backup().choose(this);
    showBackup();
  });
  // The button pressed may disappear with the new state: the focus stays in
  // the section, on the button that chooses the folder.
  const auto keepFocusInSection = [this](QPushButton* pressed) {
    // Must run after showBackup, which decides what is visible. Turning off from "ready" hides the
    // pressed button and leaves the folder button, which takes the focus; if reauthorising leaves
    // the state at "needs-permission", the pressed button is still there and keeps it.
    if (!pressed->isVisible() && backupChoose_->isVisible()) backupChoose_->setFocus(Qt::OtherFocusReason);
  };
  connect(backupReactivate_, &QPushButton::clicked, this, [this, keepFocusInSection] {
    backup_ = session_.backup().reauthorise();
    showBackup();
    keepFocusInSection(backupReactivate_);
  });
  connect(backupOff_, &QPushButton::clicked, this, [this, keepFocusInSection] {
    backup_ = session_.backup().turnOff();
    showBackup();
    keepFocusInSection(backupOff_);
  });
  // Read before the closure is bound, because showBackup draws from backup_ and has no text for an
  // empty state.
  backup_ = session_.backup().status();
  texts_.bind([this, title] {
    title->setText(text("reglages.sauvegarde.titre"));
    showBackup();
  });
  return box;
}

// Redraws the section from backup_ alone, so it can be called after an action or for new texts. A
// state outside the four named here would keep the previous text and hide all three buttons.
void SettingsPanel::showBackup() {
  const std::string& state = backup_.state;
  const i18n::Params folder{{"dossier", backup_.folderName}};
  if (state == "unsupported") backupText_->setText(text("reglages.sauvegarde.indisponible"));
  if (state == "off") backupText_->setText(text("reglages.sauvegarde.explication"));
  if (state == "ready") backupText_->setText(text("reglages.sauvegarde.active", folder));
  if (state == "needs-permission") backupText_->setText(text("reglages.sauvegarde.enPause", folder));
  setRole(backupText_, state == "ready" ? Role::Success : Role::Muted);
  // Buttons by state: "off" shows choose; "ready" shows choose and turn off; "needs-permission"
  // shows reactivate and turn off; "unsupported" shows none.
  backupChoose_->setVisible(state == "off" || state == "ready");
  backupChoose_->setText(text(state == "ready" ? "reglages.sauvegarde.changer" : "reglages.sauvegarde.choisir"));
  backupReactivate_->setVisible(state == "needs-permission");
  backupReactivate_->setText(text("reglages.sauvegarde.reactiver"));
  backupOff_->setVisible(state == "ready" || state == "needs-permission");
  backupOff_->setText(text("reglages.sauvegarde.desactiver"));
}

// Builds the same widgets on all platforms and hides those that do not apply, so the pointers used
// by showUpdate are set even where updates are not offered.
QWidget* SettingsPanel::buildUpdates(QWidget* parent) {
  QWidget* box = section("reglages-maj", parent);
  auto* title = makeLabel(box, Role::Heading);
  auto* body = makeLabel(box, Role::Muted);
  box->layout()->addWidget(title);
  box->layout()->addWidget(body);
  const bool offered = updatesOffered(session_.platformName());
  auto* byMail = makeLabel(box, Role::Muted);
  byMail->setObjectName("maj-courriel");
  byMail->setVisible(!offered);
  box->layout()->addWidget(byMail);
  updateStatus_ = makeLabel(box);
  updateStatus_->setObjectName("maj-etat");
  updateCheck_ = new QPushButton(box);
  updateCheck_->setObjectName("maj-verifier");
  updateInstall_ = new QPushButton(box);
  updateInstall_->setObjectName("maj-installer");
  setRole(updateInstall_, Role::Primary);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(updateCheck_);
  buttons->addWidget(updateInstall_);
  buttons->addStretch();
  box->layout()->addWidget(updateStatus_);
  static_cast<QVBoxLayout*>(box->layout())->addLayout(buttons);
  if (!offered) {
    // The list type is spelled out because a label and buttons have different pointer types, from
    // which a bare braced list could not deduce one.
    for (QWidget* widget : std::initializer_list<QWidget*>{updateStatus_, updateCheck_, updateInstall_}) widget->hide();
  }
  connect(updateCheck_, &QPushButton::clicked, this, &SettingsPanel::checkForUpdate);
  connect(updateInstall_, &QPushButton::clicked, this, &SettingsPanel::installUpdate);
  texts_.bind([=, this] {
    title->setText(text("reglages.maj.titre"));
    body->setText(text("reglages.maj.corps", {{"version", kAppVersion}}));
    byMail->setText(text("reglages.maj.parCourriel"));
    updateCheck_->setText(text("reglages.maj.verifier"));
    updateInstall_->setText(text("reglages.maj.installer"));
    // showUpdate changes visibility, so it is skipped where the update widgets were hidden above.
    if (offered) showUpdate();
  });
  return box;
}

// Turns the step in update_ into text, colour and button states.
void SettingsPanel::showUpdate() {
  const std::string& etape = update_.etape;
  updateStatus_->setVisible(!etape.empty());
  // The step name is part of the translation key: "disponible" reads "maj.disponible", with the
  // version as its detail. A new step therefore needs a matching text.
  if (!etape.empty()) updateStatus_->setText(text("maj." + etape, {{"detail", update_.detail}}));
  setRole(updateStatus_, etape == "installee" ? Role::Success : (etape == "erreur" ? Role::Error : Role::Muted));
  // Disabled during a check or a download, so the button cannot start a second job over a running
  // one.
  updateCheck_->setEnabled(etape != "verification" && etape != "telechargement");
  updateInstall_->setVisible(etape == "disponible");
}

void SettingsPanel::checkForUpdate() {
  // The button is disabled while the check runs; it takes the focus back.
  const bool fromButton = updateCheck_->hasFocus();
  update_ = {"verification", ""};
  // The previous offer is dropped before the check starts, so installUpdate does nothing until a
  // new version has been found.
  offer_.reset();
  showUpdate();
  // The first closure holds just the updater and touches no widget; the panel's state is written
  // in the second, once the outcome is known.
  session_.background().run(
      this, [&updater = session_.updater()] { return updater.check(); },
      [this, fromButton](Outcome<std::optional<std::string>> outcome) {
        // There are three endings: a failure is journalled and shown with the same message, a
        // version becomes the offer, and an empty inner optional means nothing new. With "2.1.0"
        // found, offer_ holds "2.1.0" and the install button appears.
        if (outcome.failed()) {
          platform::journalAppend({std::string(platform::kJournalUpdate), outcome.error, std::nullopt, std::nullopt});
          update_ = {"erreur", outcome.error};
        } else if (*outcome.value) {
          offer_ = **outcome.value;
          update_ = {"disponible", *offer_};
        } else {
          update_ = {"aucune", ""};
        }
        showUpdate();
        if (fromButton) updateCheck_->setFocus(Qt::OtherFocusReason);
      });
}

// Installs the version the last check found, and returns at once if there is none. After a failure
// offer_ is kept, but the "erreur" step hides the install button, so the user goes through a new
// check.
void SettingsPanel::installUpdate() {
  if (!offer_) return;
  // A copy, because both closures need the version after this method has returned and offer_ may
  // have been reset by then.
  const std::string version = *offer_;
  update_ = {"telechargement", version};
  showUpdate();
  session_.background().run(
      this,
      [&updater = session_.updater(), version] {
        updater.install(version);
        // install gives nothing back that is used here; the true merely gives the job a result
        // type. Success is judged by outcome.failed().
        return true;
      },
      [this, version](Outcome<bool> outcome) {
        if (outcome.failed()) {
          platform::journalAppend({std::string(platform::kJournalUpdate), outcome.error, std::nullopt, std::nullopt});
          update_ = {"erreur", outcome.error};
        } else {
          update_ = {"installee", version};
          offer_.reset();
        }
        // Redrawn before the focus moves: showUpdate hides the install button in both endings and
        // enables the check button, which could not take the focus while disabled.
        showUpdate();
        updateCheck_->setFocus(Qt::OtherFocusReason);
      });
}

QWidget* SettingsPanel::buildJournal(QWidget* parent) {
  journal_ = section("reglages-journal", parent);
  auto* title = makeLabel(journal_, Role::Heading);
  journalText_ = makeLabel(journal_, Role::Muted);
  auto* download = new QPushButton(journal_);
  download->setObjectName("journal-telecharger");
  auto* clear = new QPushButton(journal_);
  clear->setObjectName("journal-effacer");
  setRole(clear, Role::DangerButton);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(download);
  buttons->addWidget(clear);
  buttons->addStretch();
  journal_->layout()->addWidget(title);
  journal_->layout()->addWidget(journalText_);
  static_cast<QVBoxLayout*>(journal_->layout())->addLayout(buttons);
  // Counted once: errors recorded while the panel is open show next time.
  journalCount_ = platform::journalCount(platform::journalRead());
  // With no recorded error the whole box is hidden. The count is taken before the closure below is
  // bound, since that closure prints it.
  journal_->setVisible(journalCount_ > 0);
  connect(download, &QPushButton::clicked, this, [this] { downloadJournal(this); });
  connect(clear, &QPushButton::clicked, this, &SettingsPanel::clearJournal);
  texts_.bind([=, this] {
    title->setText(text("reglages.journal.titre"));
    journalText_->setText(text("reglages.journal.corps", {{"n", journalCount_}}));
    download->setText(text("reglages.journal.telecharger"));
    clear->setText(text("reglages.journal.effacer"));
  });
  return journal_;
}

// Empties the stored journal without asking, then hides the box, so its old count is no longer on
// screen.
void SettingsPanel::clearJournal() {
  platform::journalClear();
  journalCount_ = 0;
  journal_->hide();
}

// Uses a bare widget with a rule on top instead of section(), so this part has no frame and sets
// its own margins.
QWidget* SettingsPanel::buildAbout(QWidget* parent) {
  auto* box = new QWidget(parent);
  box->setObjectName("apropos");
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 8, 0, 0);
  layout->setSpacing(6);
  auto* rule = new QFrame(box);
  rule->setFrameShape(QFrame::HLine);
  rule->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(palette::kBorder)));
  auto* title = makeLabel(box, Role::Heading);
  auto* intro = makeLabel(box, Role::Small);
  auto* network = makeLabel(box, Role::Small);
  auto* list = makeLabel(box, Role::Small);
  list->setObjectName("mentions");
  auto* versionRow = new QHBoxLayout;
  versionRow->setSpacing(4);
  auto* licences = new QPushButton(box);
  licences->setObjectName("licences");
  setRole(licences, Role::Link);
  auto* version = makeLabel(box, Role::Small);
  // Kept on one line, since a wrapping label could be squeezed narrow beside the link in this row.
  version->setWordWrap(false);
  versionRow->addWidget(licences);
  versionRow->addWidget(version);
  versionRow->addStretch();
  auto* brand = makeLabel(box, Role::Small);
  brand->setTextFormat(Qt::RichText);
  // Qt opens the site and mail links itself, so no linkActivated handler is needed.
  brand->setOpenExternalLinks(true);
  for (QWidget* widget : std::initializer_list<QWidget*>{rule, title, intro, network, list}) layout->addWidget(widget);
  layout->addLayout(versionRow);
  layout->addWidget(brand);
  connect(licences, &QPushButton::clicked, this, [this] { showLicences(this); });
  texts_.bind([=] {
    title->setText(text("apropos.titre"));
    intro->setText(text("apropos.intro", {{"n", noticeCount()}}));
    network->setText(text("apropos.reseau"));
    list->setText(noticesLine());
    licences->setText(text("apropos.voirTextes"));
    version->setText(QStringLiteral("— ") + text("apropos.version", {{"version", kAppVersion}}));
    // The label reads HTML, so the values are escaped first. Passing all five to a single arg call
    // replaces the markers in one pass; chained calls could take a "%1" inside a value for a
    // marker. The contact fills both places of %5.
    brand->setText(QStringLiteral("%1 — <a href='%2'>%3</a><br>%4 <a href='mailto:%5'>%5</a>")
                       .arg(text("marque.nom").toHtmlEscaped(), text("marque.siteUrl").toHtmlEscaped(),
                            text("marque.site").toHtmlEscaped(), text("marque.aide").toHtmlEscaped(),
                            text("marque.contact").toHtmlEscaped()));
  });
  return box;
}

}  // namespace geno::app
