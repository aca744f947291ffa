#pragma once

// Reading the JSON text of anything this program keeps (database rows, the
// local store, decrypted records): the one exact reader the files go
// through, which never recurses however deep the text, then a check that it
// is no deeper than a genogram file may be. Only then does it become an
// nlohmann value, whose copies, comparisons and writing recurse: a planted
// or damaged row a hundred thousand levels deep is unreadable, not a crash.

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace geno::platform {

// Nothing when the text is not JSON or nests deeper than a file may.
std::optional<nlohmann::ordered_json> parseStoredJson(std::string_view text);

}  // namespace geno::platform
