// Update signatures: minisign files made by an independent implementation
// (Node's Ed25519 and BLAKE2b-512, frozen under fixtures/host), and a key
// pair made here with libsodium for the altered cases.

#include "platform/host/update_signature.h"

#include <gtest/gtest.h>

#include "platform/host/atomic_file.h"
#include "support/minisign_signer.h"

namespace geno::platform {
namespace {

// value() throws when the file cannot be read, so a missing fixture fails the test at once instead
// of passing for an empty signature or package.
std::string fixture(const std::string& name) {
  return readWholeFile(std::string(GENOGRAMME_FIXTURES) + "/host/" + name).value();
}

using Signer = test::MinisignSigner;

std::string b64(std::string_view bytes) { return test::base64Of(bytes); }

TEST(UpdateSignature, SignaturesOfAnIndependentMinisignImplementationVerify) {
  const std::string key = fixture("update-key.txt");
  const std::string package = fixture("update-package.bin");
  // The exact length catches a fixture changed in storage: a line break added at its end would
  // make it 153.
  ASSERT_EQ(key.size(), 152u);
  for (const char* file : {"update-package.bin.minisig", "update-package-legacy.minisig"}) {
    const std::string signature = fixture(file);
    EXPECT_TRUE(verifyUpdateSignature(key, package, signature)) << file;
    EXPECT_TRUE(verifyUpdateSignature(key, package, b64(signature))) << file << " in base64";
    std::string altered = package;
    altered[40] ^= 1;
    EXPECT_FALSE(verifyUpdateSignature(key, altered, signature)) << file;
    // A signature that is valid for its own key must still be refused under the program's built-in
    // key.
    EXPECT_FALSE(verifyUpdateSignature(kUpdatePublicKey, package, signature)) << file;
  }
}

// The two assertions on unaltered signatures come first: without them, a verifier that refuses
// everything would pass the whole table.
TEST(UpdateSignature, EverythingAlteredOrMalformedIsRefused) {
  const Signer signer;
  const Signer stranger;
  const std::string key = signer.publicKeyText();
  const std::string package = "paquet de mise à jour";
  const std::string good = signer.sign("ED", package, "timestamp:1\tfile:paquet");
  ASSERT_TRUE(verifyUpdateSignature(key, package, good));
  ASSERT_TRUE(verifyUpdateSignature(key, package, signer.sign("Ed", package, "c")));

  std::string swappedComment = good;
  // Both texts have 11 characters, so the file keeps its length and layout and differs in the
  // trusted comment alone.
  swappedComment.replace(swappedComment.find("file:paquet"), 11, "file:autre!");
  // Has the key pair of signer but another id, so the signature itself is made with the right key
  // and the id is what must cause the refusal.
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

// Checks the constants built into the program, so that a mistyped key or an endpoint without https
// fails here and not at a user's first update.
TEST(UpdateSignature, BuiltInSettingsAreSound) {
  EXPECT_TRUE(kUpdateEndpoint.starts_with("https://"));
  EXPECT_EQ(kUpdatePublicKey.size(), 152u);
  EXPECT_TRUE(parseUpdatePublicKey(kUpdatePublicKey));
}

}  // namespace
}  // namespace geno::platform
