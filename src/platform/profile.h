#pragma once

#include <filesystem>

namespace geno::platform {

// The folder holding the user's database and local store: the value of
// GENOGRAMME_PROFILE when set, otherwise the platform's per-user data folder
// (for instance ~/.local/share/genogramme). Created when missing.
std::filesystem::path profileFolder();

}  // namespace geno::platform
