/*
 * Builds the home screen as a header over three stacked pages: a loading notice, the content with
 * form and dossier list, and the settings. Data runs one way: reload reads the summaries from the
 * store, and showList makes a fresh set of cards from them and from the initials and form state.
 * Actions on a card or in the form go to the store and come back through reload, or leave the
 * screen as signals such as openDossier. Texts are set in functions bound to texts_. The guide and
 * the restore flow sit on top and use the same store and signals.
 */
#include "app/shell/home_screen.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/kit/file_dialogs.h"
#include "app/kit/dialogs.h"
#include "app/guidance/example_dossier.h"
#include "app/guidance/guide_content.h"
#include "app/guidance/guide_dialog.h"
#include "app/shell/home_rules.h"
#include "app/kit/icons.h"
#include "app/kit/text_limit.h"
#include "app/shell/recovery_check.h"
#include "app/session/responsive_file_vault.h"
#include "app/shell/settings_panel.h"
#include "core/document/model_json.h"
#include "core/exchange/file_flows.h"
#include "platform/host/host_files.h"
#include "platform/journal/error_journal.h"

namespace geno::app {

// Cards at least 320 px wide, as many per row as fit, filling the row.
class CardGrid : public QWidget {
 public:
  static constexpr int kMinimumCardWidth = 320;

  explicit CardGrid(QWidget* parent) : QWidget(parent), layout_(new QGridLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(12);
  }

  void setCards(std::vector<QWidget*> cards) {
    // A card's own button may be what asked for the new list: off the
    // screen at once, deleted once its click is handled.
    for (QWidget* card : cards_) {
      card->hide();
      // Out of the grid's children at once, an old card can no longer be found there while it
      // waits for the event loop to delete it.
      card->setParent(nullptr);
      card->deleteLater();
    }
    cards_ = std::move(cards);
    arrange();
  }
  const std::vector<QWidget*>& cards() const { return cards_; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    // The layout stretches the cards by itself while the number of columns stays the same; a new
    // arrangement is needed when that number changes.
    if (columnsFor(width()) != columns_) arrange();
  }

 private:
  int columnsFor(int width) const {
    // n cards need n widths and n - 1 gaps, so one gap is added to both sides of the division.
    // With 12 px spacing, 652 px gives 664 / 332 = 2 columns and 651 px gives 1. Below one card's
    // width the result is still 1, which also keeps arrange from dividing by 0.
    return std::max(1, (width + layout_->spacing()) / (kMinimumCardWidth + layout_->spacing()));
  }

  // takeAt hands over the layout item alone: deleting it leaves the card itself alive, ready to be
  // added again at its new place.
  void arrange() {
    while (layout_->count() > 0) delete layout_->takeAt(0);
    columns_ = columnsFor(width());
    // Columns beyond the current count get stretch 0, otherwise going from three columns to two
    // would leave an empty third one taking its share. Four are enough: the content is at most
    // 1080 px wide, which gives 1092 / 332 = 3 columns.
    for (int column = 0; column < 4; ++column) layout_->setColumnStretch(column, column < columns_ ? 1 : 0);
    for (std::size_t i = 0; i < cards_.size(); ++i) {
      // Row by row: with 3 columns, card 4 (counted from 0) lands in row 1, column 1.
      layout_->addWidget(cards_[i], static_cast<int>(i) / columns_, static_cast<int>(i) % columns_);
    }
  }

  QGridLayout* layout_;
  std::vector<QWidget*> cards_;
  int columns_ = 0;
};

namespace {

// The restore flow's dialogs on the home screen: questions in the
// confirmation dialog, the password prompt, messages in the restore line.
class HomeFlowDialogs : public exchange::FlowDialogs {
 public:
  // Both pointers are borrowed and must outlive this object, which restoreFrom keeps on its stack
  // for one run.
  HomeFlowDialogs(QWidget* parent, QLabel* line) : parent_(parent), line_(line) {}
  bool confirm(const std::string& question) override {
    return askConfirmation(parent_, QString::fromStdString(question));
  }
  std::optional<std::string> askPassword(const std::string& message) override {
    // The qualified name is needed: inside the class, askPassword means this method, which hides
    // the free function.
    return app::askPassword(parent_, QString::fromStdString(message));
  }
  void showMessage(const std::string& message) override {
    line_->setText(glued(QString::fromStdString(message)));
    line_->show();
  }
  void clearMessage() override {
    line_->clear();
    line_->hide();
  }
  void console(const std::string& line) override { qWarning("%s", line.c_str()); }

 private:
  QWidget* parent_;
  QLabel* line_;
};

// Lets the restore flow work with dossier records while the store takes and gives JSON. The store
// is borrowed.
class StoreSaving : public exchange::DossierSaving {
 public:
  explicit StoreSaving(platform::DossierStore& store) : store_(store) {}
  doc::DossierRecord createDossier(const exchange::ExportIdentity& identity) override {
    const auto created = store_.createDossier({identity.firstName, identity.lastName, identity.birthDate});
    auto record = doc::recordFromJson(created);
    // The caller is promised a record, so JSON that cannot be read back as one is reported by an
    // exception.
    if (!record) throw std::runtime_error("dossier créé illisible");
    return *record;
  }
  void saveDossier(const doc::DossierRecord& record) override { store_.saveDossier(doc::toJson(record)); }

 private:
  platform::DossierStore& store_;
};

void journal(const std::string& message) {
  platform::journalAppend({std::string(platform::kJournalError), message, std::nullopt, std::nullopt});
}

QLabel* badge(QWidget* parent, const QString& letter, bool warning) {
  auto* label = new QLabel(letter, parent);
  // A radius of 20 px on a 40 px square makes the badge a circle; changing one size means changing
  // the other.
  label->setFixedSize(40, 40);
  label->setAlignment(Qt::AlignCenter);
  label->setStyleSheet(QStringLiteral("border-radius: 20px; font-weight: 600; font-size: 16px; background: %1; color: %2;")
                           .arg(QLatin1String(warning ? palette::kWarningSoft : palette::kAccentSoft),
                                QLatin1String(warning ? palette::kWarning : palette::kAccent)));
  return label;
}

}  // namespace

// The header, content and settings must be built before the state is read, because the code that
// applies this state writes straight into their widgets. The first reload comes near the end and
// replaces the loading page.
HomeScreen::HomeScreen(Session& session, QWidget* parent) : QWidget(parent), session_(session) {
  setObjectName("page");
  setAttribute(Qt::WA_StyledBackground);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(buildHeader());
  // The order in which pages are added is a rule: 0 is the loading notice, 1 the content, 2 the
  // settings. setSettingsOpen and reload select pages by these numbers.
  pages_ = new QStackedWidget(this);
  layout->addWidget(pages_, 1);

  auto* loading = makeLabel(pages_, Role::Muted);
  loading->setObjectName("accueil-chargement");
  loading->setAlignment(Qt::AlignCenter);
  texts_.bind([loading] { loading->setText(text("accueil.chargement")); });
  pages_->addWidget(loading);
  pages_->addWidget(buildContent());
  settings_ = new SettingsPanel(session_, pages_);
  connect(settings_, &SettingsPanel::autoLockDelayChosen, this, &HomeScreen::autoLockDelayChosen);
  pages_->addWidget(settings_);
  // The settings can change the recovery code, so the check on the content page is told at once
  // instead of waiting for the next visit.
  connect(settings_, &SettingsPanel::recoveryCodeChanged, this, [this](bool configured, bool hasCode) {
    recoveryCheck_->setVault(configured, hasCode);
  });

  // The state read at mount: the backup folder, the vault, the initials.
  backup_ = session_.backup().status();
  showPausedBackup();
  // A stored value of another type than a boolean is ignored and initials_ keeps its default.
  if (const auto stored = session_.setting("accueil-initiales"); stored && stored->is_boolean()) {
    initials_ = stored->get<bool>();
  }
  // setChecked does not emit clicked, so setInitials does not run here and the value just read is
  // not written back.
  initialsButton_->setChecked(initials_);
  // The vault is asked through the background runner, and the answer fills in the widgets when it
  // arrives. The work holds a reference to the session's vault, which must therefore outlive it.
  // An outcome without a value counts as no vault and no recovery code, so the lock button stays
  // hidden.
  session_.background().run(
      this,
      [&vault = session_.vault()] { return std::pair{vault.isVaultConfigured(), vault.hasRecoveryCode()}; },
      [this](Outcome<std::pair<bool, bool>> outcome) {
        const auto [configured, hasCode] = outcome.value.value_or(std::pair{false, false});
        lockButton_->setVisible(configured);
        recoveryCheck_->setVault(configured, hasCode);
        settings_->setVault(configured, hasCode);
      });
  reload();
  // Anything but a stored "1", a missing value included, opens the guide.
  if (session_.local().get("genogramme-bienvenue-vue") != std::optional<std::string>("1")) openGuide();
}

HomeScreen::~HomeScreen() = default;

QWidget* HomeScreen::buildHeader() {
  auto* header = new QFrame(this);
  header->setObjectName("entete");
  header->setStyleSheet(QStringLiteral("QFrame#entete { background: white; border-bottom: 1px solid %1; }")
                            .arg(QLatin1String(palette::kBorder)));
  auto* layout = new QHBoxLayout(header);
  layout->setContentsMargins(24, 12, 24, 12);
  layout->setSpacing(8);
  auto* names = new QVBoxLayout;
  names->setSpacing(0);
  auto* brand = makeLabel(header, Role::Brand);
  auto* product = makeLabel(header, Role::Heading);
  product->setStyleSheet(QStringLiteral("font-size: 18px;"));
  names->addWidget(brand);
  names->addWidget(product);
  layout->addLayout(names);
  layout->addSpacing(10);
  auto* pill = new QFrame(header);
  pill->setObjectName("pastille-locale");
  pill->setStyleSheet(QStringLiteral("QFrame#pastille-locale { background: %1; border-radius: 13px; }")
                          .arg(QLatin1String(palette::kAccentSoft)));
  auto* pillLayout = new QHBoxLayout(pill);
  pillLayout->setContentsMargins(10, 3, 12, 3);
  pill->setMinimumHeight(26);
  pillLayout->setSpacing(6);
  auto* padlock = new QLabel(pill);
  padlock->setPixmap(pictogram(Pictogram::Lock, 14, QColor(QLatin1String(palette::kAccent))));
  auto* local = new QLabel(pill);
  setRole(local, Role::Pill);
  local->setStyleSheet(QStringLiteral("background: transparent; padding: 0;"));
  // The header and the promise label are kept as members because fitPromise measures one and
  // reshapes the other.
  header_ = header;
  promise_ = local;
  pillLayout->addWidget(padlock);
  pillLayout->addWidget(local, 1);
  layout->addWidget(pill, 0, Qt::AlignVCenter);
  layout->addStretch();

  lockButton_ = new QPushButton(header);
  lockButton_->setObjectName("verrouiller");
  setRole(lockButton_, Role::Quiet);
  lockButton_->setIcon(pictogramIcon(Pictogram::Lock, QColor(QLatin1String(palette::kInk))));
  // Hidden until the constructor's vault query reports a configured vault; without one there is
  // nothing to lock.
  lockButton_->hide();
  auto* discover = new QPushButton(header);
  discover->setObjectName("decouvrir");
  setRole(discover, Role::Quiet);
  settingsButton_ = new QPushButton(header);
  settingsButton_->setObjectName("reglages");
  settingsButton_->setCheckable(true);
  setRole(settingsButton_, Role::Quiet);
  setTourAnchor(settingsButton_, "accueil-reglages");
  auto* create = new QPushButton(header);
  createHeaderButton_ = create;
  create->setObjectName("nouveau-dossier");
  setRole(create, Role::Primary);
  setTourAnchor(create, "accueil-nouveau-dossier");
  for (QPushButton* button : {lockButton_, discover, settingsButton_, create}) layout->addWidget(button);

  connect(lockButton_, &QPushButton::clicked, this, &HomeScreen::lockRequested);
  connect(discover, &QPushButton::clicked, this, &HomeScreen::openGuide);
  // clicked carries the state after the click, so the button's own toggle decides whether the
  // settings open or close.
  connect(settingsButton_, &QPushButton::clicked, this, [this](bool on) { setSettingsOpen(on); });
  // On the content page this button opens and closes the form. From the settings it first returns
  // to the content and then opens the form, even if it was already open, since a toggle there
  // would close a form the user could not see.
  connect(create, &QPushButton::clicked, this, [this] {
    if (settingsOpen()) {
      setSettingsOpen(false);
      setFormOpen(true);
    } else {
      setFormOpen(!formOpen());
    }
  });
  // The local pointers are captured by value because the function outlives buildHeader; the
  // widgets they point to belong to the header.
  texts_.bind([=, this] {
    brand->setText(text("marque.nom").toUpper());
    product->setText(text("marque.produit"));
    local->setText(text("accueil.local"));
    lockButton_->setAccessibleName(text("accueil.verrouiller"));
    lockButton_->setToolTip(text("accueil.verrouiller.aide"));
    discover->setText(text("accueil.decouvrir"));
    discover->setToolTip(text("accueil.decouvrir.aide"));
    settingsButton_->setText(text("accueil.reglages"));
    settingsButton_->setToolTip(text("accueil.reglages.aide"));
    create->setText(text("accueil.nouveauDossier"));
    // Judged once every text of the bar is in the new language.
    fitPromise();
  });
  return header;
}

void HomeScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fitPromise();
}

// Tries the roomiest form of the bar first and goes one step narrower each time it does not fit.
// Each call starts again from the full form, so a window made wider gets its texts back. It
// depends on both the window's width and the language, hence the calls from resizeEvent and from
// the header's text function.
void HomeScreen::fitPromise() {
  if (!promise_ || !lockButton_) return;
  // The minimum width the header's layout asks for is compared with the width of the screen.
  const auto fits = [this] { return header_->layout()->minimumSize().width() <= width(); };
  promise_->setWordWrap(false);
  promise_->setMinimumWidth(0);
  lockButton_->setText(text("accueil.verrouiller"));
  if (fits()) return;
  // Wrapped, it keeps at least half its width: two lines, never three.
  promise_->setWordWrap(true);
  // A text 200 px long gets a minimum of 200 / 2 + 24 = 124 px; the extra leaves room for lines
  // that do not break exactly in the middle.
  promise_->setMinimumWidth(promise_->fontMetrics().horizontalAdvance(promise_->text()) / 2 + 24);
  if (fits()) return;
  // The narrowest windows: the lock button shows its padlock alone (its name
  // and tooltip still say what it does).
  lockButton_->setText(QString());
}

QWidget* HomeScreen::buildContent() {
  auto* scroll = new QScrollArea(pages_);
  scroll->setWidgetResizable(true);
  auto* holder = new QWidget;
  scroll->setWidget(holder);
  auto* centring = new QHBoxLayout(holder);
  centring->setContentsMargins(24, 20, 24, 28);
  content_ = new QWidget(holder);
  // In a wider window the layout centres the content instead of stretching it.
  content_->setMaximumWidth(1080);
  centring->addWidget(content_);
  auto* layout = new QVBoxLayout(content_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(16);

  // Paused backup: unreachable with a folder path, kept for a folder whose
  // permission can be withdrawn.
  pausedRow_ = new QFrame(content_);
  pausedRow_->setObjectName("sauvegarde-en-pause");
  setRole(pausedRow_, Role::Section);
  auto* pausedLayout = new QHBoxLayout(pausedRow_);
  pausedBanner_ = makeLabel(pausedRow_, Role::Warning);
  pausedBanner_->setObjectName("pause-texte");
  pausedReactivate_ = new QPushButton(pausedRow_);
  pausedReactivate_->setObjectName("pause-reactiver");
  pausedLayout->addWidget(pausedBanner_, 1);
  pausedLayout->addWidget(pausedReactivate_);
  pausedRow_->hide();
  connect(pausedReactivate_, &QPushButton::clicked, this, [this] {
    // reauthorise returns the new status; storing it before the redraw makes the row vanish or
    // stay according to the result.
    backup_ = session_.backup().reauthorise();
    showPausedBackup();
  });
  texts_.bind([this] { showPausedBackup(); });
  layout->addWidget(pausedRow_);

  recoveryCheck_ = new RecoveryCheck(session_, content_);
  layout->addWidget(recoveryCheck_);
  layout->addWidget(buildForm());
  layout->addWidget(buildListSection());
  layout->addWidget(buildNotationCard());
  layout->addStretch();
  return scroll;
}

// The row depends on backup_ alone, so whoever changes backup_ has to call this afterwards. The
// texts are set even while the row is hidden, which keeps them ready in the current language.
void HomeScreen::showPausedBackup() {
  pausedRow_->setVisible(backup_.state == "needs-permission");
  pausedBanner_->setText(text("accueil.sauvegardeEnPause", {{"dossier", backup_.folderName}}));
  pausedReactivate_->setText(text("reglages.sauvegarde.reactiver"));
}

QWidget* HomeScreen::buildForm() {
  form_ = new QFrame(content_);
  form_->setObjectName("formulaire");
  setRole(form_, Role::Card);
  setTourAnchor(form_, "accueil-formulaire");
  auto* layout = new QVBoxLayout(form_);
  layout->setContentsMargins(20, 18, 20, 18);
  layout->setSpacing(8);
  auto* names = new QHBoxLayout;
  names->setSpacing(12);
  // Builds one labelled field. The edit and the label come back through the reference parameters
  // and the returned box holds both; the caller must add that box to a layout, which then owns it.
  auto field = [this](QLineEdit*& edit, const char* name, QLabel*& label) {
    auto* box = new QVBoxLayout;
    box->setSpacing(4);
    label = makeLabel(form_, Role::Small);
    edit = new QLineEdit(form_);
    edit->setObjectName(name);
    // As its buddy, the field receives the focus from the label's shortcut, when the text has one.
    label->setBuddy(edit);
    box->addWidget(label);
    box->addWidget(edit);
    return box;
  };
  QLabel* firstLabel = nullptr;
  QLabel* lastLabel = nullptr;
  QLabel* birthLabel = nullptr;
  names->addLayout(field(firstName_, "prenom", firstLabel), 1);
  names->addLayout(field(lastName_, "nom", lastLabel), 1);
  layout->addLayout(names);
  layout->addLayout(field(birthDate_, "naissance", birthLabel));
  // The new dossier's patient is held to the limits of the genogram file.
  limitLength(firstName_, exchange::limits::kIdentityField);
  limitLength(lastName_, exchange::limits::kIdentityField);
  limitLength(birthDate_, exchange::limits::kDateField);
  dateWarning_ = makeLabel(form_, Role::Warning);
  dateWarning_->setObjectName("format-date");
  dateWarning_->hide();
  layout->addWidget(dateWarning_);
  formError_ = makeLabel(form_, Role::Error);
  formError_->setObjectName("erreur-creation");
  formError_->hide();
  layout->addWidget(formError_);
  auto* buttons = new QHBoxLayout;
  createButton_ = new QPushButton(form_);
  createButton_->setObjectName("creer");
  setRole(createButton_, Role::Primary);
  auto* cancel = new QPushButton(form_);
  cancel->setObjectName("annuler");
  buttons->addWidget(createButton_);
  buttons->addWidget(cancel);
  buttons->addStretch();
  layout->addLayout(buttons);
  form_->hide();

  // Judged at each change of the text, including the clear() in setFormOpen. The warning is
  // advice: createDossier does not consult it and passes the date on as typed.
  connect(birthDate_, &QLineEdit::textChanged, this, [this](const QString& typed) {
    dateWarning_->setVisible(doc::needsFormatWarning(typed.toStdString()));
  });
  for (QLineEdit* edit : {firstName_, lastName_, birthDate_}) {
    // Enter in one of the fields does the same as the create button; creating_ in createDossier
    // keeps a second request out while the first one runs.
    connect(edit, &QLineEdit::returnPressed, this, &HomeScreen::createDossier);
  }
  connect(createButton_, &QPushButton::clicked, this, &HomeScreen::createDossier);
  connect(cancel, &QPushButton::clicked, this, [this] { setFormOpen(false); });
  texts_.bind([=, this] {
    firstLabel->setText(text("accueil.form.prenom"));
    firstName_->setAccessibleName(text("accueil.form.prenom"));
    lastLabel->setText(text("accueil.form.nom"));
    lastName_->setAccessibleName(text("accueil.form.nom"));
    birthLabel->setText(text("accueil.form.naissance"));
    birthDate_->setAccessibleName(text("accueil.form.naissance"));
    birthDate_->setPlaceholderText(text("dates.exemple.naissance"));
    dateWarning_->setText(text("dates.formatInconnu"));
    formError_->setText(text("accueil.form.echec"));
    createButton_->setText(text("accueil.form.creer"));
    cancel->setText(text("accueil.form.annuler"));
  });
  return form_;
}

QWidget* HomeScreen::buildListSection() {
  auto* section = new QWidget(content_);
  auto* layout = new QVBoxLayout(section);
  layout->setContentsMargins(0, 4, 0, 0);
  layout->setSpacing(10);
  auto* heading = new QHBoxLayout;
  listTitle_ = makeLabel(section, Role::Heading);
  listTitle_->setObjectName("titre-liste");
  listTitle_->setWordWrap(false);
  heading->addWidget(listTitle_);
  heading->addStretch();
  restoreButton_ = new QPushButton(section);
  restoreButton_->setObjectName("restaurer");
  setTourAnchor(restoreButton_, "accueil-restaurer");
  initialsButton_ = new QPushButton(section);
  initialsButton_->setObjectName("initiales");
  initialsButton_->setCheckable(true);
  heading->addWidget(restoreButton_);
  heading->addWidget(initialsButton_);
  layout->addLayout(heading);
  restoreError_ = makeLabel(section, Role::Error);
  restoreError_->setObjectName("erreur-restauration");
  restoreError_->hide();
  listError_ = makeLabel(section, Role::Error);
  listError_->setObjectName("erreur-liste");
  listError_->hide();
  emptyText_ = makeLabel(section, Role::Muted);
  emptyText_->setObjectName("liste-vide");
  // The text comes from richText and holds markup, so the format is set rather than left for Qt to
  // guess.
  emptyText_->setTextFormat(Qt::RichText);
  grid_ = new CardGrid(section);
  grid_->setObjectName("liste-dossiers");
  layout->addWidget(restoreError_);
  layout->addWidget(listError_);
  layout->addWidget(emptyText_);
  layout->addWidget(grid_);

  connect(restoreButton_, &QPushButton::clicked, this, &HomeScreen::chooseRestoreFile);
  connect(initialsButton_, &QPushButton::clicked, this, [this](bool on) { setInitials(on); });
  texts_.bind([this] {
    restoreButton_->setText(text("accueil.restaurer"));
    restoreButton_->setToolTip(text("accueil.restaurer.aide"));
    initialsButton_->setText(text("accueil.initiales.court"));
    initialsButton_->setIcon(pictogramIcon(initials_ ? Pictogram::EyeCrossed : Pictogram::Eye,
                                           QColor(QLatin1String(initials_ ? palette::kAccent : palette::kInk))));
    initialsButton_->setAccessibleName(text("accueil.initiales.bouton"));
    initialsButton_->setToolTip(text("accueil.initiales.aide"));
    listError_->setText(text("accueil.erreurListe"));
    emptyText_->setText(richText(i18n::translate("accueil.dossiers.vide")));
    // The cards carry texts of their own and are not bound one by one: building them again is how
    // they follow the language and the initials mode.
    showList();
  });
  return section;
}

QWidget* HomeScreen::buildNotationCard() {
  auto* card = new QFrame(content_);
  card->setObjectName("notation");
  setRole(card, Role::Section);
  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(20, 16, 20, 16);
  layout->setSpacing(8);
  auto* title = makeLabel(card, Role::Heading);
  auto* intro = makeLabel(card, Role::Muted);
  layout->addWidget(title);
  layout->addWidget(intro);
  std::vector<std::pair<QLabel*, QLabel*>> references;
  for (const char* reference : {"manuel", "bowen"}) {
    auto* line = makeLabel(card);
    line->setTextFormat(Qt::RichText);
    auto* detail = makeLabel(card, Role::Small);
    layout->addWidget(line);
    layout->addWidget(detail);
    // The key is a string of its own, copied into the function below, because the loop variable is
    // gone by the time the texts are set again. For "manuel" the two lookups are
    // "accueil.notation.manuel" and "accueil.notation.manuel.detail".
    const std::string key = std::string("accueil.notation.") + reference;
    texts_.bind([=] {
      line->setText(richText(i18n::translate(key)));
      detail->setText(text(key + ".detail"));
    });
  }
  auto* additions = makeLabel(card, Role::Small);
  additions->setTextFormat(Qt::RichText);
  layout->addSpacing(4);
  layout->addWidget(additions);
  texts_.bind([=] {
    title->setText(text("accueil.notation.titre"));
    intro->setText(text("accueil.notation.intro"));
    additions->setText(richText(i18n::translate("accueil.notation.ajouts")));
  });
  return card;
}

bool HomeScreen::settingsOpen() const { return pages_->currentWidget() == settings_; }
// Asks whether the form would show if the content did. isVisible would answer false while the
// settings cover the page or before the window is shown.
bool HomeScreen::formOpen() const { return form_->isVisibleTo(content_); }

// Before the first reload only the button's checked state is set, and the loading page stays.
// reload reads that state to choose the page, so an early request is not lost.
void HomeScreen::setSettingsOpen(bool open) {
  settingsButton_->setChecked(open);
  if (!loaded_) return;
  pages_->setCurrentIndex(open ? 2 : 1);
}

// Closing also empties the fields and hides the error, so the next opening starts blank. Callers
// that need the typed text must read it before.
void HomeScreen::setFormOpen(bool open) {
  if (!open) {
    for (QLineEdit* edit : {firstName_, lastName_, birthDate_}) edit->clear();
    formError_->hide();
  }
  // Read before the form is hidden, because hiding it moves the focus elsewhere. The focus goes to
  // the header's create button only if it was inside the form, so closing does not take it from
  // another control.
  const bool hadFocus = form_->isAncestorOf(QApplication::focusWidget());
  form_->setVisible(open);
  if (open) firstName_->setFocus();
  if (!open && hadFocus) createHeaderButton_->setFocus(Qt::OtherFocusReason);
  // The text for an empty list is hidden while the form is open, so the list is drawn again after
  // each change.
  showList();
}

// The choice takes effect on screen even when it cannot be stored; the failure goes to the journal
// and the choice then lasts as long as this screen.
void HomeScreen::setInitials(bool on) {
  initials_ = on;
  initialsButton_->setChecked(on);
  try {
    session_.settings().putSetting("accueil-initiales", on);
  } catch (const std::exception& e) {
    journal(std::string("reglage-initiales: ") + e.what());
  }
  // The cards and the eye icon depend on initials_ and are redrawn by the bound functions, so the
  // flag must be set before this call.
  texts_.refresh();
}

void HomeScreen::reload() {
  try {
    summaries_ = session_.store().listDossiers();
    listFailed_ = false;
  } catch (const std::exception& e) {
    qWarning("Lecture de la liste des dossiers impossible : %s", e.what());
    // After a failed read the old list is dropped and listFailed_ shows the error line. The flag
    // also keeps showList from claiming that there are no dossiers.
    summaries_.clear();
    listFailed_ = true;
  }
  loaded_ = true;
  // The page changes only when the loading notice is showing; a later reload, after a deletion or
  // a restore, leaves the user on the current page.
  if (pages_->currentIndex() == 0) pages_->setCurrentIndex(settingsButton_->isChecked() ? 2 : 1);
  showList();
}

// Draws the list from summaries_, initials_, listFailed_ and the state of the form, without
// reading the store. All cards are replaced on each call, so pointers to earlier cards, or focus
// on one of them, do not survive it.
void HomeScreen::showList() {
  if (!grid_) return;
  const int count = static_cast<int>(summaries_.size());
  listTitle_->setText(text("accueil.dossiers.titre") +
                      (count > 0 ? QStringLiteral(" · %1").arg(count) : QString()));
  listError_->setVisible(listFailed_);
  emptyText_->setVisible(count == 0 && !formOpen() && !listFailed_);
  // Taken once, so that every card of one drawing counts ages from the same day.
  const doc::CalendarDate today = doc::localToday();
  std::vector<QWidget*> cards;
  for (const platform::DossierSummary& summary : summaries_) {
    auto* holder = new QFrame(grid_);
    setRole(holder, Role::Card);
    holder->setProperty("dossierId", QString::fromStdString(summary.id));
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(14, 12, 10, 12);
    row->setSpacing(12);
    auto* remove = new QPushButton(holder);
    remove->setIcon(pictogramIcon(Pictogram::Bin, QColor(QLatin1String(palette::kInkSoft))));
    remove->setObjectName("supprimer");
    setRole(remove, Role::Quiet);
    remove->setFixedWidth(40);
    // An unreadable dossier gets a warning card without an "ouvrir" button: it can be deleted, not
    // opened. focusCard relies on this difference.
    if (summary.illisible) {
      row->addWidget(badge(holder, QStringLiteral("⚠"), true), 0, Qt::AlignTop);
      auto* words = new QVBoxLayout;
      auto* title = makeLabel(holder, Role::Heading);
      title->setText(text("accueil.dossiers.illisible.titre"));
      auto* detail = makeLabel(holder, Role::Small);
      detail->setText(text("accueil.dossiers.illisible.detail"));
      words->addWidget(title);
      words->addWidget(detail);
      row->addLayout(words, 1);
      remove->setAccessibleName(text("accueil.dossiers.illisible.supprimer"));
      remove->setToolTip(remove->accessibleName());
    } else {
      const QString name = displayName(summary, initials_);
      auto* open = new QPushButton(holder);
      open->setObjectName("ouvrir");
      open->setFlat(true);
      open->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 0; }"
                                         "QPushButton:focus { background: %1; border-radius: 8px; }")
                              .arg(QLatin1String(palette::kAccentSoft)));
      open->setAccessibleName(text("accueil.dossiers.ouvrir", {{"nom", name.toStdString()}}));
      open->setCursor(Qt::PointingHandCursor);
      auto* inside = new QHBoxLayout(open);
      inside->setContentsMargins(0, 0, 0, 0);
      inside->setSpacing(12);
      inside->addWidget(badge(open, badgeLetter(summary), false));
      auto* words = new QVBoxLayout;
      words->setSpacing(2);
      auto* nameLabel = new QLabel(name, open);
      nameLabel->setObjectName("nom");
      setRole(nameLabel, Role::Heading);
      auto* birth = new QLabel(birthLine(summary, today), open);
      birth->setObjectName("naissance");
      setRole(birth, Role::Small);
      // The labels lie on top of the button; letting the mouse through makes a click on the name
      // or the birth line press it.
      for (QLabel* label : {nameLabel, birth}) label->setAttribute(Qt::WA_TransparentForMouseEvents);
      words->addWidget(nameLabel);
      words->addWidget(birth);
      inside->addLayout(words, 1);
      open->setMinimumHeight(44);
      row->addWidget(open, 1);
      const QString id = QString::fromStdString(summary.id);
      // Queued, so the signal goes out after the button has finished with its click: opening a
      // dossier can replace this screen and the button with it. The id is copied because the
      // summaries may change before then.
      connect(open, &QPushButton::clicked, this, [this, id] { Q_EMIT openDossier(id); }, Qt::QueuedConnection);
      remove->setAccessibleName(text("accueil.dossiers.supprimer", {{"nom", name.toStdString()}}));
      remove->setToolTip(remove->accessibleName());
    }
    row->addWidget(remove, 0, Qt::AlignTop);
    // The function holds its own copy of the summary. reload replaces summaries_, and a reference
    // into it would then point to nothing. The call is queued for the same reason as the opening:
    // it ends by replacing the card that was clicked.
    connect(remove, &QPushButton::clicked, this, [this, summary] { deleteDossier(summary); }, Qt::QueuedConnection);
    cards.push_back(holder);
  }
  grid_->setCards(std::move(cards));
}

// On success the form closes and the new dossier is opened; on failure the form stays as typed,
// with the error line and the focus back on its button. creating_ bars a second creation until the
// first has ended.
void HomeScreen::createDossier() {
  if (creating_) return;
  creating_ = true;
  createButton_->setEnabled(false);
  try {
    const auto record = session_.store().createDossier(
        {firstName_->text().toStdString(), lastName_->text().toStdString(), birthDate_->text().toStdString()});
    creating_ = false;
    createButton_->setEnabled(true);
    // Comes after the store has taken the three texts, since closing the form clears them. The
    // signal follows last, with creating_ and the button already reset, because its receiver may
    // replace this screen.
    setFormOpen(false);
    Q_EMIT openDossier(QString::fromStdString(record.value("id", "")));
    return;
  } catch (const std::exception& e) {
    journal(std::string("creation-dossier: ") + e.what());
    formError_->show();
  }
  creating_ = false;
  createButton_->setEnabled(true);
  // Disabling the button made it lose the focus, so it is given back for another try from the
  // keyboard.
  createButton_->setFocus(Qt::OtherFocusReason);
}

void HomeScreen::deleteDossier(const platform::DossierSummary& summary) {
  QString question;
  if (summary.illisible) {
    question = text("accueil.dossiers.illisible.confirme");
  } else {
    // Built with the current initials mode, so the question names the patient as the card does and
    // does not reveal a full name that is hidden there.
    const QString name = displayName(summary, initials_);
    // « le dossier de ce dossier » says nothing: the nameless one has its own words.
    question = name == text("notation.sansNom")
                   ? text("accueil.dossiers.confirmeSuppressionSansNom")
                   : text("accueil.dossiers.confirmeSuppression", {{"nom", name.toStdString()}});
  }
  if (!askConfirmation(this, question)) return;
  // The position is looked up before the deletion, while the dossier is still listed. If it is not
  // found, the index equals the size of the list and focusCard moves to the last card.
  const auto place = std::find_if(summaries_.begin(), summaries_.end(),
                                  [&](const platform::DossierSummary& listed) { return listed.id == summary.id; });
  const auto index = static_cast<std::size_t>(place - summaries_.begin());
  try {
    session_.store().deleteDossier(summary.id);
  } catch (const std::exception& e) {
    qWarning("Suppression du dossier impossible : %s", e.what());
  }
  // The list is read again whether or not the deletion worked, so a dossier that could not be
  // deleted shows up again instead of seeming gone.
  reload();
  focusCard(index);
}

// An id that is not in the list leaves the focus where it is.
void HomeScreen::focusDossier(const std::string& id) {
  const auto place = std::find_if(summaries_.begin(), summaries_.end(),
                                  [&](const platform::DossierSummary& listed) { return listed.id == id; });
  if (place != summaries_.end()) focusCard(static_cast<std::size_t>(place - summaries_.begin()));
}

void HomeScreen::focusCard(std::size_t index) {
  // The card that took the deleted one's place, else the last one, else the
  // button that creates one: never a header button by accident.
  const auto& cards = grid_->cards();
  if (cards.empty()) return createHeaderButton_->setFocus(Qt::OtherFocusReason);
  // cards and summaries_ share one order, so an index into one serves for the other. After
  // deleting the last of three cards, index 2 becomes min(2, 1) = 1.
  QWidget* card = cards[std::min(index, cards.size() - 1)];
  QWidget* target = card->findChild<QPushButton*>("ouvrir");
  // A card without "ouvrir" is an unreadable one, and showList gives each card a "supprimer"
  // button, so target is set from here on.
  if (!target) target = card->findChild<QPushButton*>("supprimer");
  target->setFocus(Qt::OtherFocusReason);
}

void HomeScreen::chooseRestoreFile() {
  const QString path = chooseFileToOpen(this, QString(), text("natif.filtre") + " (*.json)");
  // An empty path means that no file was chosen, and nothing starts.
  if (!path.isEmpty()) restoreFrom(path);
}

// Runs one restore from start to end. The dialogs, the vault wrapper and the saving adapter live
// on this stack frame and are lent to the flow, which must be done with them when it returns. The
// previous run's message is cleared first.
void HomeScreen::restoreFrom(const QString& path) {
  // The interface still handles events during the read, so a second call can arrive before the
  // first has finished; restoring_ turns it away.
  if (restoring_) return;
  restoring_ = true;
  restoreButton_->setEnabled(false);
  HomeFlowDialogs dialogs(this, restoreError_);
  dialogs.clearMessage();
  ResponsiveFileVault vault(session_.vault());
  StoreSaving saving(session_.store());
  // While the file is read the button says so; the window keeps painting.
  const exchange::ChosenFile chosen =
      readOffInterface(platform::chosenFile(path.toStdString()), [this](bool reading) {
        restoreButton_->setText(text(reading ? "accueil.restaurer.lecture" : "accueil.restaurer"));
      });
  // The flow is given reload as a callback, so it can have the list redrawn from the store without
  // knowing this screen.
  exchange::restoreBackup(chosen, vault, saving, dialogs, [this] { reload(); });
  restoring_ = false;
  restoreButton_->setEnabled(true);
  // The button lost the focus when it was disabled for the run.
  restoreButton_->setFocus(Qt::OtherFocusReason);
}

void HomeScreen::openGuide() {
  if (guide_) return;
  // Shared by the example action and the closing callback, which are both stored and run later;
  // each keeps its own copy.
  auto markSeen = [this] {
    try {
      session_.local().set("genogramme-bienvenue-vue", "1");
    } catch (const std::exception&) {
      // Not remembered: the guide shows again next time, nothing worse.
    }
  };
  GuideActions actions;
  // The guide is marked as seen and closed only once the example dossier exists; if making it
  // fails, the guide stays open and the failure is journalled. markSeen is called explicitly
  // because leaving quietly keeps the closing callback from doing it.
  actions.seeExample = [this, markSeen] {
    if (preparingExample_) return;
    preparingExample_ = true;
    try {
      const std::string id = openExampleDossier(session_.store());
      markSeen();
      leaveGuideQuietly();
      // Reset before the signal, whose receiver may replace this screen.
      preparingExample_ = false;
      Q_EMIT openDossier(QString::fromStdString(id));
    } catch (const std::exception& e) {
      preparingExample_ = false;
      journal(std::string("dossier-exemple: ") + e.what());
    }
  };
  actions.startTour = [this](const std::string& key) {
    // A key that names no section is ignored, as is a request made while the example is being
    // prepared.
    const GuideSection* section = guideSection(key);
    if (!section || preparingExample_) return;
    // Starting a tour is not having read the guide: it opens again at the
    // next visit of this screen until it is closed.
    if (section->onHome) {
      leaveGuideQuietly();
      // The form and the restore button that a home tour can point at are on the content page, so
      // the settings must be closed before the tour is requested.
      setSettingsOpen(false);
      Q_EMIT tourRequested(QString::fromStdString(key));
      return;
    }
    preparingExample_ = true;
    try {
      const std::string id = openExampleDossier(session_.store());
      leaveGuideQuietly();
      preparingExample_ = false;
      // The tour is requested first, while this screen still stands; opening the dossier comes
      // last because it can take the screen away.
      Q_EMIT tourRequested(QString::fromStdString(key));
      Q_EMIT openDossier(QString::fromStdString(id));
    } catch (const std::exception& e) {
      preparingExample_ = false;
      journal(std::string("dossier-exemple: ") + e.what());
    }
  };
  // The full name reaches the free function, which the method of the same name hides. The last
  // argument is the closing callback: an ordinary close marks the guide as seen, a quiet one does
  // not, and the flag is reset so that it applies to a single close.
  guide_ = geno::app::openGuide(this, std::move(actions), [this, markSeen] {
    if (!guideLeftQuietly_) markSeen();
    guideLeftQuietly_ = false;
  });
}

void HomeScreen::leaveGuideQuietly() {
  if (!guide_) return;
  // Must be set before accept(), because the closing callback reads it to tell this exit from the
  // user's own.
  guideLeftQuietly_ = true;
  guide_->accept();
}

}  // namespace geno::app
