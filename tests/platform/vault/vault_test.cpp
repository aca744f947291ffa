// The vault over a real store in a temporary profile: its states, every
// false or empty answer, the file hooks, the version-1 upgrade and the
// promise that nothing stays in plain beside a vault.

#include "platform/vault/vault.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "platform/failure.h"
#include "platform/host/atomic_file.h"
#include "platform/store/database.h"
#include "platform/store/dossier_store.h"
#include "platform/store/local_store.h"
#include "platform/store/settings_store.h"
#include "platform/vault/recovery_code.h"
#include "support/store_profile.h"

namespace geno::platform {
namespace {

// Runs the vault, the dossier store and raw row access against one temporary database, so that
// what the vault answers can be compared with what is really stored. A second Vault built from the
// same profile plays a restarted program: it shares the database but not the open key. Refused
// operations are recognised by the key of the Failure they throw, wrong secrets by false or empty
// results. Rows are read and planted past the vault, which lets tests prove that a refusal changed
// nothing and feed in altered, plain or version-1 records. The last test ends a forked child in
// mid-upgrade and reopens what it left.
constexpr std::string_view kPassword = "correct horse";

// The key of the failure an operation throws, or "" when it does not throw.
template <typename Operation>
std::string failureKey(Operation&& operation) {
  // Catches Failure alone; an exception of another type escapes and fails the test instead of
  // passing for a key.
  try {
    operation();
  } catch (const Failure& failure) {
    // A Failure without a key gets the "(system) " prefix, since returning its empty key would
    // read as "did not throw".
    return failure.key().empty() ? "(system) " + std::string(failure.what()) : failure.key();
  }
  return "";
}

// A profile that also holds the version-1 vault made by the Web Crypto
// program (password "ancien-mot-2").
class Profile : public test::StoreProfile {
 public:
  using StoreProfile::StoreProfile;
  // Writes the configuration and the rows as they stand in the fixture, without going through a
  // Vault, so nothing is upgraded or sealed again on the way in.
  void loadVersion1Vault() const {
    const Json made = Json::parse(test::vaultFixture("vault-v1.json"));
    SettingsStore(options()).putSetting(kVaultConfigKey, made["config"]);
    for (const Json& row : made["records"]) insertRow(row);
  }
};

// Works on its own copy, so the caller's records keep their time stamps; both sides of a
// comparison go through it because an upgrade may stamp the rows anew.
std::vector<Json> withoutUpdatedAt(std::vector<Json> records) {
  for (Json& record : records) record.erase("updatedAt");
  return records;
}

TEST(Vault, WithoutVaultRecordsAndExportsPassThrough) {
  Profile profile;
  Vault vault = profile.vault();
  const Json record{{"id", "patient-1-a"}, {"firstName", "Anne"}};
  EXPECT_EQ(vault.sealRecord(record), record);
  EXPECT_EQ(vault.unsealRecord(record), record);
  EXPECT_EQ(vault.sealExport("{\"version\": 6}"), "{\"version\": 6}");
  EXPECT_FALSE(vault.isVaultConfigured());
}

TEST(Vault, LockedVaultRefusesEveryWriteAndChangesNothing) {
  Profile profile;
  Vault vault = profile.vault();
  DossierStore store = profile.store(vault);
  const Json anne = store.createDossier({"Anne", "Dupont", "1970"});
  // The second argument asks for a recovery code; with false there is none to return, hence
  // nullopt.
  ASSERT_TRUE(vault.setupVault(kPassword, false) == std::nullopt);
  EXPECT_TRUE(vault.isUnlocked());
  // Anne was saved in plain before the vault existed, so this row shows that setup sealed the
  // existing records. It is also the reference for the "nothing changed" checks below.
  const Json sealed = profile.rows().at(0);
  // Json keeps insertion order, so this fixes the order of the fields as well as their names. The
  // names and other dossier fields must not appear beside the ciphertext.
  EXPECT_EQ(std::vector<std::string>({"id", "updatedAt", "vault", "iv", "data"}), [&] {
    std::vector<std::string> keys;
    for (const auto& item : sealed.items()) keys.push_back(item.key());
    return keys;
  }());

  vault.lockVault();
  Json changed = anne;
  changed["firstName"] = "Annie";
  EXPECT_EQ(failureKey([&] { store.saveDossier(changed); }), "coffre.err.ecritureVerrouillee");
  EXPECT_EQ(failureKey([&] { store.createDossier({"Paul", "", ""}); }), "coffre.err.ecritureVerrouillee");
  EXPECT_EQ(failureKey([&] { store.duplicateDossier(anne, {"Léa", "", ""}); }), "coffre.err.ecritureVerrouillee");
  EXPECT_EQ(failureKey([&] { vault.sealExport("{}"); }), "coffre.err.exportVerrouille");
  // Reading while locked fails under a different key from writing, so the two refusals can be told
  // apart.
  EXPECT_EQ(failureKey([&] { store.readDossier(anne["id"].get<std::string>()); }), "coffre.err.dossierChiffre");
  // One comparison covers all the refusals: a create or duplicate that got through would add a
  // row, and a save would alter this one.
  EXPECT_EQ(profile.rows(), std::vector<Json>{sealed});
  const auto list = store.listDossiers();
  ASSERT_EQ(list.size(), 1u);
  // A locked dossier stays in the list, marked illisible, and its date is still known because
  // updatedAt lies outside the ciphertext.
  EXPECT_TRUE(list[0].illisible);
  EXPECT_EQ(list[0].updatedAt, sealed["updatedAt"]);

  // A new start of the program has not read the configuration yet: it must
  // still refuse rather than write in plain beside the vault.
  Vault restarted = profile.vault();
  EXPECT_EQ(failureKey([&] { profile.store(restarted).saveDossier(changed); }), "coffre.err.ecritureVerrouillee");
  EXPECT_EQ(profile.rows(), std::vector<Json>{sealed});

  // Differs from the password in the case of the last letter alone.
  EXPECT_FALSE(vault.unlockVault("correct horsE"));
  EXPECT_FALSE(vault.isUnlocked());
  EXPECT_TRUE(vault.unlockVault(kPassword));
  // The copy of Anne dates from before setup, so it takes its time stamp from the sealed row
  // before the two are compared.
  Json expected = anne;
  expected["updatedAt"] = sealed["updatedAt"];
  EXPECT_EQ(store.readDossier(anne["id"].get<std::string>()), expected);
}

TEST(Vault, WrongSecretsAndMissingVaultsAnswerFalseOrNothing) {
  Profile profile;
  Vault vault = profile.vault();
  // The calls inside the braces run from left to right, so hasRecoveryCode answers last, after the
  // failed attempts, and would show it if one of them had added or removed a code.
  const auto answers = [&](std::string_view code) {
    return std::vector<bool>{vault.unlockVault("x"),
                             vault.changeVaultPassword("x", "nouveau-mot"),
                             vault.generateRecoveryCode("x").has_value(),
                             vault.testRecoveryCode(code),
                             vault.resetPasswordWithRecoveryCode(code, "nouveau-mot"),
                             vault.hasRecoveryCode()};
  };
  EXPECT_EQ(answers("AAAAA"), std::vector<bool>(6, false)) << "no vault";
  EXPECT_FALSE(vault.removeRecoveryCode());

  vault.setupVault(kPassword, false);
  EXPECT_EQ(answers("AAAAA"), std::vector<bool>(6, false)) << "vault without code";
  EXPECT_FALSE(vault.removeRecoveryCode());

  const std::string code = *vault.generateRecoveryCode(kPassword);
  std::string wrong = code;
  // Replaces the first character by one that surely differs: a code starting with 7 now starts
  // with 0, one starting with 0 starts with 1. Writing 0 every time would sometimes leave the
  // right code unchanged.
  wrong[0] = wrong[0] == '0' ? '1' : '0';
  auto withCode = answers(wrong);
  // The sole true is hasRecoveryCode: a wrong code opens nothing and does not use up the real one.
  EXPECT_EQ(withCode, std::vector<bool>({false, false, false, false, false, true})) << "vault with code";
  EXPECT_TRUE(vault.unlockVault(kPassword));  // nothing above changed the password
}

TEST(Vault, PasswordChangeKeepsTheMasterKeyAndTheRecoveryCode) {
  Profile profile;
  Vault vault = profile.vault();
  const std::string code = *vault.setupVault(kPassword, true);
  // Sealed before the password change on purpose: the checks below depend on which password was
  // current at this moment.
  const std::string exported = vault.sealExport("{\"version\": 6}");

  EXPECT_TRUE(vault.changeVaultPassword(kPassword, "nouveau mot"));
  vault.lockVault();
  EXPECT_FALSE(vault.unlockVault(kPassword));
  EXPECT_TRUE(vault.unlockVault("nouveau mot"));
  EXPECT_TRUE(vault.testRecoveryCode(code));

  // Same installation: the same master key opens the file without a question.
  int asked = 0;
  const exchange::PasswordPrompt prompt = [&]() -> std::optional<std::string> {
    ++asked;
    return std::string(kPassword);
  };
  EXPECT_EQ(vault.openEncryptedFile(Json::parse(exported), prompt), "{\"version\": 6}");
  EXPECT_EQ(asked, 0);
  // Another installation asks, and the password current when it was written opens it.
  Profile other;
  // This profile has no vault, hence no master key to try, and the prompt has to be called.
  Vault elsewhere = other.vault();
  EXPECT_EQ(elsewhere.openEncryptedFile(Json::parse(exported), prompt), "{\"version\": 6}");
  EXPECT_EQ(asked, 1);
  // The file carries the password data of the day it was written, so a password chosen later
  // cannot open it.
  EXPECT_EQ(failureKey(
                [&] { elsewhere.openEncryptedFile(Json::parse(exported), [] { return std::string("nouveau mot"); }); }),
            "coffre.err.dechiffrement");
}

TEST(Vault, RecoveryCodeOpensInEveryTypedFormAndIsReplacedByANewOne) {
  Profile profile;
  Vault vault = profile.vault();
  const std::string first = *vault.setupVault(kPassword, true);
  EXPECT_TRUE(vault.hasRecoveryCode());

  std::string sloppy;  // lower case, spaces for dashes, O for 0, l for 1
  // Turns a piece such as "A0-1B" into "aO lb". The digits are replaced before the lower-casing
  // branch is reached, so the O stays a capital.
  for (const char c : first)
    sloppy += c == '-' ? ' ' : c == '0' ? 'O' : c == '1' ? 'l' : static_cast<char>(std::tolower(c));
  EXPECT_TRUE(vault.testRecoveryCode(sloppy)) << sloppy;

  // Making a new code takes the password, and the new code takes the place of the old one rather
  // than joining it.
  const std::string second = *vault.generateRecoveryCode(kPassword);
  EXPECT_FALSE(vault.testRecoveryCode(first));
  EXPECT_TRUE(vault.testRecoveryCode(second));

  vault.lockVault();
  // The code is given here without its typed layout, and to a locked vault: a successful reset
  // both sets the password and leaves the vault open.
  EXPECT_TRUE(vault.resetPasswordWithRecoveryCode(normaliseRecoveryCode(second), "huit-car"));
  EXPECT_TRUE(vault.isUnlocked());
  vault.lockVault();
  EXPECT_FALSE(vault.unlockVault(kPassword));
  EXPECT_TRUE(vault.unlockVault("huit-car"));

  EXPECT_TRUE(vault.removeRecoveryCode());
  EXPECT_FALSE(vault.hasRecoveryCode());
  EXPECT_FALSE(vault.testRecoveryCode(second));
  // Removal answers whether there was a code to remove, so the second call is false.
  EXPECT_FALSE(vault.removeRecoveryCode());
}

TEST(Vault, ExportWrapperCarriesTheConfigurationAndOpensOnlyWithAPassword) {
  Profile profile;
  Vault vault = profile.vault();
  vault.setupVault(kPassword, true);
  const std::string text = test::vaultFixture("export-sample.json");
  const Json wrapper = Json::parse(vault.sealExport(text));
  std::vector<std::string> keys;
  for (const auto& item : wrapper.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, std::vector<std::string>({"app", "vault", "kdf", "password", "iv", "data", "recovery"}));
  // The 1000 iterations come from the quick options of profile.vault(); the file must state them,
  // because a reader needs the same count to derive the same key.
  EXPECT_EQ(wrapper["kdf"], Json({{"iterations", 1000}}));
  // Opens the wrapper without any Vault, which shows that the file and its password are enough.
  EXPECT_EQ(openWrapperWithPassword(wrapper, kPassword), text);

  // A file of another vault: the open key fails, so the password is asked.
  const Json foreign = Json::parse(test::vaultFixture("webcrypto-v1.json"));
  // Builds a prompt that gives a fixed reply. The inner lambda holds the reply by value because it
  // outlives the parameter.
  const auto answer = [](std::optional<std::string> password) { return [password] { return password; }; };
  EXPECT_EQ(vault.openEncryptedFile(foreign, answer("Pass-mot-1")), text);
  // No answer and an empty answer both count as a declined question and give importChiffre; a
  // password that was given but is wrong gives dechiffrement.
  EXPECT_EQ(failureKey([&] { vault.openEncryptedFile(foreign, answer(std::nullopt)); }), "coffre.err.importChiffre");
  EXPECT_EQ(failureKey([&] { vault.openEncryptedFile(foreign, answer("")); }), "coffre.err.importChiffre");
  EXPECT_EQ(failureKey([&] { vault.openEncryptedFile(foreign, answer("Pass-mot-2")); }), "coffre.err.dechiffrement");
}

TEST(Vault, NoDossierTextStaysInPlainInTheDatabaseOnceAVaultExists) {
  Profile profile;
  Vault vault = profile.vault();
  DossierStore store = profile.store(vault);
  const std::vector<std::string> secrets = {"Zéphyrine", "Quillardet", "note-confidentielle-7431", "Barnabé-Effacé"};
  Json first = store.createDossier({secrets[0], secrets[1], "1958"});
  // A note deep inside a node, so that the scan covers nested text and not just the name fields.
  first["nodes"][0]["data"]["metadata"]["clinicalNotes"] = secrets[2];
  store.saveDossier(first);
  const Json removed = store.createDossier({secrets[3], "", ""});
  store.deleteDossier(removed["id"].get<std::string>());
  // Before the vault, the file holds the dossiers in plain (which shows the
  // scan sees them) — except the deleted one, whose bytes are overwritten.
  for (int i = 0; i < 3; ++i) ASSERT_NE(profile.everyByte().find(secrets[i]), std::string::npos) << secrets[i];
  EXPECT_EQ(profile.everyByte().find(secrets[3]), std::string::npos);

  // Sealing the rows is not enough here: the plain text already written to the database file or
  // its log must be gone as well.
  vault.setupVault(kPassword, true);
  Json later = store.createDossier({"Ondine", "Marchais", ""});
  later["nodes"][0]["data"]["metadata"]["clinicalNotes"] = "après-coffre-5521";
  // Saves a new dossier and an old one after setup, so that the pages written by ordinary work are
  // scanned along with those left by setup.
  store.saveDossier(later);
  store.saveDossier(first);

  const std::string bytes = profile.everyByte();
  for (const std::string& secret : {secrets[0], secrets[1], secrets[2], secrets[3], std::string("Ondine"),
                                    std::string("Marchais"), std::string("après-coffre-5521")}) {
    EXPECT_EQ(bytes.find(secret), std::string::npos) << secret;
  }
}

TEST(Vault, PlainRecordsBesideSealedOnesStayReadableAndAreSealedAtTheirNextSave) {
  Profile profile;
  Vault vault = profile.vault();
  DossierStore store = profile.store(vault);
  vault.setupVault(kPassword, false);
  const Json sealedOne = store.createDossier({"Anne", "", ""});
  // Has no vault marker, so it reads as an ordinary plain record although the profile has a vault.
  const Json plain{{"id", "patient-5-plain"}, {"firstName", "Paul"}, {"updatedAt", "2020-01-01T00:00:00.000Z"}};
  profile.insertRow(plain);

  EXPECT_EQ(store.listDossiers().size(), 2u);
  EXPECT_EQ(store.readDossier("patient-5-plain"), plain);
  // Nothing is edited: saving the record just as it was read is enough to have it sealed.
  store.saveDossier(*store.readDossier("patient-5-plain"));
  for (const Json& row : profile.rows()) EXPECT_EQ(row["vault"], 2) << row.dump();
}

TEST(Vault, ASealedRowWithAnAlteredMarkerIsUnreadableNeverAnEmptyDossier) {
  Profile profile;
  Vault vault = profile.vault();
  DossierStore store = profile.store(vault);
  vault.setupVault(kPassword, false);
  const Json anne = store.createDossier({"Anne", "Martin", ""});
  const Json sealed = profile.rows().front();
  // Each alteration damages the marker in a different way while the id stays in place. A reader
  // that trusted the marker alone would take such a row for a plain dossier with no content.
  const std::vector<std::pair<std::string, std::function<void(Json&)>>> alterations = {
      {"version 3", [](Json& row) { row["vault"] = 3; }},
      {"version as text", [](Json& row) { row["vault"] = "2"; }},
      {"version true", [](Json& row) { row["vault"] = true; }},
      {"marker renamed",
       [](Json& row) {
         row["coffre"] = row["vault"];
         row.erase("vault");
       }},
      {"marker removed", [](Json& row) { row.erase("vault"); }},
      {"only the data left",
       [](Json& row) {
         row.erase("vault");
         row.erase("iv");
       }},
  };
  for (const auto& [name, alter] : alterations) {
    // Starts again from the intact row, so that the alterations do not add up.
    Json row = sealed;
    alter(row);
    // Replaces the row with the same id, which is why the lists below hold exactly one entry.
    profile.insertRow(row);
    Vault locked = profile.vault();  // a fresh start: configured, no key held
    // The outcome must not depend on the key: the first reader is unlocked, the second has none.
    for (Vault* reader : {&vault, &locked}) {
      DossierStore s = profile.store(*reader);
      const std::vector<DossierSummary> list = s.listDossiers();
      ASSERT_EQ(list.size(), 1u) << name;
      EXPECT_TRUE(list.front().illisible) << name;
      EXPECT_EQ(list.front().id, anne["id"]) << name;
      EXPECT_THROW(s.readDossier(anne["id"].get<std::string>()), Failure) << name;
    }
  }
}

TEST(Vault, WithTheConfigurationLostNoPlainRowIsWrittenBesideSealedOnes) {
  Profile profile;
  Vault vault = profile.vault();
  profile.store(vault).createDossier({"Anne", "", ""});
  vault.setupVault(kPassword, false);
  {
    // The inner block closes this connection before the new Vault opens the database. Deleting the
    // settings takes the vault configuration with them, while the sealed row stays.
    Database db = Database::open(profile.options().databaseFile);
    db.prepare("DELETE FROM settings").step();
  }
  Vault fresh = profile.vault();
  DossierStore store = profile.store(fresh);
  EXPECT_FALSE(fresh.isVaultConfigured());
  // With no configuration the vault would let records through in plain, so the sealed row already
  // stored is what must stop this write.
  EXPECT_EQ(failureKey([&] { store.createDossier({"Paul", "", ""}); }), "coffre.err.ecritureEnClair");
  ASSERT_EQ(profile.rows().size(), 1u);
  EXPECT_EQ(profile.rows().front()["vault"], 2);
}

TEST(Vault, ASealedRecordOpensOnlyUnderItsOwnIdAndOlderRecordsStillOpen) {
  const AesKey key = newMasterKey();
  const Json anne{{"id", "patient-1-anne"}, {"updatedAt", "2026-01-01T00:00:00.000Z"}, {"firstName", "Anne"}};
  const Json paul{{"id", "patient-2-paul"}, {"updatedAt", "2026-01-01T00:00:00.000Z"}, {"firstName", "Paul"}};
  const Json sealedAnne = sealedRecord(key, anne);
  const Json sealedPaul = sealedRecord(key, paul);
  EXPECT_EQ(sealedAnne["vault"], 2);
  EXPECT_EQ(openedRecord(key, sealedAnne), anne);
  // Paul's ciphertext under Anne's id, as a swap of the rows' data would leave it.
  Json swapped = sealedAnne;
  // The id stays Anne's while the iv and ciphertext are a valid pair from Paul under the same key;
  // the record can be refused only because the id is bound to the ciphertext.
  swapped["iv"] = sealedPaul["iv"];
  swapped["data"] = sealedPaul["data"];
  EXPECT_THROW(openedRecord(key, swapped), Failure);

  // A record sealed before records were bound: no associated data.
  const CipherPair pair = encryptText(key, anne.dump());
  const Json unbound{{"id", "patient-1-anne"}, {"updatedAt", "x"}, {"vault", 1}, {"iv", pair.iv}, {"data", pair.data}};
  EXPECT_TRUE(isSealedRecord(unbound));
  // The result has Anne's real date and not the "x" of the outer row: what was encrypted is what
  // counts.
  EXPECT_EQ(openedRecord(key, unbound), anne);
}

TEST(Vault, Version1VaultIsUpgradedWhenItsPasswordOpensIt) {
  Profile profile;
  profile.loadVersion1Vault();
  const Json made = Json::parse(test::vaultFixture("vault-v1.json"));
  std::vector<Json> original;
  for (const Json& record : Json::parse(test::vaultFixture("vault-v1-plain.json"))) original.push_back(record);

  Vault vault = profile.vault();
  EXPECT_TRUE(vault.isVaultConfigured());
  EXPECT_FALSE(vault.hasRecoveryCode());
  EXPECT_FALSE(vault.unlockVault("ancien-mot-3"));
  // A wrong password must not start the upgrade, so the rows still equal the fixture.
  EXPECT_EQ(profile.rows(), std::vector<Json>(made["records"].begin(), made["records"].end()));

  EXPECT_TRUE(vault.unlockVault("ancien-mot-2"));
  // Read through a separate store, so this is the saved configuration and not what the open vault
  // holds in memory.
  const Json config = *SettingsStore(profile.options()).getSetting(kVaultConfigKey);
  EXPECT_EQ(config["version"], 2);
  EXPECT_EQ(config["recovery"], nullptr);
  EXPECT_EQ(withoutUpdatedAt(profile.store(vault).readAllDossiers()), withoutUpdatedAt(original));

  // Sealed under the new master key: the old password's key opens none.
  const AesKey oldKey = deriveKey("ancien-mot-2", made["config"]["salt"].get<std::string>(), 1000);
  for (const Json& row : profile.rows()) {
    EXPECT_EQ(row["vault"], 2);
    EXPECT_THROW(openedRecord(oldKey, row), Failure);
  }
  // Locking drops the open key, so this unlock has to work from the upgraded configuration.
  vault.lockVault();
  EXPECT_TRUE(vault.unlockVault("ancien-mot-2"));
  // A password change or a recovery code on a version-1 vault upgrades it first.
  Profile second;
  second.loadVersion1Vault();
  Vault changing = second.vault();
  EXPECT_FALSE(changing.changeVaultPassword("faux", "nouveau-mot"));
  EXPECT_TRUE(changing.generateRecoveryCode("ancien-mot-2").has_value());
  EXPECT_EQ(withoutUpdatedAt(second.store(changing).readAllDossiers()), withoutUpdatedAt(original));
}

TEST(Vault, Version1UpgradeInterruptedAtAnyStepLosesNothing) {
  // The upgrade writes: begin, three dossiers, the configuration, commit.
  // The process is ended before each of them in turn, then a new start of
  // the program unlocks with the same password.
  const std::vector<Json> original = [] {
    std::vector<Json> records;
    for (const Json& record : Json::parse(test::vaultFixture("vault-v1-plain.json"))) records.push_back(record);
    return records;
  }();
  // Rounds 1 to 6 each stop before one of the six writes; round 7 is never reached by the counter
  // and shows the upgrade running to its end.
  for (int stopAt = 1; stopAt <= 7; ++stopAt) {
    // Stays false while the fixture is loaded, because those writes pass through the same hook and
    // would be counted as upgrade steps.
    bool armed = false;
    int steps = 0;
    Profile profile([&](std::string_view) {
      // _exit runs no destructors, so the transaction is neither committed nor rolled back in good
      // order, as when a process is killed. Status 3 sets this apart from the child's own 0 and 1.
      if (armed && ++steps == stopAt) _exit(3);
    });
    profile.loadVersion1Vault();
    armed = true;

    // The child counts in its own copy of steps; the parent's counter stays at 0.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      Vault vault = profile.vault();
      // Leaving by _exit also keeps the child from deleting the profile folder, which the parent
      // still has to read, and from going on with the other tests.
      _exit(vault.unlockVault("ancien-mot-2") ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    const bool interrupted = WEXITSTATUS(status) == 3;
    EXPECT_EQ(interrupted, stopAt <= 6) << stopAt;

    StoreOptions plain = profile.options();
    // The parent's hook is still armed; without this, its own writes below could end the whole
    // test run.
    plain.beforeWrite = nullptr;
    const Json config = *SettingsStore(plain).getSetting(kVaultConfigKey);
    // All or nothing: even when stopped just before the commit, with the new configuration already
    // written, the saved one is still the old one. A configuration without a version gives null,
    // which is not 2.
    EXPECT_EQ(config.value("version", Json()) == 2, !interrupted) << stopAt;

    Vault restarted(plain, VaultOptions{1000});
    // For an interrupted round this unlock carries out the upgrade again from the start; after
    // round 7 it opens a vault already upgraded.
    ASSERT_TRUE(restarted.unlockVault("ancien-mot-2")) << stopAt;
    EXPECT_EQ(withoutUpdatedAt(DossierStore(restarted, plain).readAllDossiers()), withoutUpdatedAt(original)) << stopAt;
    // Checks the database file itself, since the dossiers could read back well from a damaged one.
    Database db = Database::open(plain.databaseFile);
    Statement check = db.prepare("PRAGMA integrity_check");
    ASSERT_TRUE(check.step());
    EXPECT_EQ(check.text(0), "ok");
  }
}

}  // namespace
}  // namespace geno::platform
