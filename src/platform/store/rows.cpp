/*
 * Opens the database and reads, replaces or deletes single settings rows by key, with each value
 * kept as JSON text. Both changing functions announce their step to the hook before touching the
 * table. They begin no transaction themselves, so grouping changes is up to the caller.
 */
#include "platform/store/rows.h"

#include "platform/failure.h"
#include "platform/profile.h"
#include "platform/store/stored_json.h"

namespace geno::platform {

StoreOptions StoreOptions::profile() {
  StoreOptions options;
  options.databaseFile = profileFolder() / kDatabaseFileName;
  return options;
}


Database openStore(const StoreOptions& options) { return Database::open(options.databaseFile); }

void writeStep(const StoreOptions& options, std::string_view step) {
  // Calling an empty std::function throws, so the hook is tested first.
  if (options.beforeWrite) options.beforeWrite(step);
}

// Nothing means no row or no text in it; text that does not parse throws, so damage is not
// mistaken for absence.
std::optional<Json> readSettingRow(Database& db, std::string_view key) {
  Statement statement = db.prepare("SELECT value FROM settings WHERE key = ?1");
  statement.bind(1, key);
  if (!statement.step()) return std::nullopt;
  const auto text = statement.text(0);
  if (!text) return std::nullopt;
  auto value = parseStoredJson(*text);
  if (!value) throw Failure("the setting \"" + std::string(key) + "\" is not readable JSON");
  return value;
}

void putSettingRow(Database& db, const StoreOptions& options, std::string_view key, const Json& value) {
  writeStep(options, "put settings");
  db.prepare("INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)")
      .bind(1, key)
      .bind(2, jsonText(value))
      .step();
}

void deleteSettingRow(Database& db, const StoreOptions& options, std::string_view key) {
  writeStep(options, "delete settings");
  db.prepare("DELETE FROM settings WHERE key = ?1").bind(1, key).step();
}

}  // namespace geno::platform
