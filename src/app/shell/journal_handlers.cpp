/*
 * Installs one hook for Qt messages and one for std::terminate, both of which write to the error
 * journal before passing control to the handler that was in place before. Installation saves those
 * earlier handlers in file-level variables, which the hooks read each time they run.
 */
#include "app/shell/journal_handlers.h"

#include <QtGlobal>

#include <cstring>
#include <exception>
#include <string>

#include "platform/journal/error_journal.h"

namespace geno::app {
namespace {

QtMessageHandler previousHandler = nullptr;
std::terminate_handler previousTerminate = nullptr;
bool installed = false;

void onQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if ((type == QtWarningMsg || type == QtCriticalMsg) && isCanvasWarning(context.category, message.toUtf8().constData())) {
    platform::canvasWarning(context.category ? context.category : "default", message.toStdString());
  }
  if (previousHandler) previousHandler(type, context, message);
}

[[noreturn]] void onTerminate() {
  std::string message = "Exception non interceptée";
  // Null when terminate was called with no exception in flight; the default message then stands,
  // as it does for a thrown type not derived from std::exception.
  if (const std::exception_ptr current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::exception& e) {
      message = e.what();
    } catch (...) {
    }
  }
  // Journalled first, because the previous handler normally ends the process and does not return.
  platform::journalAppend({std::string(platform::kJournalError), message, std::nullopt, std::nullopt});
  if (previousTerminate) previousTerminate();
  std::abort();
}

}  // namespace

bool isCanvasWarning(const char* category, const char* message) {
  const auto startsWith = [](const char* text, const char* prefix) {
    return text && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
  };
  return startsWith(category, "qt.widgets.graphicsview") || startsWith(message, "QGraphics");
}

void installJournalHandlers() {
  if (installed) return;
  installed = true;
  previousHandler = qInstallMessageHandler(onQtMessage);
  previousTerminate = std::set_terminate(onTerminate);
}

}  // namespace geno::app
