#pragma once

// The stored vault configuration (setting "vault-config") and the sealed
// forms the vault writes: sealed dossier records and encrypted export
// wrappers. Field names and order are those files already carry.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/vault/crypto.h"

namespace geno::platform {

using Json = nlohmann::ordered_json;

inline constexpr std::string_view kVaultConfigKey = "vault-config";

// Version 2: one random master key seals everything; it is stored wrapped
// under the password and, optionally, under the recovery code.
struct VaultConfigV2 {
  int iterations = kIterations;
  WrappedKey password;
  std::optional<WrappedKey> recovery;
};

// Version 1, written by earlier versions of the program and only read to be
// upgraded: dossiers were sealed directly with the password's key, and
// `verifier` holds kVersion1Verifier under that key.
struct VaultConfigV1 {
  std::string salt;
  int iterations = 0;
  CipherPair verifier;
};

inline constexpr std::string_view kVersion1Verifier = "genogramme-verifier";

using VaultConfig = std::variant<VaultConfigV1, VaultConfigV2>;

// Any stored value whose `version` is not 2 is a version-1 configuration;
// members that are missing or of the wrong kind read as empty, which no
// password opens.
VaultConfig vaultConfigFromJson(const Json& value);
Json toJson(const VaultConfigV2& config);

Json toJson(const CipherPair& pair);
Json toJson(const WrappedKey& entry);
CipherPair cipherPairFromJson(const Json& value);
WrappedKey wrappedKeyFromJson(const Json& value);

// An iteration count as files carry it: a whole number from 1 to 2,000,000,
// or a text holding one.
std::optional<int> iterationCount(const Json& value);

// The sealed form of a plain dossier record: {id, updatedAt, vault: 2, iv,
// data}, the ciphertext bound to the dossier's id (authenticated with it), so
// that a ciphertext moved to another row no longer opens. Records sealed
// before, {vault: 1}, carry no binding and keep opening as they did.
Json sealedRecord(const AesKey& key, const Json& record, const RandomFill& random = secureRandom);
bool isSealedRecord(const Json& stored);
// Whether a stored value carries sealed data, its marker intact or not: a
// `vault`, `iv` or `data` member, none of which a plain dossier record has.
// A sealed row whose marker was changed or removed is such a value; it is
// unreadable, never a plain dossier with empty names.
bool carriesSealedData(const Json& stored);
// The plain record inside a sealed one, or its text; throws Failure when the
// key does not open it.
Json openedRecord(const AesKey& key, const Json& stored);
std::string openedText(const AesKey& key, const Json& stored);

// The encrypted export wrapper (version 2) of an export text, two-space
// indented: {app, vault: 2, kdf: {iterations}, password, iv, data, recovery?}.
std::string exportWrapperText(const VaultConfigV2& config, const AesKey& masterKey, std::string_view text,
                              const RandomFill& random = secureRandom);

// A version-2 wrapper under a fresh master key wrapped under `password`
// alone: a file that opens anywhere with that password.
std::string sealWithNewKey(std::string_view text, std::string_view password, int iterations = kIterations,
                           const RandomFill& random = secureRandom);

// The text inside a wrapper (version 2, or version 1 sealed directly with the
// password's key), opened with a password. Throws Failure
// `coffre.err.dechiffrement` for an unusable iteration count, a wrong
// password or an altered file.
std::string openWrapperWithPassword(const Json& wrapper, std::string_view password);

}  // namespace geno::platform
