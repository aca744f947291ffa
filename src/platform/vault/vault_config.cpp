/*
 * Turns vault configurations, sealed dossier records and encrypted export wrappers into JSON and
 * back, and does the sealing and opening around them. Configurations are read leniently: a member
 * that is missing or of the wrong kind becomes an empty text or a zero count instead of a failure.
 * Records are sealed and opened with a key the caller already holds. Wrappers carry their own
 * wrapped key, so sealWithNewKey and openWrapperWithPassword need nothing but the password.
 */
#include "platform/vault/vault_config.h"

#include <algorithm>
#include <cmath>

#include "core/base/number_text.h"
#include "platform/failure.h"
#include "platform/store/dossier_store.h"
#include "platform/store/rows.h"
#include "platform/store/stored_json.h"

namespace geno::platform {
namespace {

// Compared as a double, before the cast to int, so that a huge number in a file is refused instead
// of overflowing the cast.
constexpr double kMaxIterations = 2'000'000;

// The result points into `object` and holds only while that value lives unchanged; a value that is
// not an object reads as having no members.
const Json* member(const Json& object, std::string_view name) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(name);
  return found == object.end() ? nullptr : &*found;
}

std::string textMember(const Json& object, std::string_view name) {
  const Json* value = member(object, name);
  return value && value->is_string() ? value->get<std::string>() : std::string();
}

CipherPair pairOf(const Json& object) { return {textMember(object, "iv"), textMember(object, "data")}; }

}  // namespace

Json toJson(const CipherPair& pair) { return Json{{"iv", pair.iv}, {"data", pair.data}}; }

Json toJson(const WrappedKey& entry) { return Json{{"salt", entry.salt}, {"wrapped", toJson(entry.wrapped)}}; }

CipherPair cipherPairFromJson(const Json& value) { return pairOf(value); }

WrappedKey wrappedKeyFromJson(const Json& value) {
  const Json* wrapped = member(value, "wrapped");
  return {textMember(value, "salt"), wrapped ? pairOf(*wrapped) : CipherPair{}};
}

// 600000 and 600000.0 both pass; 0, 1.5 and 2000001 give nothing. A NaN is refused by the floor
// comparison, being unequal even to itself.
std::optional<int> iterationCount(const Json& value) {
  std::optional<double> number;
  if (value.is_number()) number = value.get<double>();
  if (value.is_string()) number = parseNumber(value.get<std::string>());
  if (!number || *number < 1 || *number > kMaxIterations || std::floor(*number) != *number) return std::nullopt;
  return static_cast<int>(*number);
}

VaultConfig vaultConfigFromJson(const Json& value) {
  const Json* version = member(value, "version");
  const Json* iterations = member(value, "iterations");
  const int count = iterations ? iterationCount(*iterations).value_or(0) : 0;
  if (version && version->is_number() && *version == 2) {
    VaultConfigV2 config;
    config.iterations = count;
    if (const Json* password = member(value, "password")) config.password = wrappedKeyFromJson(*password);
    // toJson writes `recovery` as null when there is no code; the object test reads that back as
    // no recovery rather than as an empty wrapped key.
    if (const Json* recovery = member(value, "recovery"); recovery && recovery->is_object()) {
      config.recovery = wrappedKeyFromJson(*recovery);
    }
    return config;
  }
  VaultConfigV1 config;
  config.salt = textMember(value, "salt");
  config.iterations = count;
  if (const Json* verifier = member(value, "verifier")) config.verifier = pairOf(*verifier);
  return config;
}

Json toJson(const VaultConfigV2& config) {
  return Json{
      {"version", 2},
      {"iterations", config.iterations},
      {"password", toJson(config.password)},
      {"recovery", config.recovery ? toJson(*config.recovery) : Json(nullptr)},
  };
}

namespace {

constexpr int kUnboundRecord = 1;
constexpr int kBoundRecord = 2;

// What a bound record's ciphertext is authenticated with.
std::string bindingOf(const Json& record) {
  const Json* id = member(record, "id");
  if (!id || !id->is_string()) throw Failure("a sealed dossier record needs a text id");
  // A record with the id "d1" is bound to "genogramme-dossier:d1". Changing this prefix would keep
  // records already sealed from opening.
  return "genogramme-dossier:" + id->get<std::string>();
}

}  // namespace

Json sealedRecord(const AesKey& key, const Json& record, const RandomFill& random) {
  const CipherPair pair = encryptText(key, jsonText(record), random, bindingOf(record));
  Json sealed = Json::object();
  // Both members stay readable without the key. They are copies: the ciphertext holds the whole
  // record, and openedRecord takes everything from there.
  if (const Json* id = member(record, "id")) sealed["id"] = *id;
  if (const Json* updatedAt = member(record, "updatedAt")) sealed["updatedAt"] = *updatedAt;
  sealed["vault"] = kBoundRecord;
  sealed["iv"] = pair.iv;
  sealed["data"] = pair.data;
  return sealed;
}

bool isSealedRecord(const Json& stored) {
  const Json* vault = member(stored, "vault");
  return vault && vault->is_number() && (*vault == kUnboundRecord || *vault == kBoundRecord);
}

bool carriesSealedData(const Json& stored) {
  return std::ranges::any_of(kSealedDataMembers,
                             [&](std::string_view name) { return member(stored, name) != nullptr; });
}

std::string openedText(const AesKey& key, const Json& stored) {
  const Json* version = member(stored, "vault");
  // Only a marker of 2 brings the id into the authentication. A bound record whose marker was
  // changed to 1 is tried with an empty binding and does not open.
  const bool bound = version && *version == kBoundRecord;
  auto text = decryptText(key, pairOf(stored), bound ? bindingOf(stored) : std::string());
  if (!text) throw Failure("the dossier does not open with this key (wrong key or altered data)");
  return std::move(*text);
}

Json openedRecord(const AesKey& key, const Json& stored) {
  std::string text = openedText(key, stored);
  auto record = parseStoredJson(text);
  // Wiped before the result is checked, so that the failure path clears the plain text too.
  wipe(text);
  if (!record) throw Failure("the decrypted dossier is not readable JSON");
  return std::move(*record);
}

std::string exportWrapperText(const VaultConfigV2& config, const AesKey& masterKey, std::string_view text,
                              const RandomFill& random) {
  const CipherPair pair = encryptText(masterKey, text, random);
  Json wrapper{
      {"app", "genogramme"},
      {"vault", 2},
      {"kdf", {{"iterations", config.iterations}}},
      {"password", toJson(config.password)},
      {"iv", pair.iv},
      {"data", pair.data},
  };
  if (config.recovery) wrapper["recovery"] = toJson(*config.recovery);
  return wrapper.dump(2);
}

std::string sealWithNewKey(std::string_view text, std::string_view password, int iterations, const RandomFill& random) {
  const AesKey masterKey = newMasterKey(random);
  VaultConfigV2 config;
  config.iterations = iterations;
  // The wrapper records `iterations` beside the wrapped key, so the same count must serve here, or
  // the password would derive another key on opening.
  config.password = wrapMasterKey(password, masterKey, iterations, random);
  return exportWrapperText(config, masterKey, text, random);
}

std::string openWrapperWithPassword(const Json& wrapper, std::string_view password) {
  const Json* kdf = member(wrapper, "kdf");
  const Json* iterations = kdf ? member(*kdf, "iterations") : nullptr;
  const std::optional<int> count = iterations ? iterationCount(*iterations) : std::nullopt;
  if (!count) throw Failure::fromKey("coffre.err.dechiffrement");

  std::optional<std::string> text;
  try {
    const Json* version = member(wrapper, "vault");
    if (version && version->is_number() && *version == 2) {
      const Json* entryJson = member(wrapper, "password");
      const WrappedKey entry = entryJson ? wrappedKeyFromJson(*entryJson) : WrappedKey{};
      const auto masterKey = unwrapMasterKey(deriveKey(password, entry.salt, *count), entry.wrapped);
      // A wrong password yields no master key; `text` then stays empty and meets the same failure
      // as an altered file.
      if (masterKey) text = decryptText(*masterKey, pairOf(wrapper));
    } else {
      // `kdf` cannot be null here, since a count was found inside it. The derived key opens the
      // text itself, with no master key in between.
      text = decryptText(deriveKey(password, textMember(*kdf, "salt"), *count), pairOf(wrapper));
    }
  } catch (const Failure&) {
    text.reset();  // a salt that is not base64: an altered file like any other
  }
  if (!text) throw Failure::fromKey("coffre.err.dechiffrement");
  return *text;
}

}  // namespace geno::platform
