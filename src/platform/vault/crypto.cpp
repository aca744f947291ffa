/*
 * Derives, wraps and unwraps AES keys, and encrypts text to base64 pairs and back. A secret and
 * its salt go through deriveKey to give a key-encryption key; wrapMasterKey encrypts the master
 * key's base64 text under it, and unwrapMasterKey reverses that. Random bytes come through the
 * function the caller passes, for salts, master keys and initialisation vectors alike. Broken use
 * or a failing library call throws Failure, while data that does not open gives an empty optional.
 * Temporary buffers that held key bytes are wiped before the functions return.
 */
#include "platform/vault/crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

#include "platform/failure.h"

namespace geno::platform {
namespace {

constexpr std::size_t kTagSize = 16;
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Lets unique_ptr free the context on every way out, the throwing ones included.
struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// Values of base64 characters; ASCII white space and padding marked apart.
constexpr std::int8_t kInvalid = -1;
constexpr std::int8_t kSpace = -2;
constexpr std::int8_t kPadding = -3;
// Built at compile time and indexed by the unsigned byte, so bytes above 127 stay within the
// table. Symbols map to 0 to 63; the negative marks can therefore be told from them by sign alone.
constexpr std::array<std::int8_t, 256> kBase64Values = [] {
  std::array<std::int8_t, 256> values{};
  values.fill(kInvalid);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i)
    values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  for (const char c : {' ', '\t', '\n', '\f', '\r'}) values[static_cast<unsigned char>(c)] = kSpace;
  values['='] = kPadding;
  return values;
}();

std::span<const unsigned char> asBytes(std::string_view text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

}  // namespace

void secureRandom(std::span<std::uint8_t> out) {
  if (out.empty()) return;
  if (RAND_bytes(out.data(), static_cast<int>(out.size())) != 1) {
    throw Failure("the system's random generator failed");
  }
}

void wipe(std::span<std::uint8_t> bytes) {
  if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
}

void wipe(std::string& text) {
  if (!text.empty()) OPENSSL_cleanse(text.data(), text.size());
  text.clear();
}

AesKey::AesKey(std::span<const std::uint8_t, kSize> bytes) { std::copy(bytes.begin(), bytes.end(), bytes_.begin()); }

// Copying an array leaves the source intact, so the moved-from key is wiped here rather than when
// it is destroyed.
AesKey::AesKey(AesKey&& other) noexcept : bytes_(other.bytes_) { wipe(other.bytes_); }

AesKey& AesKey::operator=(AesKey&& other) noexcept {
  bytes_ = other.bytes_;
  wipe(other.bytes_);
  return *this;
}

AesKey::~AesKey() { wipe(bytes_); }

std::string base64Encode(std::span<const std::uint8_t> bytes) {
  std::string out;
  // Every started group of three bytes takes four characters: 32 bytes give 34 / 3 * 4 = 44.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // Three bytes become four 6-bit indexes: "Man" is 0x4D616E, which splits into 19, 22, 5 and 46
    // and gives "TWFu".
    const std::uint32_t group = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    out += kAlphabet[(group >> 18) & 63];
    out += kAlphabet[(group >> 12) & 63];
    out += kAlphabet[(group >> 6) & 63];
    out += kAlphabet[group & 63];
  }
  // One or two bytes remain; the missing ones count as zero bits and "=" fills the group. "M"
  // alone gives indexes 19 and 16, so "TQ==".
  if (const std::size_t left = bytes.size() - i; left > 0) {
    const std::uint32_t group = (bytes[i] << 16) | (left == 2 ? bytes[i + 1] << 8 : 0);
    out += kAlphabet[(group >> 18) & 63];
    out += kAlphabet[(group >> 12) & 63];
    out += left == 2 ? kAlphabet[(group >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// Collects 6 bits per symbol and emits a byte whenever 8 are pending. "TQ==" and "TQ" both give
// the single byte 77, their last 4 bits being dropped, while "TQ=" is refused because 2 + 1 is not
// a multiple of 4.
std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text) {
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 4 * 3 + 3);
  std::uint32_t buffer = 0;
  int bits = 0;
  std::size_t symbols = 0;
  std::size_t padding = 0;
  for (const char c : text) {
    const std::int8_t value = kBase64Values[static_cast<unsigned char>(c)];
    if (value >= 0) {
      if (padding > 0) return std::nullopt;  // padding only at the end
      // At most 6 bits are pending before a symbol and 12 after it, so the mask loses none that
      // are still needed and keeps the buffer from growing.
      buffer = ((buffer << 6) | static_cast<std::uint32_t>(value)) & 0xFFFF;
      bits += 6;
      ++symbols;
      if (bits >= 8) {
        bits -= 8;
        // The cast keeps the low 8 bits, which discards bits already emitted.
        out.push_back(static_cast<std::uint8_t>(buffer >> bits));
      }
    } else if (value == kPadding) {
      if (++padding > 2) return std::nullopt;
    } else if (value != kSpace) {
      return std::nullopt;
    }
  }
  // One or two "=" may complete the last group of four; a lone symbol in a
  // group carries less than a byte.
  if (padding > 0 && (symbols + padding) % 4 != 0) return std::nullopt;
  if (symbols % 4 == 1) return std::nullopt;
  return out;
}

AesKey deriveKey(std::string_view secret, std::string_view saltBase64, int iterations) {
  const auto salt = base64Decode(saltBase64);
  if (!salt) throw Failure("the salt is not base64 text");
  if (iterations < 1) throw Failure("the iteration count must be positive");
  std::array<std::uint8_t, AesKey::kSize> derived{};
  const int done =
      PKCS5_PBKDF2_HMAC(secret.data(), static_cast<int>(secret.size()), salt->data(), static_cast<int>(salt->size()),
                        iterations, EVP_sha256(), static_cast<int>(derived.size()), derived.data());
  if (done != 1) throw Failure("key derivation failed");
  AesKey key(derived);
  // The key object has its own copy by now, so this one must not stay on the stack.
  wipe(derived);
  return key;
}

CipherPair encryptText(const AesKey& key, std::string_view text, const RandomFill& random,
                       std::string_view associated) {
  // A fresh vector is drawn for every call because GCM loses its protection when one repeats under
  // the same key.
  std::array<std::uint8_t, kIvSize> iv{};
  random(iv);
  // GCM ciphertext is as long as its text, and the tag follows it: a 44-byte text needs 60 bytes,
  // or 80 base64 characters.
  std::vector<std::uint8_t> out(text.size() + kTagSize);

  CipherContext context(EVP_CIPHER_CTX_new());
  int length = 0;
  int finalLength = 0;
  const auto plain = asBytes(text);
  // The order matters: the vector's length is set before the key and vector are loaded, associated
  // data goes in before the text, and the tag can be fetched only after the final step. The first
  // failure stops the chain.
  const bool done =
      context && EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(iv.size()), nullptr) == 1 &&
      EVP_EncryptInit_ex(context.get(), nullptr, nullptr, key.bytes().data(), iv.data()) == 1 &&
      (associated.empty() ||
       EVP_EncryptUpdate(context.get(), nullptr, &length, asBytes(associated).data(),
                         static_cast<int>(associated.size())) == 1) &&
      EVP_EncryptUpdate(context.get(), out.data(), &length, plain.data(), static_cast<int>(plain.size())) == 1 &&
      EVP_EncryptFinal_ex(context.get(), out.data() + length, &finalLength) == 1 &&
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, out.data() + text.size()) == 1;
  if (!done) throw Failure("encryption failed");
  return {base64Encode(iv), base64Encode(out)};
}

std::optional<std::string> decryptText(const AesKey& key, const CipherPair& pair, std::string_view associated) {
  const auto iv = base64Decode(pair.iv);
  auto data = base64Decode(pair.data);
  // Exactly 16 bytes is accepted: a tag alone stands for an empty text.
  if (!iv || iv->empty() || !data || data->size() < kTagSize) return std::nullopt;

  const std::size_t cipherSize = data->size() - kTagSize;
  std::string plain(cipherSize, '\0');
  CipherContext context(EVP_CIPHER_CTX_new());
  int length = 0;
  int finalLength = 0;
  auto* out = reinterpret_cast<unsigned char*>(plain.data());
  // The stored tag must be set before the final call, which compares it with the computed one and
  // so decides whether the text is genuine.
  const bool done =
      context && EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(iv->size()), nullptr) == 1 &&
      EVP_DecryptInit_ex(context.get(), nullptr, nullptr, key.bytes().data(), iv->data()) == 1 &&
      (associated.empty() || EVP_DecryptUpdate(context.get(), nullptr, &length, asBytes(associated).data(),
                                               static_cast<int>(associated.size())) == 1) &&
      EVP_DecryptUpdate(context.get(), out, &length, data->data(), static_cast<int>(cipherSize)) == 1 &&
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, data->data() + cipherSize) == 1 &&
      EVP_DecryptFinal_ex(context.get(), out + length, &finalLength) == 1;
  // The update call may already have written text that the tag then failed to confirm, so none of
  // it is kept.
  if (!done) {
    wipe(plain);
    return std::nullopt;
  }
  return plain;
}

std::string newSalt(const RandomFill& random) {
  std::array<std::uint8_t, kSaltSize> salt{};
  random(salt);
  return base64Encode(salt);
}

AesKey newMasterKey(const RandomFill& random) {
  std::array<std::uint8_t, AesKey::kSize> bytes{};
  random(bytes);
  AesKey key(bytes);
  wipe(bytes);
  return key;
}

WrappedKey wrapMasterKey(std::string_view secret, const AesKey& masterKey, int iterations, const RandomFill& random) {
  WrappedKey entry;
  entry.salt = newSalt(random);
  // The salt is passed as its base64 text, the same form that is stored, so a later derivation
  // starts from the same bytes.
  const AesKey keyEncryptionKey = deriveKey(secret, entry.salt, iterations);
  std::string keyText = base64Encode(masterKey.bytes());
  entry.wrapped = encryptText(keyEncryptionKey, keyText, random);
  wipe(keyText);
  return entry;
}

// Decrypts to base64 text, then decodes that to the key. Each intermediate is wiped as soon as the
// next exists, whether or not the result is usable.
std::optional<AesKey> unwrapMasterKey(const AesKey& keyEncryptionKey, const CipherPair& wrapped) {
  auto keyText = decryptText(keyEncryptionKey, wrapped);
  if (!keyText) return std::nullopt;
  auto bytes = base64Decode(*keyText);
  wipe(*keyText);
  if (!bytes) return std::nullopt;
  std::optional<AesKey> key;
  // The fixed-size span requires exactly 32 bytes; any other length leaves the key empty.
  if (bytes->size() == AesKey::kSize)
    key.emplace(std::span<const std::uint8_t, AesKey::kSize>(bytes->data(), AesKey::kSize));
  wipe(*bytes);
  return key;
}

}  // namespace geno::platform
