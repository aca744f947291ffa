/*
 * Runs slow file reading and vault work through Background::wait, so that callers keep a plain
 * blocking call. A password prompt asked for in the middle of that work is sent back to the
 * interface thread.
 */
#include "app/session/responsive_file_vault.h"

#include <QGuiApplication>

#include "app/kit/background.h"
#include "platform/vault/vault.h"

namespace geno::app {

exchange::ChosenFile readOffInterface(exchange::ChosenFile file, std::function<void(bool)> busy) {
  file.read = [read = std::move(file.read), busy = std::move(busy)] {
    // Both undone however the reading ends.
    struct Busy {
      const std::function<void(bool)>& tell;
      explicit Busy(const std::function<void(bool)>& t) : tell(t) {
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        if (tell) tell(true);
      }
      ~Busy() {
        if (tell) tell(false);
        QGuiApplication::restoreOverrideCursor();
      }
    } shown(busy);
    return Background::wait(read);
  };
  return file;
}

std::string ResponsiveFileVault::sealExport(const std::string& exportText) {
  return Background::wait([&] { return vault_.sealExport(exportText); });
}

std::string ResponsiveFileVault::openEncryptedFile(const nlohmann::ordered_json& wrapper,
                                                   const exchange::PasswordPrompt& askPassword) {
  return Background::wait([&] {
    return vault_.openEncryptedFile(wrapper, [&]() -> std::optional<std::string> {
      std::optional<std::string> answer;
      // The worker is held until the prompt returns, which keeps the captured references valid and
      // the answer filled in. Called from the interface thread itself, a blocking queued call
      // would deadlock.
      QMetaObject::invokeMethod(qApp, [&] { answer = askPassword(); }, Qt::BlockingQueuedConnection);
      return answer;
    });
  });
}

}  // namespace geno::app
