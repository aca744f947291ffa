// The vault's primitives against published vectors and against files made
// by an independent Web Crypto program (scripts/webcrypto_wrapper.mjs).

#include "platform/vault/crypto.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/host/atomic_file.h"
#include "platform/vault/password_strength.h"
#include "platform/vault/recovery_code.h"
#include "platform/vault/vault_config.h"
#include "support/random_bytes.h"
#include "support/store_profile.h"

namespace geno::platform {
namespace {

using Json = nlohmann::ordered_json;

// Reads two digits at a time, so "530f" gives 0x53 and 0x0f. A last digit without a partner is
// dropped, and an empty text gives no bytes.
std::vector<std::uint8_t> fromHex(std::string_view hex) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return bytes;
}

// Writes two lowercase digits per byte and keeps the leading zero (5 becomes "05"), as the
// expected texts below are compared character by character. The buffer's third place is for the
// terminating null.
std::string toHex(std::span<const std::uint8_t> bytes) {
  std::string hex;
  for (const auto b : bytes) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", b);
    hex += pair;
  }
  return hex;
}

// Encodes the bytes of the text as they stand, through a view that is valid for the length of the
// call.
std::string b64(std::string_view text) {
  return base64Encode({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// The hex text must hold at least AesKey::kSize bytes, since the fixed-size span takes that many
// from the buffer without checking its length.
AesKey keyFromHex(std::string_view hex) {
  const auto bytes = fromHex(hex);
  return AesKey(std::span<const std::uint8_t, AesKey::kSize>(bytes.data(), AesKey::kSize));
}

TEST(VaultCrypto, Pbkdf2Sha256MatchesPublishedVectors) {
  // RFC 7914 section 11 and the widely used SHA-256 companions of RFC 6070
  // (first 32 bytes: the AES-256 key).
  const struct {
    const char* password;
    const char* salt;
    int iterations;
    const char* key;
  } cases[] = {
      {"password", "salt", 1, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"},
      {"password", "salt", 4096, "c5e99f135ad1f1ab1a7a8b1647f2e6c444cbc2788dc83cdd2b05aa5405d79f43"},
      {"passwd", "salt", 1, "55a1fa4ae808556f7f2768adb58865222bdc39ffaea92a38ec66276b6d81d7a5"},
      {"Password", "NaCl", 80000, "4ddc1f9a8753e5b38e315758593ec76038f07aaabca1c6f932638d0b67bc52f2"},
      {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
       "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1"},
  };
  for (const auto& c : cases) {
    // deriveKey takes its salt as base64, so the plain salts of the vectors are encoded first.
    EXPECT_EQ(toHex(deriveKey(c.password, b64(c.salt), c.iterations).bytes()), c.key) << c.password;
  }
  // Neither a salt that is not base64 nor an iteration count of 0 with an empty salt may yield a
  // key; both end in a Failure.
  EXPECT_THROW(deriveKey("p", "not base64!", 1), Failure);
  EXPECT_THROW(deriveKey("p", "", 0), Failure);
}

TEST(VaultCrypto, AesGcmMatchesNistVectorsAndRefusesWhatDoesNotFit) {
  // NIST GCM test cases 13, 14 and 15 (AES-256, 96-bit IV, no additional data).
  const struct {
    const char* key;
    const char* iv;
    const char* plain;
    const char* cipherAndTag;
  } cases[] = {
      {"0000000000000000000000000000000000000000000000000000000000000000", "000000000000000000000000", "",
       "530f8afbc74536b9a963b4f1c4cb738b"},
      {"0000000000000000000000000000000000000000000000000000000000000000", "000000000000000000000000",
       "00000000000000000000000000000000", "cea7403d4d606b6e074ec5d3baf39d18d0d1c8a799996bf0265b98b5d48ab919"},
      {"feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308", "cafebabefacedbaddecaf888",
       "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de6"
       "57ba637b391aafd255",
       "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0"
       "a"
       "bcc9f662898015adb094dac5d93471bdec1a502270e3cc6c"},
  };
  for (const auto& c : cases) {
    const AesKey key = keyFromHex(c.key);
    const auto plainBytes = fromHex(c.plain);
    const std::string plain(plainBytes.begin(), plainBytes.end());
    // The vector's IV is supplied as the random source, which makes the encryption repeatable. The
    // data is the ciphertext followed by the 16-byte tag, so the first case, with nothing to
    // encrypt, gives the tag alone.
    const CipherPair pair = encryptText(key, plain, test::RandomBytes(fromHex(c.iv)));
    EXPECT_EQ(pair.iv, base64Encode(fromHex(c.iv)));
    EXPECT_EQ(toHex(*base64Decode(pair.data)), c.cipherAndTag);
    EXPECT_EQ(decryptText(key, pair), plain);
  }

  const AesKey key = keyFromHex(cases[2].key);
  const CipherPair good = encryptText(key, "Anne Dupont");
  std::string flipped = good.data;
  // The fourth base64 character carries the low six bits of the third byte, so this alters the
  // first "nn" of "Anne" in its encrypted form and leaves the tag as it was. Choosing between 'A'
  // and 'B' makes sure that the character really changes.
  flipped[3] = flipped[3] == 'A' ? 'B' : 'A';
  const CipherPair refused[] = {
      {good.iv, flipped},                                              // altered ciphertext
      {base64Encode(fromHex("000000000000000000000000")), good.data},  // other IV
      {good.iv, base64Encode(fromHex("00112233"))},                    // shorter than a tag
      {good.iv, "***"},                                                // not base64
      {"", good.data},                                                 // no IV
  };
  // A refusal is an empty result and not an exception, whether the tag does not match or the input
  // cannot even be decoded.
  for (const CipherPair& pair : refused) EXPECT_FALSE(decryptText(key, pair)) << pair.iv << " " << pair.data;
  EXPECT_FALSE(decryptText(keyFromHex(cases[0].key), good));  // other key
}

TEST(VaultCrypto, Base64IsStandardAndReadsAsBrowsersDo) {
  EXPECT_EQ(b64(""), "");
  EXPECT_EQ(b64("f"), "Zg==");
  EXPECT_EQ(b64("fo"), "Zm8=");
  EXPECT_EQ(b64("foo"), "Zm9v");
  // These two bytes produce '+' and '/', the characters in which standard base64 differs from the
  // URL form. The bits split into 62, 63 and 60, hence "+/8" and one padding sign.
  EXPECT_EQ(b64("\xfb\xff"), "+/8=");
  // Reading is more lenient than writing: padding may be left out, and whitespace is skipped even
  // between two '=' signs. Refused are a lone fifth character, whose six bits cannot fill a byte,
  // the URL alphabet, a third '=' and padding in the middle.
  const struct {
    const char* text;
    std::optional<std::string> bytes;
  } cases[] = {
      {"Zm9vYg==", "foob"},    {"Zm9vYg", "foob"},         {" Zm9v\nYg= =", "foob"}, {"+/8=", "\xfb\xff"},
      {"Zm9vY", std::nullopt}, {"Zm9v-_==", std::nullopt}, {"Zg===", std::nullopt},  {"Z=g=", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto decoded = base64Decode(c.text);
    // Turning the result into an optional string lets one comparison cover both the decoded bytes
    // and the refusals.
    EXPECT_EQ(decoded ? std::optional(std::string(decoded->begin(), decoded->end())) : std::nullopt, c.bytes) << c.text;
  }
}

TEST(VaultCrypto, WrappedMasterKeyOpensOnlyWithItsSecret) {
  const AesKey master = newMasterKey();
  const WrappedKey entry = wrapMasterKey("mot de passe", master, 1000);
  EXPECT_EQ(base64Decode(entry.salt)->size(), kSaltSize);
  EXPECT_EQ(base64Decode(entry.wrapped.iv)->size(), kIvSize);
  // The iteration count is passed again by the caller: the salt comes from the entry, and the same
  // count as at wrapping is needed to derive the same key.
  const auto right = unwrapMasterKey(deriveKey("mot de passe", entry.salt, 1000), entry.wrapped);
  ASSERT_TRUE(right);
  EXPECT_TRUE(std::ranges::equal(right->bytes(), master.bytes()));
  EXPECT_FALSE(unwrapMasterKey(deriveKey("mot de passe ", entry.salt, 1000), entry.wrapped));  // no trimming
  // A wrapped text that is not 32 key bytes does not open either.
  const AesKey kek = deriveKey("x", entry.salt, 1);
  // The text is encrypted and opened with the same key, so decryption itself succeeds and the
  // refusal comes from the length, 16 bytes instead of 32.
  EXPECT_FALSE(unwrapMasterKey(kek, encryptText(kek, b64("sixteen bytes!!!"))));
}

TEST(VaultWebCrypto, WrappersMadeByWebCryptoOpenHere) {
  const std::string expected = test::vaultFixture("export-sample.json");
  EXPECT_EQ(openWrapperWithPassword(Json::parse(test::vaultFixture("webcrypto-v2.json")), "Correct-Horse-9!"),
            expected);
  EXPECT_EQ(openWrapperWithPassword(Json::parse(test::vaultFixture("webcrypto-v1.json")), "Pass-mot-1"), expected);
  Json textCount = Json::parse(test::vaultFixture("webcrypto-v1.json"));
  // A count stored as text must be read as the number it spells, since another count would derive
  // another key and the wrapper would stay shut.
  textCount["kdf"]["iterations"] = "1000";
  EXPECT_EQ(openWrapperWithPassword(textCount, "Pass-mot-1"), expected);
}

TEST(VaultWebCrypto, OurWrapperIsByteForByteTheWebCryptoOne) {
  // The same random bytes in the same order (master key, salt, two IVs) as
  // the Web Crypto program was given: the texts must be identical, so any
  // Web Crypto program opens ours.
  std::vector<std::uint8_t> stream(72);
  // Byte i has the value i, so a change in the order of the draws shows in the result. The 72
  // bytes are 32 for the master key (0 to 31), 16 for the salt (32 to 47) and 12 for each IV (48
  // to 59, 60 to 71).
  for (std::size_t i = 0; i < stream.size(); ++i) stream[i] = static_cast<std::uint8_t>(i);
  EXPECT_EQ(
      sealWithNewKey(test::vaultFixture("export-sample.json"), "fixe-mot-de-passe", 1000, test::RandomBytes(stream)),
      test::vaultFixture("webcrypto-v2-fixed.json"));
}

// Whatever the cause, the caller gets one and the same failure key, so a wrong password cannot be
// told from a damaged file. A new way to fail in openWrapperWithPassword has to keep to that key.
TEST(VaultWebCrypto, UnusableCountsWrongPasswordsAndAlteredFilesFailAlike) {
  const Json wrapper = Json::parse(test::vaultFixture("webcrypto-v1.json"));
  for (const Json& count : {Json(0), Json(2000001), Json(1.5), Json("mille"), Json(nullptr), Json(true)}) {
    Json changed = wrapper;
    changed["kdf"]["iterations"] = count;
    try {
      openWrapperWithPassword(changed, "Pass-mot-1");
      // Reached when no exception was thrown; without it, a wrapper that opened in spite of the
      // bad count would pass unnoticed.
      ADD_FAILURE() << count;
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.key(), "coffre.err.dechiffrement") << count;
    }
  }
  Json altered = wrapper;
  // Replaces the first four base64 characters, which stand for three bytes. The length and the
  // encoding remain valid, so the decryption has to notice the change.
  altered["data"] = "AAAA" + altered["data"].get<std::string>().substr(4);
  Json noSalt = wrapper;
  noSalt["kdf"].erase("salt");
  Json badSalt = Json::parse(test::vaultFixture("webcrypto-v2.json"));
  badSalt["password"]["salt"] = "?";
  badSalt["kdf"]["iterations"] = 1;
  // The untouched wrapper is paired with a password that differs from the right one in the case of
  // its first letter; the three altered files get the right password.
  for (const auto& [file, password] : {std::pair{wrapper, "pass-mot-1"}, std::pair{altered, "Pass-mot-1"},
                                       std::pair{noSalt, "Pass-mot-1"}, std::pair{badSalt, "Correct-Horse-9!"}}) {
    try {
      openWrapperWithPassword(file, password);
      ADD_FAILURE() << file.dump();
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.key(), "coffre.err.dechiffrement");
    }
  }
}

TEST(RecoveryCode, IsSixDashedGroupsOfTheAlphabetFromTheLowBitsOfEachByte) {
  std::vector<std::uint8_t> stream(30);
  // Each byte picks one symbol by its low five bits. The first bytes are 0xE0, 0x05 and 0x2A,
  // whose low bits are 0, 5 and 10, hence "05A"; the high bits of 0xE0 have no effect.
  for (std::size_t i = 0; i < stream.size(); ++i) stream[i] = static_cast<std::uint8_t>(i * 37 + 0xE0);
  EXPECT_EQ(newRecoveryCode(test::RandomBytes(stream)), "05AFM-SY38D-JQW16-BGNTZ-49EKR-X27CH");
  const std::string code = newRecoveryCode();
  // Thirty symbols and five dashes make 35 characters, with the dashes at positions 5, 11, 17, 23
  // and 29, where i % 6 is 5.
  ASSERT_EQ(code.size(), 35u);
  for (std::size_t i = 0; i < code.size(); ++i) {
    if (i % 6 == 5) {
      EXPECT_EQ(code[i], '-');
    } else {
      EXPECT_NE(kRecoveryAlphabet.find(code[i]), std::string_view::npos) << code;
    }
  }
}

TEST(RecoveryCode, TypedFormsNormaliseToTheSameSecret) {
  const struct {
    const char* typed;
    const char* normalised;
  } cases[] = {
      {"7K2QF-ABCDE-01234-56789-VWXYZ-HJKMN", "7K2QFABCDE0123456789VWXYZHJKMN"},
      {"7k2qf abcde o1234 56789 vwxyz hjkmn", "7K2QFABCDE0123456789VWXYZHJKMN"},
      {"7K2QF-ABCDE-OI234-56789-VWXYZ-HJKMN", "7K2QFABCDE0123456789VWXYZHJKMN"},
      {"l, i, I, L, o, O, u, U.", "111100"},
      {"ﬁ ß ı", "F1SS1"},  // full case mapping, as a browser's toUpperCase
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(normaliseRecoveryCode(c.typed), c.normalised) << c.typed;
}

TEST(PasswordStrength, ScoresByLengthClassesRunsAndCommonPasswords) {
  // Length counts in UTF-16 units: three leaves make 6 and are too short, four make 8 and are
  // judged as one repeated character. A run, a repeated character or a common password holds the
  // score at 1, even for "Xy7!xQ56789z" with its 12 characters and four classes. In these rows the
  // last number follows the score (1 gives 25, 2 gives 50, 4 gives 100), except that score 0 gives
  // 0 for an empty password and 12 for a short one.
  const struct {
    const char* password;
    PasswordStrength expected;
  } cases[] = {
      {"", {0, "", 0}},
      {"abc", {0, "mdp.tropCourt", 12}},
      {"Ab3xQ9mZk", {2, "mdp.moyen", 50}},              // 9 characters, 3 classes
      {"Ab3xQ9mZkR7wT2vP", {4, "mdp.excellent", 100}},  // 16 characters, 3 classes
      {"Xy7!xQ56789z", {1, "mdp.faible", 25}},          // a digit run, whatever else
      {"zzzzzzzz", {1, "mdp.faible", 25}},              // one character repeated
      {"Zzzzzzzzzzzz", {2, "mdp.moyen", 50}},           // case kept: not one character; 12 long
      {"MotDePasse", {1, "mdp.faible", 25}},            // common, in any case
      {"xAZERtyQ91!", {1, "mdp.faible", 25}},           // keyboard row
      {"plumes du jour", {2, "mdp.moyen", 50}},         // 14 long, 2 classes
      {"Plumes-du-jour-9", {4, "mdp.excellent", 100}},
      {"éééééééé", {1, "mdp.faible", 25}},
      {"🌿🌿🌿🌿", {1, "mdp.faible", 25}},  // 8 UTF-16 units, one character
      {"🌿🌿🌿", {0, "mdp.tropCourt", 12}},
  };
  for (const auto& c : cases) EXPECT_EQ(passwordStrength(c.password), c.expected) << c.password;
  // The size is fixed here, so adding or removing a common password means changing this number
  // too.
  EXPECT_EQ(kCommonPasswords.size(), 15u);
  // The score must be exactly 1, so an entry that came out as too short, with 0, fails as well.
  for (const std::string_view common : kCommonPasswords) EXPECT_EQ(passwordStrength(common).score, 1) << common;
}

}  // namespace
}  // namespace geno::platform
