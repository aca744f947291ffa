#pragma once

// The signed self-update: reads the release description at the endpoint,
// downloads the package it names, verifies its minisign signature with the
// built-in public key and hands the verified package to the system's
// installer. The network is used only inside check() and install(), that is
// only when the person asks. Both block their calling thread (the settings
// run them off the interface thread) and fail with an UpdateFailure whose
// message is a catalogue text.
//
// Nothing is written anywhere but a private temporary folder, removed once
// the installer is done or anything failed.

#include <QList>
#include <QSslCertificate>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "platform/host/update_release.h"

namespace geno::platform {

struct UpdateChannelOptions {
  std::string endpoint;         // kUpdateEndpoint when empty
  std::string publicKey;        // kUpdatePublicKey when empty
  std::string target;           // updateTarget() when empty
  std::string currentVersion;   // kAppVersion when empty
  std::filesystem::path temporaryRoot;  // the system's temporary folder when empty
  // Installs the verified package and returns once done with the file;
  // fails with an UpdateFailure. The system's installer when empty.
  std::function<void(const std::filesystem::path& package)> installer;
  // Certificate authorities trusted besides the system's (tests).
  QList<QSslCertificate> extraAuthorities;
  std::uint64_t maxPackageBytes = std::uint64_t{1} << 29;  // 512 MiB
  // A transfer that moves no byte for this long is abandoned.
  std::chrono::milliseconds stallTimeout{30'000};
};

class UpdateChannel {
 public:
  explicit UpdateChannel(UpdateChannelOptions options = {});

  // The version on offer, or nothing when this build is the latest.
  std::optional<std::string> check();
  // Downloads, verifies and installs the offer of the last check (checking
  // again when there was none for this version).
  void install(const std::string& version);

 private:
  std::optional<std::string> checkLocked();

  UpdateChannelOptions options_;
  std::mutex mutex_;  // one check or installation at a time
  std::optional<ReleaseOffer> offer_;
};

// The system's installer: waits for it and fails with maj.err.installation
// when it does not finish well (the person cancelled, no permission …).
void runSystemInstaller(const std::filesystem::path& package);

// The file name extension of this system's packages (".deb", ".pkg", ".msi").
std::string_view packageExtension();

}  // namespace geno::platform
