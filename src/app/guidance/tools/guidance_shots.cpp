// Screenshots of the guidance, in French and English, at the window's
// initial and minimum sizes: the guide (start page and every section), the
// help with its whole legend, and every tour at each of its steps, played by
// doing what the bubble asks.
//   QT_QPA_PLATFORM=offscreen genogramme-guidance-shots OUTDIR [TOURS]
// TOURS, a part of the tours' keys ("avance."), shoots only those tours.
// The run uses a throwaway profile under OUTDIR and a fast vault.

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "app/editor/dossier_view.h"
#include "app/guidance/guide_content.h"
#include "app/guidance/guide_dialog.h"
#include "app/guidance/help_dialog.h"
#include "app/guidance/tour_overlay.h"
#include "app/kit/dialogs.h"
#include "app/shell/app_root.h"
#include "app/shell/application.h"
#include "app/shell/home_screen.h"
#include "app/shell/main_window.h"
#include "app/session/session.h"
#include "app/shell/terms.h"
#include "app/shell/tools/shot_support.h"
#include "core/i18n/messages.h"

using namespace geno;
using namespace geno::app;
using namespace geno::app::shots;

namespace {

QString only;  // a part of the tours' keys: only those tours, no guide nor help

// The window with what is open over it: a dialog, then a menu, each a
// window of its own.
void shoot(QWidget& window, const QString& name) {
  settle(120);
  QPixmap picture = window.grab();
  QPainter painter(&picture);
  const auto paintOver = [&](const auto& isKind) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top != &window && isKind(top) && top->isVisible()) {
        painter.drawPixmap(window.mapFromGlobal(top->mapToGlobal(QPoint(0, 0))), top->grab());
      }
    }
  };
  paintOver([](QWidget* top) { return qobject_cast<QDialog*>(top) != nullptr; });
  paintOver([](QWidget* top) { return qobject_cast<QMenu*>(top) != nullptr; });
  painter.end();
  save(picture, name);
}

// Plays the tour of `section`, shooting each step before doing what it asks.
void playTour(QWidget& window, AppRoot& root, const GuideSection& section, const QString& suffix) {
  root.playTour(section.key());
  if (auto* view = qobject_cast<editor::DossierView*>(root.screen())) waitFor([view] { return view->loaded(); });
  TourOverlay* overlay = root.tourOverlay();
  for (std::size_t index = 0; index < section.steps.size(); ++index) {
    const bool found = waitFor([&] { return overlay->highlight().has_value(); }, 8000);
    settle(400);  // a sliding panel comes to rest
    shoot(window, QString::fromStdString("visite-" + section.key() + "-" + std::to_string(index + 1)) + suffix);
    if (!found) {
      std::fprintf(stderr, "%s, step %zu: no %s on screen\n", section.key().c_str(), index + 1,
                   section.steps[index].target.c_str());
      root.endTour();
      return;
    }
    if (section.steps[index].action) {
      const QPoint local = overlay->highlight()->center();
      const QPoint global = root.mapToGlobal(local);
      QWidget* under = nullptr;
      for (QWidget* top : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMenu*>(top) && top->isVisible() && top->geometry().contains(global)) under = top;
      }
      if (!under) under = root.childAt(local);
      if (under) QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFromGlobal(global));
    } else {
      overlay->bubble()->findChild<QPushButton*>("visite-suivant")->click();
    }
    waitFor([&] { return !root.tour() || root.tour()->index == static_cast<int>(index) + 1; });
  }
}

void run(const QString& language, QSize size, const QString& suffix) {
  i18n::setLanguage(language.toStdString());
  const std::filesystem::path profile =
      std::filesystem::path(outdir().toStdString()) / ("profil-" + language.toStdString() + suffix.toStdString());
  std::filesystem::remove_all(profile);
  std::filesystem::create_directories(profile);
  platform::LocalStore local(profile / "local-storage.json");
  local.set("genogramme-bienvenue-vue", "1");
  local.set(kTermsStorageKey, termsAcceptance(std::chrono::system_clock::now()));
  SessionOptions options;
  options.store.databaseFile = profile / "genogramme-db.sqlite3";
  options.store.localStore = &local;
  options.vault.iterations = 1000;
  options.local = &local;
  auto session = std::make_unique<Session>(std::move(options));
  session->vault().setupVault("correct horse", false);
  MainWindow window(std::move(session));
  window.resize(size);
  window.show();
  AppRoot& root = window.root();
  waitFor([&] { return root.vaultState() == AppRoot::VaultState::Open; });
  const auto home = [&] { return qobject_cast<HomeScreen*>(root.screen()); };
  waitFor([&] { return home() && home()->loaded(); });

  if (!only.isEmpty()) {
    for (const GuideSection* section : guideSections()) {
      if (!QString::fromStdString(section->key()).contains(only)) continue;
      playTour(window, root, *section, suffix);
      root.endTour();
      root.closeDossier();
      waitFor([&] { return home() && home()->loaded(); });
    }
    return;
  }
  home()->findChild<QPushButton*>("decouvrir")->click();
  auto* guide = home()->findChild<GuideDialog*>("guide");
  shoot(window, "guide-accueil" + suffix);
  for (int index = 0; index < static_cast<int>(guideSections().size()); ++index) {
    guide->showSection(index);
    shoot(window, QString::fromStdString("guide-" + guideSections()[index]->key()) + suffix);
  }
  guide->reject();

  for (const GuideSection* section : guideSections()) {
    playTour(window, root, *section, suffix);
    root.endTour();
    // What the tour left open (a menu, a preview) goes with the dossier.
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (qobject_cast<QMenu*>(top)) top->hide();
    }
    root.closeDossier();
    waitFor([&] { return home() && home()->loaded(); });
    home()->setFormOpen(false);
    home()->setSettingsOpen(false);
  }

  root.playTour("avance.clavier");
  root.endTour();
  auto* view = qobject_cast<editor::DossierView*>(root.screen());
  waitFor([&] { return view && view->loaded(); });
  ModalDialog* help = openDossierHelp(view);
  shoot(window, "aide" + suffix);
  shootScrolled(help, "aide-complete" + suffix);
  help->reject();
  root.closeDossier();
}

}  // namespace

int main(int argc, char** argv) {
  Application application(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: genogramme-guidance-shots OUTDIR [TOURS]\n");
    return 2;
  }
  outdir() = QString::fromLocal8Bit(argv[1]);
  if (argc > 2) only = QString::fromLocal8Bit(argv[2]);
  QDir().mkpath(outdir());
  qputenv("GENOGRAMME_PROFILE", (outdir() + "/profil-journal").toUtf8());
  startSession();
  for (const QString& language : {QStringLiteral("fr"), QStringLiteral("en")}) {
    run(language, MainWindow::kInitialSize, "");
    run(language, MainWindow::kMinimumSize, "-900x600");
  }
  return 0;
}
