#include "app/shell/application.h"

#include <QLocale>
#include <QSysInfo>

#include <exception>

#include "app/shell/journal_handlers.h"
#include "app/kit/theme.h"
#include "core/i18n/messages.h"
#include "core/version.h"
#include "platform/journal/error_journal.h"
#include "platform/store/local_store.h"

namespace geno::app {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("Génogramme"));
  setApplicationVersion(QString::fromUtf8(kAppVersion));
  setOrganizationName(QStringLiteral("Vardelune"));
}

Application::~Application() = default;

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    platform::journalAppend({std::string(platform::kJournalError), e.what(), std::nullopt, std::nullopt});
  } catch (...) {
    platform::journalAppend({std::string(platform::kJournalError), std::nullopt, std::nullopt, std::nullopt});
  }
  return false;
}

QString preferredSystemLanguage() {
  const QStringList languages = QLocale::system().uiLanguages();
  return languages.isEmpty() ? QLocale::system().name() : languages.first();
}

QString hostDescription() {
  return QStringLiteral("Génogramme/%1 (Qt %2; %3; %4)")
      .arg(QString::fromUtf8(kAppVersion), QString::fromLatin1(qVersion()), QSysInfo::prettyProductName(),
           QSysInfo::currentCpuArchitecture());
}

void startSession() {
  installJournalHandlers();
  if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance())) applyTheme(*application);
  platform::LocalStore& store = platform::LocalStore::profile();
  i18n::setLanguage(i18n::initialLanguage(store.get(i18n::kLanguageStorageKey), preferredSystemLanguage().toStdString()));
  // Only an explicit change is remembered; the choice made at start is not written.
  static i18n::Subscription remember = i18n::onLanguageChange(
      [] { platform::LocalStore::profile().set(i18n::kLanguageStorageKey, i18n::currentLanguage()); });
}

}  // namespace geno::app
