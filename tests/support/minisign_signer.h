#pragma once

// A minisign key pair made with libsodium, and a signer that writes
// signature files as minisign does: tests of the update path sign their own
// packages with it.

#include <sodium.h>

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/vault/crypto.h"

namespace geno::test {

inline std::string base64Of(std::string_view bytes) {
  return platform::base64Encode({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

struct MinisignSigner {
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> publicKey{};
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secretKey{};
  std::string keyId = "\x01\x02\x03\x04\x05\x06\x07\x08";

  MinisignSigner() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium");
    crypto_sign_keypair(publicKey.data(), secretKey.data());
  }

  // The base64 text of the public-key file, as the program embeds it.
  std::string publicKeyText() const {
    const std::string record = "Ed" + keyId + std::string(publicKey.begin(), publicKey.end());
    return base64Of("untrusted comment: minisign public key 0807060504030201\n" + base64Of(record) + "\n");
  }

  // A signature file of `message`: "ED" signs its BLAKE2b-512 hash (minisign's
  // default), "Ed" the message itself.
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
    return "untrusted comment: signature\n" + base64Of(std::string(algorithm) + keyId + signature) +
           "\ntrusted comment: " + std::string(comment) + "\n" + base64Of(global) + "\n";
  }
};

}  // namespace geno::test
