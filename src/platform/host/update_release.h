#pragma once

// The release description served at the update endpoint, and what it
// offers to this build. Pure: no network, no files.
//
// The description is a JSON object:
//
//   {
//     "version": "0.15.0",
//     "notes": "…", "pub_date": "…",          (optional, not read)
//     "platforms": {
//       "linux-x86_64": {"url": "https://…/genogramme_0.15.0_amd64.deb",
//                        "signature": "<minisign signature file, or its base64 text>"},
//       "darwin-aarch64": {…}
//     }
//   }

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace geno::platform {

// A failure of the update channel; its message is a catalogue text for the person.
class UpdateFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Raises the failure with the catalogue text of `key` ("maj.err.…").
[[noreturn]] void failUpdate(std::string_view key);

// What a release description offers to this build.
struct ReleaseOffer {
  std::string version;
  std::string url;        // https only
  std::string signature;  // minisign signature of the package
};

// More than this is not a release description (it is read no further).
inline constexpr std::size_t kMaxReleaseDescriptionBytes = 64 * 1024;

// This build's key in the description's "platforms": "linux-x86_64",
// "darwin-aarch64", "windows-x86_64" …
std::string_view updateTarget();

// Orders two versions by semantic-versioning precedence (a pre-release
// comes before its release; build metadata is ignored): negative, zero or
// positive. Nothing when either is not a version.
std::optional<int> compareVersions(std::string_view a, std::string_view b);

// The offer of the description for `target`, or nothing when its version is
// not newer than `currentVersion`. Fails with maj.err.description when the
// text is not a valid description (not JSON, too long, a version that is not
// one, a package that is not on https, no signature), and with
// maj.err.systeme when a newer release has no package for `target`.
std::optional<ReleaseOffer> readReleaseDescription(std::string_view text, std::string_view currentVersion,
                                                   std::string_view target);

}  // namespace geno::platform
