#pragma once

#include <filesystem>

namespace geno::platform {

// The folder holding the user's database and local store: the value of
// GENOGRAMME_PROFILE when set, otherwise the default below. Created when
// missing, readable by its owner only (0700).
std::filesystem::path profileFolder();

// The program's folder, named by its identifier, in the platform's per-user
// data folder (~/.local/share/fr.vardelune.Genogramme on Linux). A profile
// left by an earlier version in the old folder (~/.local/share/genogramme)
// is moved here the first time, unless this folder exists already.
std::filesystem::path defaultProfileFolder();

// Where the profile folder is, without creating or moving anything (for
// texts that name it).
std::filesystem::path profileLocation();

}  // namespace geno::platform
