#pragma once

// Verification of a downloaded update against the maker's minisign (Ed25519)
// public key. Nothing is installed unless this says yes. Pure: no network,
// no files.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/host/update_settings.h"

namespace geno::platform {

struct MinisignPublicKey {
  std::array<std::uint8_t, 8> keyId{};
  std::array<std::uint8_t, 32> key{};
};

// Reads the base64 text of a public-key file: a comment line, then the
// 42-byte key record ("Ed", key id, key) in base64.
std::optional<MinisignPublicKey> parseUpdatePublicKey(std::string_view base64Text);

// True when `signature` — the text of a minisign signature file, or its
// base64 form as release descriptions carry it — is a valid signature of
// `package` by that key, trusted comment included. Accepts both the
// prehashed (BLAKE2b-512) and the original signature kinds.
bool verifyUpdateSignature(std::string_view publicKeyBase64, std::string_view package, std::string_view signature);

}  // namespace geno::platform
