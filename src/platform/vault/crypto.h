#pragma once

// The vault's cryptography: PBKDF2-SHA256 key derivation, AES-256-GCM, random
// bytes and base64, in exactly the forms Web Crypto uses (12-byte IV, 128-bit
// tag appended to the ciphertext, no additional data, standard base64 with
// padding), so that everything we encrypt opens in any Web Crypto program and
// the other way round.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace geno::platform {

// Where random bytes come from. The program uses the system's secure source;
// tests pass fixed bytes to compare our output with known texts.
using RandomFill = std::function<void(std::span<std::uint8_t>)>;
// OpenSSL's generator; throws Failure when it cannot deliver.
void secureRandom(std::span<std::uint8_t> out);

// Overwrites memory that held a secret, in a way the compiler cannot drop.
void wipe(std::span<std::uint8_t> bytes);
void wipe(std::string& text);

// A 256-bit AES-GCM key. Its bytes are wiped wherever a copy of it dies.
class AesKey {
 public:
  static constexpr std::size_t kSize = 32;

  explicit AesKey(std::span<const std::uint8_t, kSize> bytes);
  AesKey(const AesKey& other) = default;
  AesKey& operator=(const AesKey& other) = default;
  AesKey(AesKey&& other) noexcept;
  AesKey& operator=(AesKey&& other) noexcept;
  ~AesKey();

  std::span<const std::uint8_t, kSize> bytes() const { return bytes_; }

 private:
  std::array<std::uint8_t, kSize> bytes_;
};

// Standard base64 with padding.
std::string base64Encode(std::span<const std::uint8_t> bytes);
// Web browsers' forgiving decoder: ASCII white space is ignored and the
// padding may be left out; anything else that is not base64 gives nothing.
std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text);

// {iv, data}: base64 of the initialisation vector, and of the ciphertext
// followed by the tag.
struct CipherPair {
  std::string iv;
  std::string data;
  friend bool operator==(const CipherPair&, const CipherPair&) = default;
};

// {salt, wrapped}: the master key encrypted under a key derived from a secret.
struct WrappedKey {
  std::string salt;
  CipherPair wrapped;
  friend bool operator==(const WrappedKey&, const WrappedKey&) = default;
};

inline constexpr int kIterations = 600'000;
inline constexpr std::size_t kSaltSize = 16;
inline constexpr std::size_t kIvSize = 12;

// PBKDF2-HMAC-SHA256 of the secret's UTF-8 bytes, exactly as given. This is
// slow on purpose (a fraction of a second at 600,000 iterations): callers
// with a user interface run it, and every vault operation that uses it, off
// the interface thread. Throws Failure when the salt is not base64 or the
// count is not positive.
AesKey deriveKey(std::string_view secret, std::string_view saltBase64, int iterations);

// `associated` is authenticated with the text but not stored in the pair:
// decrypting needs the same bytes. Empty associated data is the same as none.
CipherPair encryptText(const AesKey& key, std::string_view text, const RandomFill& random = secureRandom,
                       std::string_view associated = {});
// The text, or nothing when the key does not fit, the data was altered or the
// associated data differs.
std::optional<std::string> decryptText(const AesKey& key, const CipherPair& pair, std::string_view associated = {});

std::string newSalt(const RandomFill& random = secureRandom);
AesKey newMasterKey(const RandomFill& random = secureRandom);

// The wrapped plaintext is the 44-character base64 text of the key bytes.
WrappedKey wrapMasterKey(std::string_view secret, const AesKey& masterKey, int iterations,
                         const RandomFill& random = secureRandom);
// The master key, or nothing when the key-encryption key does not open it.
std::optional<AesKey> unwrapMasterKey(const AesKey& keyEncryptionKey, const CipherPair& wrapped);

}  // namespace geno::platform
