#include "platform/host/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/host/host_files.h"

namespace geno::platform {
namespace {

constexpr mode_t kOwnerOnly = 0600;
constexpr std::string_view kTemporarySuffix = ".tmp";
// A write holds a lock on its temporary file from just after creating it to
// its end, and the system drops the lock when the process dies: an unlocked
// temporary file belongs to no write in progress, once it is older than the
// moment between its creation and its lock.
constexpr auto kUnlockedGrace = std::chrono::seconds(2);
// The names the program gives the files it writes on its own (exports,
// backups): their temporaries are ours wherever they lie.
constexpr std::string_view kOwnNamePrefix = "genogramme-";

std::string systemError(int code) { return std::strerror(code); }

constexpr std::string_view kSymbolicLink = "the target is a symbolic link; nothing was written";
constexpr std::string_view kNotRegular = "the target is not a regular file; nothing was written";

std::string temporaryName(const std::filesystem::path& target) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  return "." + target.filename().string() + "." + std::to_string(random() % 1000000000ULL) + std::string(kTemporarySuffix);
}

// Why the target cannot be replaced, or nothing when it is absent or a
// regular file (its mode then given in `mode`).
std::optional<std::string> targetProblem(const std::filesystem::path& path, std::optional<mode_t>& mode) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return std::nullopt;
    return systemError(errno);
  }
  if (S_ISLNK(info.st_mode)) return std::string(kSymbolicLink);
  if (S_ISDIR(info.st_mode)) return systemError(EISDIR);
  if (!S_ISREG(info.st_mode)) return std::string(kNotRegular);
  mode = info.st_mode & 07777;
  return std::nullopt;
}

// Whether a name is one of writeFileAtomically's temporary names.
bool isTemporaryName(std::string_view name, std::string_view namePrefix) {
  if (name.size() < 8 || name.front() != '.' || !name.ends_with(kTemporarySuffix)) return false;
  if (!name.substr(1).starts_with(namePrefix)) return false;
  name.remove_suffix(kTemporarySuffix.size());
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot < 2 || dot + 1 == name.size()) return false;
  for (const char c : name.substr(dot + 1)) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Removes the temporary files of `folder` that `isOurs` accepts and that no
// live write holds.
template <typename Predicate>
void sweep(const std::filesystem::path& folder, Predicate isOurs) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  const int dirFd = ::dirfd(dir);
  const auto now = std::chrono::system_clock::now();
  while (const dirent* entry = ::readdir(dir)) {
    if (!isOurs(std::string_view(entry->d_name))) continue;
    const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info {};
    const bool stale = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                       now - std::chrono::system_clock::from_time_t(info.st_mtime) >= kUnlockedGrace &&
                       ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (stale) ::unlinkat(dirFd, entry->d_name, 0);
    ::close(fd);
  }
  ::closedir(dir);
}

}  // namespace

std::optional<std::string> writeFileAtomically(const std::filesystem::path& path, std::string_view content) {
  std::optional<mode_t> existingMode;
  if (auto problem = targetProblem(path, existingMode)) return problem;

  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  const std::filesystem::path temporary = folder / temporaryName(path);
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kOwnerOnly);
  if (fd < 0) return systemError(errno);
  // Marks the file as a write in progress for the sweeps of other writes.
  ::flock(fd, LOCK_EX | LOCK_NB);
  const auto failWith = [&](int code, bool open) {
    if (open) ::close(fd);
    ::unlink(temporary.c_str());
    return std::optional<std::string>(systemError(code));
  };

  // The umask may have taken bits away from a new file, and an existing one
  // keeps its own mode.
  if (::fchmod(fd, existingMode.value_or(kOwnerOnly)) != 0) return failWith(errno, true);
  const char* data = content.data();
  std::size_t left = content.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return failWith(errno, true);
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  if (::fsync(fd) != 0) return failWith(errno, true);
  if (::close(fd) != 0) return failWith(errno, false);
  if (::rename(temporary.c_str(), path.c_str()) != 0) return failWith(errno, false);
  // Make the rename itself durable.
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  // Temporary files that killed writes left here: of this file, and of the
  // files the program names itself.
  const std::string ownName = path.filename().string() + ".";
  sweep(folder,
        [&](std::string_view name) { return isTemporaryName(name, ownName) || isTemporaryName(name, kOwnNamePrefix); });
  return std::nullopt;
}

void sweepStaleTemporaryFiles(const std::filesystem::path& folder, std::string_view namePrefix) {
  sweep(folder, [&](std::string_view name) { return isTemporaryName(name, namePrefix); });
}

std::string writeFailureCause(std::string_view failure) {
  if (failure == kExtensionRefused) return "canevas.err.cause.extension";
  if (failure == kSymbolicLink || failure == kNotRegular || failure == systemError(EISDIR)) return "canevas.err.cause.pasFichier";
  for (const auto& [code, key] : {std::pair{EACCES, "canevas.err.cause.droits"}, {EPERM, "canevas.err.cause.droits"},
                                  {ENOSPC, "canevas.err.cause.plein"}, {EDQUOT, "canevas.err.cause.plein"},
                                  {EFBIG, "canevas.err.cause.plein"}, {EROFS, "canevas.err.cause.lectureSeule"},
                                  {ENOENT, "canevas.err.cause.absent"}, {ENOTDIR, "canevas.err.cause.absent"}}) {
    if (failure == systemError(code)) return key;
  }
  return {};
}

std::optional<std::string> readWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return buffer.str();
}

}  // namespace geno::platform
