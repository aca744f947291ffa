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
//
// - A new file is readable by its owner only (0600), whatever the umask:
//   these are clinical records. A file that exists keeps its mode.
// - Only a regular file is replaced. A directory, FIFO, device or socket at
//   the target is refused, and so is a symbolic link: renaming over it would
//   silently turn the link into a file, and following it would let a link
//   planted in a shared folder send the record anywhere the user can write.
// - The temporary file is removed on every failure. One left by a killed
//   process is removed by the next write into the same folder, when it is a
//   temporary of the same file or of a file the program names itself
//   ("genogramme-..."), or by sweepStaleTemporaryFiles.
std::optional<std::string> writeFileAtomically(const std::filesystem::path& path, std::string_view content);

// Removes from a folder the temporary files that writeFileAtomically left
// when its process was killed mid-write (".NAME.DIGITS.tmp" where NAME starts
// with `namePrefix`), once no write holds them. Nothing else is touched;
// failures are ignored.
void sweepStaleTemporaryFiles(const std::filesystem::path& folder, std::string_view namePrefix);

// What a failure of writeFileAtomically comes from, in words a person can act
// on: a catalogue key of the `canevas.err.cause` family, or empty when the
// system's own description is all there is.
std::string writeFailureCause(std::string_view failure);

// The whole content of a file, or nothing when it cannot be read.
std::optional<std::string> readWholeFile(const std::filesystem::path& path);

}  // namespace geno::platform
