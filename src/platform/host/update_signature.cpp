/*
 * Checks a package against a minisign public key. verifyUpdateSignature parses the key, unwraps
 * the signature text if it came as base64, and matches the key ids. It then makes two Ed25519
 * checks, first on the package and then on the signature joined with the trusted comment; both
 * must pass. Malformed input gives false or an empty optional.
 */
#include "platform/host/update_signature.h"

#include <sodium.h>

#include <string>
#include <vector>

#include "platform/vault/crypto.h"

namespace geno::platform {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

// A final newline adds no empty line, and a carriage return before a newline is dropped so that it
// does not count as part of the signed comment. The lines are views, so the text must outlive
// them.
std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::optional<std::string> decodedText(std::string_view base64Text) {
  const auto bytes = base64Decode(base64Text);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

// The signature's length is not checked here: libsodium reads crypto_sign_BYTES bytes from it, so
// callers must pass exactly that many.
bool verify(std::span<const std::uint8_t> signature, std::span<const std::uint8_t> message,
            const MinisignPublicKey& key) {
  return crypto_sign_verify_detached(signature.data(), message.data(), message.size(), key.key.data()) == 0;
}

}  // namespace

std::optional<MinisignPublicKey> parseUpdatePublicKey(std::string_view base64Text) {
  const auto file = decodedText(base64Text);
  if (!file) return std::nullopt;
  const auto lines = linesOf(*file);
  if (lines.size() < 2 || !lines[0].starts_with(kUntrusted)) return std::nullopt;
  const auto record = base64Decode(lines[1]);
  // The 42 bytes are 2 for the algorithm, 8 for the key id and 32 for the key, which gives the
  // offsets 2 and 10 used below.
  if (!record || record->size() != 42 || (*record)[0] != 'E' || (*record)[1] != 'd') return std::nullopt;
  MinisignPublicKey key;
  std::copy(record->begin() + 2, record->begin() + 10, key.keyId.begin());
  std::copy(record->begin() + 10, record->end(), key.key.begin());
  return key;
}

bool verifyUpdateSignature(std::string_view publicKeyBase64, std::string_view package, std::string_view signature) {
  // Can be repeated: libsodium returns a negative value only on failure, and 1 when it is already
  // initialised.
  if (sodium_init() < 0) return false;
  const auto key = parseUpdatePublicKey(publicKeyBase64);
  if (!key) return false;

  // Owns the characters that the lines below point into, so it must not change once they are
  // split.
  std::string text(signature);
  if (!signature.starts_with(kUntrusted)) {
    auto decoded = decodedText(signature);
    if (!decoded) return false;
    text = std::move(*decoded);
  }
  const auto lines = linesOf(text);
  if (lines.size() < 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted)) return false;
  const auto record = base64Decode(lines[1]);
  const auto global = base64Decode(lines[3]);
  // A record is 2 + 8 + 64 = 74 bytes; these size checks keep the fixed offsets below within
  // bounds.
  if (!record || record->size() != 74 || !global || global->size() != crypto_sign_BYTES) return false;
  if (!std::equal(key->keyId.begin(), key->keyId.end(), record->begin() + 2)) return false;

  const std::span<const std::uint8_t> algorithm(record->data(), 2);
  const std::span<const std::uint8_t> sig(record->data() + 10, crypto_sign_BYTES);
  const std::span<const std::uint8_t> message(reinterpret_cast<const std::uint8_t*>(package.data()), package.size());
  bool signedPackage = false;
  // "ED" signs the 64-byte BLAKE2b hash of the package, "Ed" the package itself. Another algorithm
  // leaves signedPackage false and is refused.
  if (algorithm[0] == 'E' && algorithm[1] == 'D') {
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> hash{};
    crypto_generichash(hash.data(), hash.size(), message.data(), message.size(), nullptr, 0);
    signedPackage = verify(sig, hash, *key);
  } else if (algorithm[0] == 'E' && algorithm[1] == 'd') {
    signedPackage = verify(sig, message, *key);
  }
  if (!signedPackage) return false;

  // The trusted comment (which names the file and its time) is signed
  // together with the signature, so it cannot be swapped either.
  const std::string_view comment = lines[2].substr(kTrusted.size());
  // The second signature covers the 64 raw signature bytes followed by the comment without its
  // prefix: "trusted comment: abc" gives 64 + 3 = 67 bytes.
  std::vector<std::uint8_t> globalMessage(sig.begin(), sig.end());
  globalMessage.insert(globalMessage.end(), comment.begin(), comment.end());
  return verify(*global, globalMessage, *key);
}

}  // namespace geno::platform
