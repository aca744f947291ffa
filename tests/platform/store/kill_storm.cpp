/*
 * Forks a child that rewrites the dossiers without pause and, once it is killed, compares the
 * database with the child's own account of what it saved. The two processes share the database
 * file and a pipe: the child sends a line after a save returns, and the parent replays the lines
 * into the last known version of a dossier. Versions count up from 0 and fix the content of the
 * nodes, so a stored record shows both its age and whether it is intact. Setup must be over before
 * the fork, and the writer dead before the checks.
 */
#include "kill_storm.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <sstream>
#include <thread>

#include "platform/store/database.h"
#include "platform/store/dossier_store.h"
#include "platform/store/local_store.h"
#include "platform/vault/vault.h"

namespace geno::test {
namespace {

using platform::Json;
constexpr int kDossiers = 4;
constexpr std::string_view kPassword = "tempête-de-sauvegardes";

// Version v of a dossier: its size and content both follow from v, so a
// record stitched from two versions cannot pass for one.
Json withVersion(Json record, int version) {
  record["version"] = version;
  Json nodes = Json::array();
  // The node count runs from 1 to 40 and starts again, so saves both grow and shrink a record:
  // version 39 has 40 nodes of 'n' notes, version 40 has a single node of 'o'.
  for (int i = 0; i <= version % 40; ++i) {
    nodes.push_back(
        {{"id", "n" + std::to_string(i)}, {"data", {{"note", std::string(200, char('a' + version % 26))}}}});
  }
  record["nodes"] = nodes;
  return record;
}

// Rebuilds the nodes from the record's own version and compares. The other fields come from the
// record itself, so they cannot make the result false.
bool isWholeVersion(const Json& record) {
  const int version = record.value("version", -1);
  if (version < 0) return false;
  return withVersion(record, version) == record;
}

// The options keep a pointer to `local`, which must outlive them.
platform::StoreOptions optionsIn(const std::filesystem::path& folder, platform::LocalStore& local) {
  platform::StoreOptions options;
  options.databaseFile = folder / std::string(platform::kDatabaseFileName);
  options.localStore = &local;
  return options;
}

// Runs in the child and leaves through _exit, so the exit handlers and buffered output inherited
// from the parent are not run a second time.
[[noreturn]] void writeForever(const platform::StoreOptions& options, int reportFd) {
  platform::Vault vault(options, platform::VaultOptions{1000});
  if (!vault.unlockVault(kPassword)) _exit(2);
  platform::DossierStore store(vault, options);
  std::vector<Json> records = store.readAllDossiers();
  for (int n = 0;; ++n) {
    Json& record = records[n % records.size()];
    record = withVersion(record, record["version"].get<int>() + 1);
    store.saveDossier(record);
    // Sent after the save has returned, never before: a reported version is one the database must
    // still hold. "2 7" says that the third record reached version 7.
    const std::string line =
        std::to_string(n % records.size()) + " " + std::to_string(record["version"].get<int>()) + "\n";
    if (write(reportFd, line.data(), line.size()) < 0) _exit(3);
  }
}

}  // namespace

StormOutcome runKillStorm(const std::filesystem::path& folder, std::chrono::milliseconds killAfter) {
  platform::LocalStore local(folder / "local-storage.json");
  const platform::StoreOptions options = optionsIn(folder, local);
  std::vector<std::string> ids;
  {
    // The vault and the store end with this block, before the fork, because an SQLite connection
    // must not be carried into a child process.
    platform::Vault vault(options, platform::VaultOptions{1000});
    vault.setupVault(kPassword, false);
    platform::DossierStore store(vault, options);
    for (int i = 0; i < kDossiers; ++i) {
      const Json created = store.createDossier({"Personne", std::to_string(i), ""});
      store.saveDossier(withVersion(created, 0));
      ids.push_back(created["id"].get<std::string>());
    }
  }

  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {"no pipe", 0};
  const pid_t child = fork();
  if (child < 0) return {"no fork", 0};
  if (child == 0) {
    close(pipeFds[0]);
    try {
      // An exception must not unwind past this point, or the child would carry on as a second copy
      // of the caller.
      writeForever(options, pipeFds[1]);
    } catch (...) {
      _exit(4);
    }
  }
  // While the parent held its own write end open, the read loop below would never see the end of
  // the pipe.
  close(pipeFds[1]);
  std::this_thread::sleep_for(killAfter);
  kill(child, SIGKILL);
  std::string reports;
  char buffer[4096];
  // What the child wrote stays readable after its death; read returns 0 once that is drained.
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
    reports.append(buffer, static_cast<std::size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);

  StormOutcome outcome;
  if (!WIFSIGNALED(status)) {
    outcome.problem = "the writer stopped on its own (status " + std::to_string(status) + ")";
    return outcome;
  }
  // The reads happen in key order; the writer's index follows the same order.
  std::map<std::string, int> lastReturned;
  std::vector<std::string> sortedIds = ids;
  std::ranges::sort(sortedIds);
  // Setup saved version 0, so a dossier without any report may hold 0 or 1.
  for (const std::string& id : sortedIds) lastReturned[id] = 0;
  std::istringstream lines(reports);
  for (int index, version; lines >> index >> version;) {
    lastReturned[sortedIds.at(index)] = version;
    ++outcome.savesReturned;
  }

  try {
    platform::Database db = platform::Database::open(options.databaseFile);
    platform::Statement check = db.prepare("PRAGMA integrity_check");
    if (!check.step() || check.text(0) != "ok") {
      outcome.problem = "integrity check: " + check.text(0).value_or("?");
      return outcome;
    }
    platform::Vault vault(options, platform::VaultOptions{1000});
    if (!vault.unlockVault(kPassword)) {
      outcome.problem = "the vault no longer opens";
      return outcome;
    }
    const std::vector<Json> records = platform::DossierStore(vault, options).readAllDossiers();
    if (records.size() != ids.size()) {
      outcome.problem = "expected " + std::to_string(ids.size()) + " dossiers, found " + std::to_string(records.size());
      return outcome;
    }
    for (const Json& record : records) {
      const std::string id = record["id"].get<std::string>();
      // The kill can strike between a save and its report, so one version beyond the last report
      // is accepted. With 7 reported, 7 and 8 pass, while 6 means a lost save.
      const int stored = record.value("version", -1);
      const int last = lastReturned[id];
      if (!isWholeVersion(record)) {
        outcome.problem = id + ": a record that is no whole version";
      } else if (stored != last && stored != last + 1) {
        outcome.problem =
            id + ": version " + std::to_string(stored) + " stored after " + std::to_string(last) + " had been saved";
      }
      if (!outcome.problem.empty()) return outcome;
    }
  } catch (const std::exception& error) {
    outcome.problem = std::string("after the kill: ") + error.what();
  }
  return outcome;
}

}  // namespace geno::test
