// Update signatures: minisign files made by an independent implementation
// (Node's Ed25519 and BLAKE2b-512, frozen under fixtures/host), and a key
// pair made here with libsodium for the altered cases.

#include "platform/host/update_signature.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include "platform/host/atomic_file.h"
#include "platform/vault/crypto.h"

namespace geno::platform {
namespace {

std::string fixture(const std::string& name) {
  return readWholeFile(std::string(GENOGRAMME_FIXTURES) + "/host/" + name).value();
}

std::string b64(std::string_view bytes) {
  return base64Encode({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

// A minisign key pair and signer of our own.
struct Signer {
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> publicKey{};
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secretKey{};
  std::string keyId = "\x01\x02\x03\x04\x05\x06\x07\x08";

  Signer() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium");
    crypto_sign_keypair(publicKey.data(), secretKey.data());
  }
  std::string publicKeyText() const {
    const std::string record = "Ed" + keyId + std::string(publicKey.begin(), publicKey.end());
    return b64("untrusted comment: minisign public key 0807060504030201\n" + b64(record) + "\n");
  }
  std::string sign(std::string_view algorithm, std::string_view message, std::string_view comment) const {
    const auto rawSign = [&](std::string_view bytes) {
      std::string signature(crypto_sign_BYTES, '\0');
      crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                           reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), secretKey.data());
      return signature;
    };
    std::string signed_(message);
    if (algorithm == "ED") {
      std::string hash(crypto_generichash_BYTES_MAX, '\0');
      crypto_generichash(reinterpret_cast<unsigned char*>(hash.data()), hash.size(),
                         reinterpret_cast<const unsigned char*>(message.data()), message.size(), nullptr, 0);
      signed_ = hash;
    }
    const std::string signature = rawSign(signed_);
    const std::string global = rawSign(signature + std::string(comment));
    return "untrusted comment: signature\n" + b64(std::string(algorithm) + keyId + signature) +
           "\ntrusted comment: " + std::string(comment) + "\n" + b64(global) + "\n";
  }
};

TEST(UpdateSignature, SignaturesOfAnIndependentMinisignImplementationVerify) {
  const std::string key = fixture("update-key.txt");
  const std::string package = fixture("update-package.bin");
  ASSERT_EQ(key.size(), 152u);
  for (const char* file : {"update-package.bin.minisig", "update-package-legacy.minisig"}) {
    const std::string signature = fixture(file);
    EXPECT_TRUE(verifyUpdateSignature(key, package, signature)) << file;
    EXPECT_TRUE(verifyUpdateSignature(key, package, b64(signature))) << file << " in base64";
    std::string altered = package;
    altered[40] ^= 1;
    EXPECT_FALSE(verifyUpdateSignature(key, altered, signature)) << file;
    EXPECT_FALSE(verifyUpdateSignature(kUpdatePublicKey, package, signature)) << file;
  }
}

TEST(UpdateSignature, EverythingAlteredOrMalformedIsRefused) {
  const Signer signer;
  const Signer stranger;
  const std::string key = signer.publicKeyText();
  const std::string package = "paquet de mise à jour";
  const std::string good = signer.sign("ED", package, "timestamp:1\tfile:paquet");
  ASSERT_TRUE(verifyUpdateSignature(key, package, good));
  ASSERT_TRUE(verifyUpdateSignature(key, package, signer.sign("Ed", package, "c")));

  std::string swappedComment = good;
  swappedComment.replace(swappedComment.find("file:paquet"), 11, "file:autre!");
  Signer otherId;
  otherId.publicKey = signer.publicKey;
  otherId.secretKey = signer.secretKey;
  otherId.keyId = "\x09\x09\x09\x09\x09\x09\x09\x09";
  const struct {
    const char* what;
    std::string key;
    std::string signature;
  } refused[] = {
      {"trusted comment changed", key, swappedComment},
      {"signed by another key", key, stranger.sign("ED", package, "c")},
      {"another key id", key, otherId.sign("ED", package, "c")},
      {"unknown algorithm", key, signer.sign("EX", package, "c")},
      {"truncated", key, good.substr(0, good.size() / 2)},
      {"not a signature", key, "bonjour"},
      {"empty", key, ""},
      {"key not base64", "@@@", good},
      {"key without record", b64("untrusted comment: x\n"), good},
  };
  for (const auto& r : refused) EXPECT_FALSE(verifyUpdateSignature(r.key, package, r.signature)) << r.what;
}

TEST(UpdateSignature, EmbeddedKeyIsAMinisignPublicKey) {
  EXPECT_EQ(kUpdatePublicKey.size(), 152u);
  EXPECT_TRUE(parseUpdatePublicKey(kUpdatePublicKey));
}

}  // namespace
}  // namespace geno::platform
