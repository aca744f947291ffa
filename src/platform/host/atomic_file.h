#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace geno::platform {

// Replaces the whole content of a file, or creates it, so that a reader (or
// a crash) sees either the old content or the new one, never half of it: the
// bytes go to a temporary file in the same folder, are flushed to disk, and
// the temporary file is renamed over the target. Returns the operating
// system's description of the failure, or nothing on success. The folder
// must exist; it is never created.
std::optional<std::string> writeFileAtomically(const std::filesystem::path& path, std::string_view content);

// The whole content of a file, or nothing when it cannot be read.
std::optional<std::string> readWholeFile(const std::filesystem::path& path);

}  // namespace geno::platform
