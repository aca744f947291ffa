#pragma once

// A process killed at a random moment while it saves dossiers as fast as it
// can must leave a database that opens, passes SQLite's integrity check and
// holds, for every dossier, the last version whose save had returned or the
// one being written at the time — whole, never a mix.

#include <chrono>
#include <filesystem>
#include <string>

namespace geno::test {

struct StormOutcome {
  std::string problem;  // empty when every check held
  int savesReturned = 0;
};

// One run in `folder` (empty): sets up a vault and four dossiers, forks a
// writer, kills it with SIGKILL after `killAfter`, then checks.
StormOutcome runKillStorm(const std::filesystem::path& folder, std::chrono::milliseconds killAfter);

}  // namespace geno::test
