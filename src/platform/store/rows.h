#pragma once

// The rows of the store's tables as JSON values; shared by the settings and
// dossier stores so that both write and read values the same way.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/store/database.h"
#include "platform/store/dossier_record.h"
#include "platform/store/store_options.h"

namespace geno::platform {

Database openStore(const StoreOptions& options);

// Runs the test hook of a write step.
void writeStep(const StoreOptions& options, std::string_view step);

std::optional<Json> readSettingRow(Database& db, std::string_view key);
void putSettingRow(Database& db, const StoreOptions& options, std::string_view key, const Json& value);
void deleteSettingRow(Database& db, const StoreOptions& options, std::string_view key);

}  // namespace geno::platform
