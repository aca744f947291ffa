#pragma once

// The settings panel of the home screen: language, backup folder, vault,
// updates, error journal and the about section, each in its own box.

#include <QWidget>

#include <optional>
#include <string>

#include "app/session/session.h"
#include "app/kit/texts.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace geno::app {

class VaultSettings;

// Where an update check stands.
struct UpdateProgress {
  std::string etape;  // "", "verification", "aucune", "disponible", "telechargement", "installee", "erreur"
  std::string detail;
};

// The updater is offered only on macOS; elsewhere new versions come by mail.
bool updatesOffered(const QString& platformName);

class SettingsPanel : public QWidget {
  Q_OBJECT

 public:
  explicit SettingsPanel(Session& session, QWidget* parent = nullptr);

  void setVault(bool configured, bool hasCode);
  VaultSettings* vaultSettings() const { return vault_; }
  const UpdateProgress& updateProgress() const { return update_; }
  int journalCount() const { return journalCount_; }

  void checkForUpdate();
  void installUpdate();
  void clearJournal();

 Q_SIGNALS:
  void recoveryCodeChanged(bool configured, bool hasCode);
  void autoLockDelayChosen(double minutes);

 private:
  QWidget* section(const char* name, QWidget* parent);
  QWidget* buildLanguage(QWidget* parent);
  QWidget* buildBackup(QWidget* parent);
  QWidget* buildUpdates(QWidget* parent);
  QWidget* buildJournal(QWidget* parent);
  QWidget* buildAbout(QWidget* parent);
  void showBackup();
  void showUpdate();

  Session& session_;
  VaultSettings* vault_ = nullptr;
  BackupStatus backup_;
  QLabel* backupText_ = nullptr;
  QPushButton* backupChoose_ = nullptr;
  QPushButton* backupReactivate_ = nullptr;
  QPushButton* backupOff_ = nullptr;
  QLabel* updateStatus_ = nullptr;
  QPushButton* updateCheck_ = nullptr;
  QPushButton* updateInstall_ = nullptr;
  QWidget* journal_ = nullptr;
  QLabel* journalText_ = nullptr;
  UpdateProgress update_;
  std::optional<std::string> offer_;
  int journalCount_ = 0;
  TextBindings texts_;
};

}  // namespace geno::app
