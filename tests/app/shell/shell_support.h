#pragma once

// A run of the program over a temporary profile with a fast vault, and the
// helpers that answer its modal dialogs.

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

#include "app/shell/app_root.h"
#include "app/kit/dialogs.h"
#include "app/session/session.h"
#include "platform/store/local_store.h"
#include "support/temp_folder.h"

namespace geno::app::test {

// Test clocks move by hand.
struct ManualClock {
  TimePoint now = TimePoint(std::chrono::milliseconds(1'780'000'000'000));
  Clock clock() {
    return [this] { return now; };
  }
};

struct Profile {
  geno::test::TempFolder folder;
  platform::LocalStore local{folder / "local-storage.json"};
  ManualClock time;

  // The guide opens by itself on a first visit; these tests come later.
  Profile() { local.set("genogramme-bienvenue-vue", "1"); }

  // Tests replace parts (the backup folder, the updater, the store's hooks)
  // before making the session.
  SessionOptions options(QString platformName = QStringLiteral("Debian GNU/Linux 12")) {
    SessionOptions options;
    options.store.databaseFile = folder / "genogramme-db.sqlite3";
    options.store.clock = time.clock();
    options.store.localStore = &local;
    options.vault.iterations = 1000;
    options.local = &local;
    options.platformName = std::move(platformName);
    return options;
  }

  std::unique_ptr<Session> session(QString platformName = QStringLiteral("Debian GNU/Linux 12")) {
    return std::make_unique<Session>(options(std::move(platformName)));
  }
};

// Runs `answer` on the next modal dialog as soon as it is shown.
inline void onNextDialog(std::function<void(QDialog*)> answer) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, answer = std::move(answer)] {
    QDialog* dialog = ModalDialog::shown();
    if (!dialog) dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    answer(dialog);
  });
  timer->start();
}

inline void click(QWidget* parent, const char* name) {
  auto* button = parent->findChild<QPushButton*>(name);
  QVERIFY2(button, name);
  QVERIFY2(button->isEnabled(), name);
  button->click();
}

inline void type(QWidget* parent, const char* name, const QString& text) {
  auto* field = parent->findChild<QLineEdit*>(name);
  QVERIFY2(field, name);
  field->setText(text);
}

}  // namespace geno::app::test
