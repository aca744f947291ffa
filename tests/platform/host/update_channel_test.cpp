// The whole update path against an HTTPS server on the loopback address:
// release description, download, signature with a key pair made here, and
// the hand-off to the installer; every failure with its text and nothing
// left behind.

#include "platform/host/update_channel.h"

#include <QCoreApplication>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/i18n/messages.h"
#include "loopback_server.h"
#include "platform/host/atomic_file.h"
#include "support/minisign_signer.h"
#include "support/temp_folder.h"

namespace geno::platform {
namespace {

using test::LoopbackServer;

// Counts the direct entries of the folder: the distance from a first iterator to a default-made
// one, which is the end. It does not go into subfolders, so one leftover folder counts as 1
// whatever it holds. A folder that does not exist throws.
std::size_t entriesIn(const std::filesystem::path& folder) {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

// Gives the release description the channel reads, with the package under platforms, then target,
// then url and signature. Passing another target leaves out the linux-x86_64 entry that options()
// asks for, which is how a test gets a release without a package for its system.
std::string description(const std::string& version, const std::string& url, const std::string& signature,
                        const std::string& target = "linux-x86_64") {
  return nlohmann::json{{"version", version},
                        {"notes", "Corrections"},
                        {"platforms", {{target, {{"url", url}, {"signature", signature}}}}}}
      .dump();
}

// GoogleTest makes a new object of this class for each test, so server, key pair, temporary folder
// and list of installed packages start fresh. A test publishes a release, builds a channel from
// options() and compares the text of an outcome; success and failure both come back as strings, so
// one table can hold either.
class UpdateChannelTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // QCoreApplication takes argc by reference and needs argc and argv to stay valid as long as it
    // lives, hence the statics. The application is made once, since a process can have one
    // instance, and it is left alive for the tests that follow.
    static int argc = 1;
    static char name[] = "platform_update_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    i18n::setLanguage("fr");
  }

  // Returns a new set of options tied to this fixture; a test changes the one field it is about.
  // The installer keeps a pointer to the fixture, so a channel made from them must not outlive it.
  UpdateChannelOptions options() {
    UpdateChannelOptions o;
    o.endpoint = server.url("/derniere.json").toStdString();
    o.publicKey = signer.publicKeyText();
    o.target = "linux-x86_64";
    o.currentVersion = "0.14.1";
    o.temporaryRoot = temporary.path();
    o.extraAuthorities = {server.authority()};
    // Reads the package while install() is still running, because the tests expect the temporary
    // root to be empty afterwards. The check on the grandparent folder holds the rule that a
    // package lies in a folder of its own directly under the temporary root.
    o.installer = [this](const std::filesystem::path& package) {
      installed.push_back(readWholeFile(package).value_or("(illisible)"));
      EXPECT_EQ(package.parent_path().parent_path(), temporary.path());
    };
    return o;
  }

  // Sets both answers, replacing those of an earlier call, so loops can publish again. The
  // signature is passed apart from the package and is not checked here, which lets a test serve a
  // pair that does not match.
  void publish(const std::string& version, const std::string& package, const std::string& signature) {
    server.answer("/derniere.json", {200, QByteArray::fromStdString(description(version, server.url("/paquet.deb").toStdString(), signature)), -1});
    server.answer("/paquet.deb", {200, QByteArray::fromStdString(package), -1});
  }

  // What the check answers, or the text it fails with.
  std::string checkOutcome(UpdateChannel& channel) {
    // The server answers from the events of the test's thread, so a direct call here would wait
    // for an answer that this same thread has to give. An UpdateFailure becomes its text; any
    // other exception is thrown again by runOffThread and fails the test.
    std::string outcome;
    test::runOffThread([&] {
      try {
        outcome = channel.check().value_or("(aucune)");
      } catch (const UpdateFailure& failure) {
        outcome = failure.what();
      }
    });
    return outcome;
  }

  // install() returns nothing, so the success text is set beforehand and a failure overwrites it.
  std::string installOutcome(UpdateChannel& channel, const std::string& version) {
    std::string outcome = "installée";
    test::runOffThread([&] {
      try {
        channel.install(version);
      } catch (const UpdateFailure& failure) {
        outcome = failure.what();
      }
    });
    return outcome;
  }

  LoopbackServer server;
  test::MinisignSigner signer;
  test::TempFolder temporary;
  std::vector<std::string> installed;
  // 300,000 + 13 = 300,013 bytes: well above the cap of 1,000 used for the oversized case and
  // below the 1,048,576 of the other download cases.
  const std::string package = std::string(300'000, 'p') + "paquet 0.15.0";
};

// Two turns cover both algorithm marks and both ways a signature may be written in the
// description: "ED" in base64, "Ed" as plain text. The list is cleared at each turn so that its
// size of 1 speaks for that turn.
TEST_F(UpdateChannelTest, ANewerReleaseIsDownloadedVerifiedAndHandedToTheInstaller) {
  for (const char* algorithm : {"ED", "Ed"}) {
    installed.clear();
    const std::string signature = signer.sign(algorithm, package, "timestamp:1\tfile:paquet.deb");
    publish("0.15.0", package, algorithm == std::string("ED") ? test::base64Of(signature) : signature);
    UpdateChannel channel(options());
    EXPECT_EQ(checkOutcome(channel), "0.15.0");
    EXPECT_EQ(installOutcome(channel, "0.15.0"), "installée");
    ASSERT_EQ(installed.size(), 1u);
    EXPECT_EQ(installed[0], package);
    EXPECT_EQ(entriesIn(temporary.path()), 0u);
  }
  // Two requests a turn: the install after a check uses the description already fetched and asks
  // for the package alone.
  EXPECT_EQ(server.requests(), (QStringList{"/derniere.json", "/paquet.deb", "/derniere.json", "/paquet.deb"}));
}

TEST_F(UpdateChannelTest, NoNewerReleaseIsNoOffer) {
  // The same version, two older ones, a pre-release of the current version, which ranks below it,
  // and a build suffix, which does not count. 0.9.9 is older because 9 < 14 as numbers; compared
  // as text it would look newer.
  for (const char* version : {"0.14.1", "0.14.0", "0.9.9", "0.14.1-rc.2", "0.14.1+build.7"}) {
    publish(version, package, signer.sign("ED", package, "c"));
    UpdateChannel channel(options());
    EXPECT_EQ(checkOutcome(channel), "(aucune)") << version;
  }
  EXPECT_EQ(server.requests().count("/paquet.deb"), 0);
}

// Four different causes must end in the same text: a refused connection, a 404, a certificate
// without a known authority and an endpoint on plain http.
TEST_F(UpdateChannelTest, AnUnreachableEndpointFailsWithItsText) {
  const std::string unreachable = i18n::translate("maj.err.injoignable");
  UpdateChannelOptions closed = options();
  closed.endpoint = "https://127.0.0.1:1/derniere.json";  // nothing listens there
  UpdateChannel refused(closed);
  EXPECT_EQ(checkOutcome(refused), unreachable);

  UpdateChannelOptions missing = options();
  missing.endpoint = server.url("/ailleurs.json").toStdString();  // answered 404
  UpdateChannel absent(missing);
  EXPECT_EQ(checkOutcome(absent), unreachable);

  UpdateChannelOptions untrusted = options();
  untrusted.extraAuthorities.clear();  // the server's certificate is not trusted
  // Publishes a valid newer release, so the missing authority is the one thing that can make this
  // check fail.
  publish("0.15.0", package, signer.sign("ED", package, "c"));
  UpdateChannel spoofed(untrusted);
  EXPECT_EQ(checkOutcome(spoofed), unreachable);

  UpdateChannelOptions plain = options();
  plain.endpoint = "http://127.0.0.1:1/derniere.json";
  UpdateChannel insecure(plain);
  EXPECT_EQ(checkOutcome(insecure), unreachable);
}

TEST_F(UpdateChannelTest, AnInvalidDescriptionFailsWithItsText) {
  const std::string invalid = i18n::translate("maj.err.description");
  const std::string signature = signer.sign("ED", package, "c");
  const std::string url = server.url("/paquet.deb").toStdString();
  // Each body breaks one rule. The one that is too long is a valid description followed by spaces,
  // which JSON allows, so its length alone refuses it, whatever the limit is. The last row is well
  // formed but has no entry for the target, and has a text of its own.
  const struct {
    const char* what;
    std::string body;
    std::string text;
  } cases[] = {
      {"not JSON", "<html>maintenance</html>", invalid},
      {"not an object", "[1, 2]", invalid},
      {"too long", description("0.15.0", url, signature) + std::string(kMaxReleaseDescriptionBytes, ' '), invalid},
      {"no version", R"({"platforms": {}})", invalid},
      {"a version that is none", description("dernière", url, signature), invalid},
      {"a package on http", description("0.15.0", "http://127.0.0.1/paquet.deb", signature), invalid},
      {"a package on file", description("0.15.0", "file:///tmp/paquet.deb", signature), invalid},
      {"an unsigned package", description("0.15.0", url, ""), invalid},
      {"no package for this system", description("0.15.0", url, signature, "darwin-aarch64"),
       i18n::translate("maj.err.systeme")},
  };
  for (const auto& c : cases) {
    server.answer("/derniere.json", {200, QByteArray::fromStdString(c.body), -1});
    UpdateChannel channel(options());
    EXPECT_EQ(checkOutcome(channel), c.text) << c.what;
    // Asking to install after the failed check must give the same text, not go on with a
    // description that was refused.
    EXPECT_EQ(installOutcome(channel, "0.15.0"), c.text) << c.what;
  }
  EXPECT_EQ(server.requests().count("/paquet.deb"), 0);
  EXPECT_TRUE(installed.empty());
  EXPECT_EQ(entriesIn(temporary.path()), 0u);
}

TEST_F(UpdateChannelTest, APackageThatDoesNotVerifyIsRefusedAndNothingIsInstalled) {
  const test::MinisignSigner stranger;
  std::string altered = package;
  // Flips one bit of one byte, 'p' (0x70) to 'q' (0x71); the length stays the same, so the
  // signature alone can tell the two apart.
  altered[1000] ^= 1;
  const struct {
    const char* what;
    std::string served;
    std::string signature;
  } cases[] = {
      {"altered package", altered, signer.sign("ED", package, "c")},
      {"signed by another key", package, stranger.sign("ED", package, "c")},
      {"signature of another file", package, signer.sign("ED", "autre paquet", "c")},
      {"not a signature", package, "signé, promis"},
  };
  for (const auto& c : cases) {
    publish("0.15.0", c.served, c.signature);
    UpdateChannel channel(options());
    // The check offers the version even when the signature text is nonsense: the signature is
    // judged at install, once the package is there. ASSERT stops here, since the outcome below
    // means nothing without an offer.
    ASSERT_EQ(checkOutcome(channel), "0.15.0") << c.what;
    EXPECT_EQ(installOutcome(channel, "0.15.0"), i18n::translate("maj.err.signature")) << c.what;
    EXPECT_EQ(entriesIn(temporary.path()), 0u) << c.what;
  }
  EXPECT_TRUE(installed.empty());
}

TEST_F(UpdateChannelTest, AnIncompleteOrOversizedDownloadIsRefused) {
  const std::string failed = i18n::translate("maj.err.telechargement");
  const std::string signature = signer.sign("ED", package, "c");
  // The first two rows announce 300,013 bytes and send 150,006 or none before closing. The cap of
  // 1 << 20 is above the package size, so it plays no part except in the third row, where it is
  // 1,000.
  const struct {
    const char* what;
    LoopbackServer::Answer answer;
    std::uint64_t cap;
  } cases[] = {
      {"cut after half", {200, QByteArray::fromStdString(package), static_cast<qint64>(package.size() / 2)}, 1 << 20},
      {"cut before the body", {200, QByteArray::fromStdString(package), 0}, 1 << 20},
      {"larger than allowed", {200, QByteArray::fromStdString(package), -1}, 1000},
      {"gone from the server", {404, "absent", -1}, 1 << 20},
  };
  for (const auto& c : cases) {
    publish("0.15.0", package, signature);
    // Must come after publish(), which sets a whole package at this same path.
    server.answer("/paquet.deb", c.answer);
    UpdateChannelOptions capped = options();
    capped.maxPackageBytes = c.cap;
    UpdateChannel channel(capped);
    ASSERT_EQ(checkOutcome(channel), "0.15.0") << c.what;
    EXPECT_EQ(installOutcome(channel, "0.15.0"), failed) << c.what;
    EXPECT_EQ(entriesIn(temporary.path()), 0u) << c.what;
  }
  EXPECT_TRUE(installed.empty());
}

TEST_F(UpdateChannelTest, AFailedInstallationLeavesNothingBehind) {
  publish("0.15.0", package, signer.sign("ED", package, "c"));
  UpdateChannelOptions refusing = options();
  // Takes the place of the recording installer and fails once the package is downloaded and
  // verified, so the empty folder below shows that cleaning up also happens when the installer
  // throws.
  refusing.installer = [](const std::filesystem::path&) { failUpdate("maj.err.installation"); };
  UpdateChannel channel(refusing);
  // Installing without a check first checks again.
  EXPECT_EQ(installOutcome(channel, "0.15.0"), i18n::translate("maj.err.installation"));
  EXPECT_EQ(entriesIn(temporary.path()), 0u);
}

TEST(UpdateVersions, OrderBySemanticVersioning) {
  // Numbers compare as numbers (10 > 9), a pre-release ranks below its release, a shorter list of
  // identifiers below a longer one with the same start, a numeric identifier below a word, and
  // what follows "+" is ignored.
  const struct {
    const char* a;
    const char* b;
    int order;
  } cases[] = {
      {"0.14.1", "0.14.1", 0},       {"0.15.0", "0.14.1", 1},        {"0.14.10", "0.14.9", 1},
      {"1.0.0", "0.99.99", 1},       {"1.0.0-rc.1", "1.0.0", -1},    {"1.0.0-alpha", "1.0.0-alpha.1", -1},
      {"1.0.0-alpha.2", "1.0.0-alpha.10", -1}, {"1.0.0-2", "1.0.0-alpha", -1}, {"1.0.0+linux", "1.0.0", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compareVersions(c.a, c.b), c.order) << c.a << " " << c.b;
    // Swapping the two must turn the sign round; for equal versions -0 is still 0.
    EXPECT_EQ(compareVersions(c.b, c.a), -c.order) << c.b << " " << c.a;
  }
  // Refused for too few or too many numbers, a prefix, a leading zero, an empty identifier or a
  // letter in place of a number. The twenty nines exceed the largest 64-bit value,
  // 18446744073709551615, and must not wrap round to some smaller version.
  for (const char* notAVersion : {"", "1.0", "v1.0.0", "1.0.0.0", "01.0.0", "1.0.0-", "1.0.0-a..b", "1.0.x",
                                  "99999999999999999999.0.0", "1.0.0-01"}) {
    EXPECT_FALSE(compareVersions(notAVersion, "1.0.0")) << notAVersion;
  }
}

}  // namespace
}  // namespace geno::platform
