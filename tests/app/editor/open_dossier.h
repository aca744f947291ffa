/*
 * Builds a whole dossier view on real parts: a session over a temporary profile, a dossier written
 * to its SQLite store, and a window that shows it. The constructor returns once the view has
 * loaded or 20 seconds have gone by. Tests then act through the canvas or the halo, and the
 * helpers flush the view so that the effects can be read at once, on the screen or in the store.
 */
#pragma once

// A dossier opened in a real dossier view, against a real store in a
// temporary profile: the example family or Camille alone, questions and
// alerts recorded instead of shown. Shared by the widget tests of the view
// and of its panels.

#include <QApplication>
#include <QMenu>
#include <QVBoxLayout>
#include <QtTest>

#include "app/editor/canvas_view.h"
#include "app/editor/dossier_view.h"
#include "app/editor/halo.h"
#include "app/shell/shell_support.h"
#include "core/document/example_family.h"
#include "core/document/graph.h"
#include "core/document/model_json.h"
#include "core/i18n/messages.h"

namespace geno::app::editor::test {

using app::test::Profile;

// Counts the backup writes instead of touching a folder.
class CountingBackup : public BackupFolder {
 public:
  int writes = 0;
  BackupStatus status() override { return {std::string(platform::backup_state::kReady), std::nullopt, "tests"}; }
  BackupStatus choose(QWidget*) override { return status(); }
  BackupStatus reauthorise() override { return status(); }
  BackupStatus turnOff() override { return status(); }
  bool write(const std::string&, const std::string&) override {
    ++writes;
    return true;
  }
};

// Members are destroyed from last to first, so the window and the view inside it go before the
// session they use, and the session before its profile. The callbacks hold `this`: the object must
// stay where it was built.
struct OpenDossier {
  Profile profile;
  std::unique_ptr<Session> session;
  // Not owned, and null unless `withBackup` was asked for. The session's options took the object
  // itself.
  CountingBackup* backup = nullptr;
  QStringList questions;
  QStringList alerts;
  bool answer = true;
  std::unique_ptr<QWidget> window;
  DossierView* view = nullptr;
  std::string id;

  // Read at each write, not at construction: a test can open its dossier normally, then set this
  // to make the next commit throw.
  bool failWrites = false;

  explicit OpenDossier(bool example, bool withBackup = false) {
    i18n::setLanguage("fr");
    SessionOptions options;
    options.store.databaseFile = profile.folder / "genogramme-db.sqlite3";
    options.store.clock = profile.time.clock();
    options.store.localStore = &profile.local;
    options.vault.iterations = 1000;
    options.local = &profile.local;
    options.store.beforeWrite = [this](std::string_view step) {
      if (failWrites && step == "commit") throw std::runtime_error("disque plein");
    };
    if (withBackup) {
      auto counting = std::make_unique<CountingBackup>();
      backup = counting.get();
      options.backup = std::move(counting);
    }
    session = std::make_unique<Session>(std::move(options));
    nlohmann::ordered_json record = session->store().createDossier({"Camille", "Exemple", "1985-06-15"});
    id = record["id"].get<std::string>();
    if (example) {
      auto family = doc::buildExampleFamily(doc::exampleIndexPerson(), doc::IdCounter{2});
      record["nodes"] = doc::toJson(std::span<const doc::Node>(family->nodes));
      record["edges"] = doc::toJson(std::span<const doc::Edge>(family->edges));
      // Saved with the family so that ids given out later start after those already used.
      record["nextId"] = family->counter.value;
      session->store().saveDossier(record);
    }
    window = std::make_unique<QWidget>();
    window->resize(1280, 800);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    ViewDialogs dialogs{[this](QWidget*, const QString& q) {
                          questions << q;
                          return answer;
                        },
                        [this](QWidget*, const QString& m) { alerts << m; }};
    view = new DossierView(*session, id, [] {}, window.get(), dialogs);
    layout->addWidget(view);
    window->show();
    // The spy listens before the check on `loaded()`, so a load that is already over costs no
    // wait.
    QSignalSpy ready(view, &DossierView::ready);
    if (!view->loaded()) ready.wait(20000);
  }

  editing::DossierEditor& editor() { return *view->editor(); }
  doc::DossierRecord stored() {
    // Edits still pending in the view must reach the store before it is read.
    view->flush();
    return *doc::recordFromJson(*session->store().readDossier(id));
  }
  void select(const std::string& personId) {
    Q_EMIT view->canvas()->personClicked(personId);
    view->flush();
  }
  QToolButton* halo(const char* name) { return view->halo()->button(name); }
  // Triggers the entry of the halo's open menu whose text starts with `label`.
  void choose(const QString& label) {
    QApplication::processEvents();
    QMenu* menu = view->halo()->openMenu();
    // On failure this returns from `choose` only; the calling test is marked failed but runs on.
    QVERIFY(menu);
    for (QAction* action : menu->actions()) {
      if (action->text().startsWith(label)) {
        menu->hide();  // as a click on the entry does, before it triggers
        action->trigger();
        QApplication::processEvents();
        view->flush();
        return;
      }
    }
    QFAIL(qPrintable(QStringLiteral("no entry ") + label));
  }
};


}  // namespace geno::app::editor::test
