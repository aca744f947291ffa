/*
 * Gives the process its identity and puts in place what its windows share: journal handlers, look,
 * interface language and Qt's own translation. startSession does this in a fixed order and leaves
 * two lasting subscriptions, one that stores a later language change and one that makes Qt follow
 * it. The translator now installed sits behind qtTranslator, which followLanguageInQt replaces and
 * qtDialogsLanguage reads. Once events flow, notify stands around their delivery.
 */
#include "app/shell/application.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QSysInfo>
#include <QTranslator>

#include <exception>
#include <memory>

#include "app/kit/input_rules.h"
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

// Qt passes each event through here, so an exception thrown by a handler or by a slot it calls
// directly ends up in these catch blocks. The false returned then reports the event as not
// handled.
bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    platform::journalAppend({std::string(platform::kJournalError), e.what(), std::nullopt, std::nullopt});
  } catch (...) {
    // Something thrown that is not a std::exception has no what(), so the entry carries no
    // message.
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

namespace {

// Qt's own dialogs (files, folders, printing) and its locale-dependent
// formats follow the interface language. The pseudo-language is French
// underneath. Without Qt's translations installed they stay in English.
QTranslator*& qtTranslator() {
  static QTranslator* translator = nullptr;
  return translator;
}

// Every language but "en" takes the French locale. The old translator goes before the new one is
// loaded: if loading fails, the pointer stays null and Qt's texts do not linger in the former
// language.
void followLanguageInQt() {
  QTranslator*& translator = qtTranslator();
  const std::string language = i18n::currentLanguage();
  const QLocale locale(language == "en" ? QLocale::English : QLocale::French,
                       language == "en" ? QLocale::UnitedStates : QLocale::France);
  // The default counts for QLocale objects made from now on; those that exist keep their own
  // locale.
  QLocale::setDefault(locale);
  if (translator) {
    QCoreApplication::removeTranslator(translator);
    delete translator;
    translator = nullptr;
  }
  auto next = std::make_unique<QTranslator>();
  if (next->load(locale, QStringLiteral("qt"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    translator = next.release();
    QCoreApplication::installTranslator(translator);
  }
}

}  // namespace

QString qtDialogsLanguage() { return qtTranslator() ? qtTranslator()->language() : QString(); }

void startSession() {
  installJournalHandlers();
  if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    applyTheme(*application);
    installInputRules(*application);
  }
  platform::LocalStore& store = platform::LocalStore::profile();
  // The language is set before the subscriptions below exist, which is why this first choice is
  // not stored and why followLanguageInQt needs a direct call afterwards. Both subscriptions are
  // static: they last until the process ends, and a second call of startSession does not add them
  // again.
  i18n::setLanguage(i18n::initialLanguage(store.get(i18n::kLanguageStorageKey), preferredSystemLanguage().toStdString()));
  // Only an explicit change is remembered; the choice made at start is not written.
  static i18n::Subscription remember = i18n::onLanguageChange(
      [] { platform::LocalStore::profile().set(i18n::kLanguageStorageKey, i18n::currentLanguage()); });
  followLanguageInQt();
  static i18n::Subscription qtFollows = i18n::onLanguageChange(followLanguageInQt);
}

}  // namespace geno::app
