/*
 * Reads, stores and deletes settings, opening the database anew for each call. Both changes follow
 * one path: open, begin a transaction, alter the row, commit.
 */
#include "platform/store/settings_store.h"

#include "platform/store/rows.h"

namespace geno::platform {

SettingsStore::SettingsStore(StoreOptions options) : options_(std::move(options)) {}

std::optional<Json> SettingsStore::getSetting(std::string_view key) const {
  Database db = openStore(options_);
  return readSettingRow(db, key);
}

void SettingsStore::putSetting(std::string_view key, const Json& value) const {
  Database db = openStore(options_);
  // The hook runs before the transaction exists, so if it throws here there is nothing to undo.
  writeStep(options_, "begin");
  WriteTransaction transaction(db);
  putSettingRow(db, options_, key, value);
  writeStep(options_, "commit");
  transaction.commit();
}

void SettingsStore::deleteSetting(std::string_view key) const {
  Database db = openStore(options_);
  writeStep(options_, "begin");
  WriteTransaction transaction(db);
  deleteSettingRow(db, options_, key);
  writeStep(options_, "commit");
  transaction.commit();
}

}  // namespace geno::platform
