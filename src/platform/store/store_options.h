#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

#include "core/base/iso_time.h"

namespace geno::platform {

class LocalStore;

// Where and how the dossier store works. The program uses `profile()`;
// tests point it at their own file, clock and random source.
struct StoreOptions {
  std::filesystem::path databaseFile;
  Clock clock = systemNow;
  // A uniform random fraction in [0, 1), as the identifiers' suffix wants it.
  std::function<double()> randomFraction;
  // The local store holding the earlier generation's data; the profile's when null.
  LocalStore* localStore = nullptr;
  // Called before each write step ("begin", "put patients", "put settings",
  // "delete patients", "delete settings", "commit"): tests throw or end the
  // process here to interrupt a write at every point.
  std::function<void(std::string_view step)> beforeWrite;
  // Writes go through a rollback journal rather than the write-ahead log,
  // when no other connection holds the log: the commit writes the new pages
  // into the file itself and deletes the journal of the old ones, so that the
  // file never holds the old content beside the committed new one. The
  // vault's setup writes so: with the log, the plain pages stay in the file
  // from the commit to the next checkpoint.
  bool rollbackJournal = false;

  static StoreOptions profile();
};

}  // namespace geno::platform
