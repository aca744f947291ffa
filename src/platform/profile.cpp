#include "platform/profile.h"

#include <sys/stat.h>

#include <cstdlib>
#include <system_error>

#include "core/version.h"

namespace geno::platform {
namespace {

// The per-user data folder of the platform, holding one folder per program.
std::filesystem::path dataHome() {
  const char* home = std::getenv("HOME");
  const std::filesystem::path homePath = home && *home ? home : ".";
#if defined(__APPLE__)
  return homePath / "Library" / "Application Support";
#elif defined(_WIN32)
  const char* appData = std::getenv("APPDATA");
  return appData && *appData ? std::filesystem::path(appData) : homePath;
#else
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  return dataHome && *dataHome ? std::filesystem::path(dataHome) : homePath / ".local" / "share";
#endif
}

// Where earlier versions kept the profile, before it took the program's identifier.
std::filesystem::path legacyFolder(const std::filesystem::path& home) {
#if defined(__APPLE__) || defined(_WIN32)
  return home / "Genogramme";
#else
  return home / "genogramme";
#endif
}

}  // namespace

std::filesystem::path profileLocation() {
  const char* overridden = std::getenv("GENOGRAMME_PROFILE");
  return overridden && *overridden ? std::filesystem::path(overridden) : dataHome() / kAppId;
}

std::filesystem::path defaultProfileFolder() {
  const std::filesystem::path home = dataHome();
  const std::filesystem::path current = home / kAppId;
  const std::filesystem::path legacy = legacyFolder(home);
  std::error_code error;
  if (std::filesystem::exists(current, error) || !std::filesystem::is_directory(legacy, error)) return current;
  // One rename in the same parent folder: the whole profile moves at once or
  // stays where it was. When it cannot move (or another start moved it
  // first), the profile is read where it is.
  std::filesystem::rename(legacy, current, error);
  if (!error || std::filesystem::exists(current, error)) return current;
  return legacy;
}

std::filesystem::path profileFolder() {
  const char* overridden = std::getenv("GENOGRAMME_PROFILE");
  const bool isDefault = !(overridden && *overridden);
  const std::filesystem::path folder = isDefault ? defaultProfileFolder() : std::filesystem::path(overridden);
  std::error_code ignored;
  if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path(), ignored);
  // The database holds the vault's salt and wrapped key: no other account
  // of the machine may read it, whatever the umask. A folder that exists is
  // tightened only when it is the program's own default one (an overriding
  // path may name a shared folder).
  const bool created = ::mkdir(folder.c_str(), 0700) == 0;
  if (created || isDefault) ::chmod(folder.c_str(), 0700);
  return folder;
}

}  // namespace geno::platform
