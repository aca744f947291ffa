/*
 * Runs the sealing and opening of another vault through Background::wait, and brings the password
 * question back to the application's thread.
 */
#include "app/shell/responsive_file_vault.h"

#include <QCoreApplication>

#include "app/kit/background.h"
#include "platform/vault/vault.h"

namespace geno::app {

std::string ResponsiveFileVault::sealExport(const std::string& exportText) {
  return Background::wait([&] { return vault_.sealExport(exportText); });
}

std::string ResponsiveFileVault::openEncryptedFile(const nlohmann::ordered_json& wrapper,
                                                   const exchange::PasswordPrompt& askPassword) {
  return Background::wait([&] {
    return vault_.openEncryptedFile(wrapper, [&]() -> std::optional<std::string> {
      std::optional<std::string> answer;
      // Blocks the worker until `answer` is filled; called from qApp's own thread, it would
      // deadlock.
      QMetaObject::invokeMethod(qApp, [&] { answer = askPassword(); }, Qt::BlockingQueuedConnection);
      return answer;
    });
  });
}

}  // namespace geno::app
