#pragma once

// A profile of its own for one platform test: the database file, the local
// store and an optional write hook, plus a look at what is really on disk.

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/atomic_file.h"
#include "platform/store/database.h"
#include "platform/store/dossier_store.h"
#include "platform/store/local_store.h"
#include "platform/vault/vault.h"
#include "support/temp_folder.h"

namespace geno::test {

using Json = nlohmann::ordered_json;

inline std::string vaultFixture(const std::string& name) {
  return platform::readWholeFile(std::string(GENOGRAMME_FIXTURES) + "/vault/" + name).value();
}

class StoreProfile {
 public:
  StoreProfile() = default;
  explicit StoreProfile(std::function<void(std::string_view)> beforeWrite) : hook_(std::move(beforeWrite)) {}

  const std::filesystem::path& folder() const { return folder_.path(); }
  platform::LocalStore& local() const { return local_; }

  platform::StoreOptions options() const {
    platform::StoreOptions options;
    options.databaseFile = folder_ / std::string(platform::kDatabaseFileName);
    options.localStore = &local_;
    options.beforeWrite = hook_;
    return options;
  }
  // A vault of this profile as a fresh start of the program sees it; quick
  // key derivation.
  platform::Vault vault() const { return platform::Vault(options(), platform::VaultOptions{1000}); }
  platform::DossierStore store(platform::Vault& vault) const { return platform::DossierStore(vault, options()); }

  // The stored rows of "patients" as they are on disk, in key order.
  std::vector<Json> rows() const {
    platform::Database db = platform::Database::open(options().databaseFile);
    platform::Statement statement = db.prepare("SELECT record FROM patients ORDER BY id");
    std::vector<Json> rows;
    while (statement.step()) rows.push_back(Json::parse(*statement.text(0)));
    return rows;
  }
  void insertRow(const std::string& id, const std::string& text) const {
    platform::Database db = platform::Database::open(options().databaseFile);
    db.prepare("INSERT OR REPLACE INTO patients (id, record) VALUES (?1, ?2)").bind(1, id).bind(2, text).step();
  }
  void insertRow(const Json& record) const { insertRow(record["id"].get<std::string>(), record.dump()); }

  // Every byte the database keeps: the file, its log and its index.
  std::string everyByte() const {
    std::string bytes;
    for (const char* suffix : {"", "-wal", "-shm"}) {
      bytes += platform::readWholeFile(options().databaseFile.string() + suffix).value_or("");
    }
    return bytes;
  }

  std::string integrityCheck() const {
    platform::Database db = platform::Database::open(options().databaseFile);
    platform::Statement check = db.prepare("PRAGMA integrity_check");
    return check.step() ? check.text(0).value_or("") : "";
  }

 private:
  TempFolder folder_;
  mutable platform::LocalStore local_{folder_ / "local-storage.json"};
  std::function<void(std::string_view)> hook_;
};

}  // namespace geno::test
