#pragma once

// The home screen: the header, the dossier list (create, open, delete,
// restore), the recovery-code check, the notation card, and the settings
// panel in place of the content while it is open. It is built afresh each
// time it is shown, so the list is read again at every return.

#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "app/session/session.h"
#include "app/kit/texts.h"
#include "platform/store/dossier_store.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace geno::app {

class CardGrid;
class GuideDialog;
class RecoveryCheck;
class SettingsPanel;

class HomeScreen : public QWidget {
  Q_OBJECT

 public:
  explicit HomeScreen(Session& session, QWidget* parent = nullptr);
  ~HomeScreen() override;

  bool loaded() const { return loaded_; }
  const std::vector<platform::DossierSummary>& summaries() const { return summaries_; }
  bool initials() const { return initials_; }
  bool settingsOpen() const;
  bool formOpen() const;

  void setSettingsOpen(bool open);
  void setFormOpen(bool open);
  void setInitials(bool on);
  // Reads the dossier list again.
  void reload();
  void createDossier();
  void deleteDossier(const platform::DossierSummary& summary);
  // Puts the focus on the card of dossier `id` (the one just closed).
  void focusDossier(const std::string& id);
  // Restores the backup file at `path` as a new dossier.
  void restoreFrom(const QString& path);

 Q_SIGNALS:
  void openDossier(const QString& id);
  void lockRequested();
  // From the settings: the automatic lock's new delay, in minutes (0: never).
  void autoLockDelayChosen(double minutes);
  void tourRequested(const QString& section);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* buildHeader();
  // The promise of the header on one line when the header has room for it,
  // on two otherwise.
  void fitPromise();
  QWidget* buildContent();
  QWidget* buildForm();
  QWidget* buildListSection();
  QWidget* buildNotationCard();
  void showList();
  void showPausedBackup();
  void openGuide();
  // Closes the guide without counting it as read (a tour, the example).
  void leaveGuideQuietly();
  void chooseRestoreFile();
  void focusCard(std::size_t index);

  Session& session_;
  QStackedWidget* pages_ = nullptr;  // loading, content, settings
  QWidget* content_ = nullptr;
  SettingsPanel* settings_ = nullptr;
  QPushButton* settingsButton_ = nullptr;
  QPushButton* lockButton_ = nullptr;
  QPushButton* createHeaderButton_ = nullptr;
  QWidget* header_ = nullptr;
  QLabel* promise_ = nullptr;
  QLabel* pausedBanner_ = nullptr;
  QWidget* pausedRow_ = nullptr;
  QPushButton* pausedReactivate_ = nullptr;
  RecoveryCheck* recoveryCheck_ = nullptr;
  QWidget* form_ = nullptr;
  QLineEdit* firstName_ = nullptr;
  QLineEdit* lastName_ = nullptr;
  QLineEdit* birthDate_ = nullptr;
  QLabel* dateWarning_ = nullptr;
  QLabel* formError_ = nullptr;
  QPushButton* createButton_ = nullptr;
  QLabel* listTitle_ = nullptr;
  QPushButton* restoreButton_ = nullptr;
  QPushButton* initialsButton_ = nullptr;
  QLabel* restoreError_ = nullptr;
  QLabel* listError_ = nullptr;
  QLabel* emptyText_ = nullptr;
  CardGrid* grid_ = nullptr;
  QPointer<GuideDialog> guide_;
  bool guideLeftQuietly_ = false;
  bool preparingExample_ = false;

  std::vector<platform::DossierSummary> summaries_;
  bool loaded_ = false;
  bool listFailed_ = false;
  bool initials_ = false;
  bool creating_ = false;
  bool restoring_ = false;
  bool formFailed_ = false;
  BackupStatus backup_;
  TextBindings texts_;
};

}  // namespace geno::app
