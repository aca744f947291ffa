#include "platform/profile.h"

#include <cstdlib>
#include <system_error>

namespace geno::platform {
namespace {

std::filesystem::path defaultFolder() {
  const char* home = std::getenv("HOME");
  const std::filesystem::path homePath = home && *home ? home : ".";
#if defined(__APPLE__)
  return homePath / "Library" / "Application Support" / "Genogramme";
#elif defined(_WIN32)
  const char* appData = std::getenv("APPDATA");
  return std::filesystem::path(appData && *appData ? appData : ".") / "Genogramme";
#else
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  return (dataHome && *dataHome ? std::filesystem::path(dataHome) : homePath / ".local" / "share") / "genogramme";
#endif
}

}  // namespace

std::filesystem::path profileFolder() {
  const char* overridden = std::getenv("GENOGRAMME_PROFILE");
  const std::filesystem::path folder = overridden && *overridden ? std::filesystem::path(overridden) : defaultFolder();
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  return folder;
}

}  // namespace geno::platform
