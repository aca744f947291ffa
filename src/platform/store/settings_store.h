#pragma once

// The "settings" table: one JSON value per key (the vault configuration, the
// automatic-lock delay, the backup folder …). Settings are never sealed: none
// of them holds dossier content.

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "platform/store/store_options.h"

namespace geno::platform {

class SettingsStore {
 public:
  explicit SettingsStore(StoreOptions options = StoreOptions::profile());

  // The stored value, or nothing when the key is absent. Throws Failure.
  std::optional<nlohmann::ordered_json> getSetting(std::string_view key) const;
  // Each write is one committed transaction. Throws Failure.
  void putSetting(std::string_view key, const nlohmann::ordered_json& value) const;
  void deleteSetting(std::string_view key) const;

 private:
  StoreOptions options_;
};

}  // namespace geno::platform
