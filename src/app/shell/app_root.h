#pragma once

// The application root: which one screen fills the window, first match wins
// — the terms, a loading notice while the vault status is read, the vault
// setup, the lock screen, then the home screen or the open dossier. It holds
// what outlives any one screen (the open dossier, the tour) and drives the
// automatic lock.
//
// Every screen is built inside a display error guard: a screen that throws
// while being built is replaced by the error screen and the error is
// recorded in the journal as "rendu".

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "app/shell/auto_lock.h"
#include "core/i18n/messages.h"

class QVBoxLayout;

namespace geno::app {

class Session;
class TourOverlay;

// Builds the view of an open dossier; `back` closes it.
using DossierViewFactory =
    std::function<QWidget*(const std::string& dossierId, std::function<void()> back, QWidget* parent)>;

// The guided tour in progress: a section key and a step index.
struct TourState {
  std::string section;
  int index = 0;
};

class AppRoot : public QWidget {
  Q_OBJECT

 public:
  enum class VaultState { Checking, Setup, Locked, Open };

  explicit AppRoot(Session& session, QWidget* parent = nullptr);
  ~AppRoot() override;

  // Replaces the placeholder dossier view (tests put a failing one here).
  void setDossierViewFactory(DossierViewFactory factory);

  VaultState vaultState() const { return vaultState_; }
  bool termsPending() const { return termsPending_; }
  const std::optional<std::string>& openDossierId() const { return openDossierId_; }
  const std::optional<TourState>& tour() const { return tour_; }
  double autoLockMinutes() const { return autoLockMinutes_; }
  QWidget* screen() const { return screen_; }
  AutoLockWatcher& autoLock() { return autoLock_; }

  void acceptTerms();
  void openDossier(const std::string& id);
  void closeDossier();
  // Locks the vault, closes the open dossier, shows the lock screen.
  void lock();
  void startTour(TourState tour);
  void endTour();
  // A tour asked for from the guide: a home screen section leaves the open
  // dossier; a dossier section opens the example dossier (built when there
  // is none) in place of the open one.
  void playTour(const std::string& section);
  TourOverlay* tourOverlay() const { return tourOverlay_; }

 Q_SIGNALS:
  // After each change of screen (tests and the screenshot tool wait on it).
  void screenChanged();

 private:
  // Reads the terms record and the vault status afresh, as at start.
  void start();
  void setVaultState(VaultState state);
  void showScreen();
  void retireScreen();
  QWidget* buildScreen();
  QWidget* buildErrorScreen(const QString& message, std::function<void()> reset);
  void driveAutoLock();

  Session& session_;
  QVBoxLayout* layout_ = nullptr;
  QPointer<QWidget> screen_;
  VaultState vaultState_ = VaultState::Checking;
  bool termsPending_ = true;
  std::optional<std::string> openDossierId_;
  std::optional<TourState> tour_;
  TourOverlay* tourOverlay_ = nullptr;
  double autoLockMinutes_ = kDefaultAutoLockMinutes;
  DossierViewFactory dossierView_;
  AutoLockWatcher autoLock_;
  int generation_ = 0;
  bool lockPending_ = false;  // waiting for open dialogs to return  // ignores vault reads of an earlier start
};

// Asks where to save the error journal file and writes it.
void downloadJournal(QWidget* parent);

// The stand-in for the dossier view until it exists: a title and a way back.
QWidget* placeholderDossierView(const std::string& dossierId, std::function<void()> back, QWidget* parent);

}  // namespace geno::app
