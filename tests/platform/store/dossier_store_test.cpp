// The dossier store over a real SQLite file in a temporary profile.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <random>

#include "core/i18n/messages.h"
#include "kill_storm.h"
#include "platform/failure.h"
#include "platform/profile.h"
#include "platform/store/dossier_id.h"
#include "platform/store/settings_store.h"
#include "support/store_profile.h"

namespace geno::platform {
namespace {

using test::StoreProfile;

// A clock that moves one second at each reading, from 2026-03-05T14:00:00Z.
Clock steppingClock() {
  // The time is shared, so copies of the clock, as in options handed to a second store, go on from
  // one another instead of starting again. The step comes before the value is returned: the first
  // reading is 14:00:01.
  auto now =
      std::make_shared<TimePoint>(std::chrono::sys_days{std::chrono::year{2026} / 3 / 5} + std::chrono::hours{14});
  return [now] { return *now += std::chrono::seconds{1}; };
}

// Members are made in the order written: profile, vault, options, store, each from those before
// it. Moving one up would use a member not yet made. The hook goes to the profile and lets a test
// fail a chosen step of a write.
struct Fixture {
  explicit Fixture(std::function<void(std::string_view)> hook = nullptr) : profile(std::move(hook)) {}
  StoreProfile profile;
  Vault vault = profile.vault();
  StoreOptions options = [this] {
    StoreOptions o = profile.options();
    o.clock = steppingClock();
    // A fixed fraction makes ids predictable: 0.5 × 36 = 18, the digit "i". Two dossiers of one
    // fixture then differ in their id by the clock alone.
    o.randomFraction = [] { return 0.5; };
    return o;
  }();
  DossierStore store{vault, options};
};

// Reads the table names through a connection of its own, sorted so that the order of creation does
// not matter.
std::vector<std::string> tables(const StoreProfile& profile) {
  Database db = Database::open(profile.options().databaseFile);
  Statement statement = db.prepare("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
  std::vector<std::string> names;
  while (statement.step()) names.push_back(*statement.text(0));
  return names;
}

TEST(Database, OpensAtVersion3CreatingOnlyMissingTables) {
  Fixture fresh;
  EXPECT_TRUE(fresh.store.listDossiers().empty());
  EXPECT_EQ(tables(fresh.profile), std::vector<std::string>({"patients", "settings", "state"}));

  // An earlier database with only some of the tables keeps their rows.
  StoreProfile older;
  {
    // Uses SQLite directly, because Database::open would create the missing tables and raise the
    // version before the test could set up the older state.
    sqlite3* raw = nullptr;
    sqlite3_open(older.options().databaseFile.c_str(), &raw);
    sqlite3_exec(raw,
                 "CREATE TABLE state (key TEXT PRIMARY KEY, value TEXT);"
                 "INSERT INTO state VALUES ('genogram-app-data', '{\"nodes\": []}');"
                 "PRAGMA user_version = 2;",
                 nullptr, nullptr, nullptr);
    sqlite3_close(raw);
  }
  Database db = Database::open(older.options().databaseFile);
  Statement version = db.prepare("PRAGMA user_version");
  ASSERT_TRUE(version.step());
  // Opening raised the version from 2 to 3 and added the two missing tables; the row put in
  // beforehand must still be found below.
  EXPECT_EQ(version.integer(0), 3);
  EXPECT_EQ(tables(older), std::vector<std::string>({"patients", "settings", "state"}));
  EXPECT_TRUE(db.prepare("SELECT 1 FROM state WHERE key = 'genogram-app-data'").step());

  // A database of a later version of the program is not touched.
  db.execute("PRAGMA user_version = 4");
  EXPECT_THROW(Database::open(older.options().databaseFile), Failure);
}

TEST(DossierStore, CreateGivesThePlainRecordWithItsPatientNode) {
  Fixture f;
  const Json created = f.store.createDossier({"Camille", "Exemple", std::nullopt});
  // Creation reads the clock twice: 14:00:01 for createdAt, then 14:00:02 for the id, which is
  // 1772719202000 in milliseconds. Reading it once, or in the other order, would change the ids
  // expected here.
  EXPECT_EQ(created["id"], "patient-1772719202000-i");
  EXPECT_EQ(created["firstName"], "Camille");
  // No birth date was given; the record holds an empty text, not null, and so does the patient
  // node's identity.
  EXPECT_EQ(created["birthDate"], "");
  EXPECT_EQ(created["createdAt"], "2026-03-05T14:00:01.000Z");
  EXPECT_EQ(created["updatedAt"], created["createdAt"]);
  EXPECT_EQ(created["edges"], Json::array());
  EXPECT_EQ(created["nextId"], 2);
  ASSERT_EQ(created["nodes"].size(), 1u);
  const Json& patient = created["nodes"][0];
  EXPECT_EQ(patient["id"], "patient");
  EXPECT_EQ(patient["position"], Json({{"x", 0}, {"y", 0}}));
  EXPECT_EQ(patient["data"]["metadata"]["isPatient"], true);
  EXPECT_EQ(patient["data"]["metadata"]["identity"]["birthDate"], "");
  EXPECT_EQ(patient["data"]["metadata"]["identity"]["isDeceased"], false);
  EXPECT_EQ(f.store.readDossier(created["id"].get<std::string>()), created);
  EXPECT_EQ(f.profile.rows(), std::vector<Json>{created});  // no vault: stored as it is
}

// A save sets updatedAt and nothing else: a changed createdAt and a field the program does not
// know are both written as passed. The stamp is 14:00:03 because creation took the first two
// readings.
TEST(DossierStore, SaveStampsTheTimeAndWritesEveryOtherFieldAsPassed) {
  Fixture f;
  Json record = f.store.createDossier({"Anne", "", ""});
  record["lastExportAt"] = "2025-01-01T00:00:00.000Z";
  record["exemple"] = true;
  record["createdAt"] = "2000-01-01T00:00:00.000Z";
  record["champInconnu"] = {{"garde", 1}};
  const Json saved = f.store.saveDossier(record);
  Json expected = record;
  expected["updatedAt"] = "2026-03-05T14:00:03.000Z";
  EXPECT_EQ(saved, expected);
  EXPECT_EQ(f.store.readDossier(record["id"].get<std::string>()), expected);

  // A list, an object without an id and an id that is a number: none can serve as the key of a
  // row, and the single row counted afterwards shows that nothing was written for them.
  for (const Json& refused : {Json::array(), Json({{"firstName", "x"}}), Json({{"id", 42}})}) {
    EXPECT_THROW(f.store.saveDossier(refused), Failure) << refused;
  }
  EXPECT_EQ(f.profile.rows().size(), 1u);
}

TEST(DossierStore, ReadsAndDeletesByIdInKeyOrder) {
  Fixture f;
  // Gives 0.25, then 0.5. The lambda must be mutable because it keeps its running value between
  // calls.
  f.options.randomFraction = [n = 0.0]() mutable { return n += 0.25; };
  DossierStore store(f.vault, f.options);
  const Json a = store.createDossier({"A", "", ""});
  const Json b = store.createDossier({"B", "", ""});
  // Key order is also creation order here, as the id starts with the time: the two are made from
  // 14:00:02 and 14:00:04.
  EXPECT_EQ(store.readAllDossiers(), std::vector<Json>({a, b}));
  EXPECT_FALSE(store.readDossier("patient-0-absent"));
  // Deleting an id that is not there does nothing and does not fail.
  store.deleteDossier("patient-0-absent");
  store.deleteDossier(a["id"].get<std::string>());
  EXPECT_EQ(store.readAllDossiers(), std::vector<Json>({b}));
}

// Each name is taken from the identity of the node marked isPatient when the key is present there,
// even if its text is empty, and otherwise from the record's own field. In the first row that
// gives "" and "Noeud" from the node and 1970 from the record.
TEST(DossierStore, SummaryTakesThePatientNodeIdentityFirst) {
  const Json patient = {
      {"data", {{"metadata", {{"isPatient", true}, {"identity", {{"firstName", ""}, {"lastName", "Noeud"}}}}}}}};
  const Json other = {{"data", {{"metadata", {{"identity", {{"firstName", "Autre"}}}}}}}};
  const Json fields = {{"id", "p"},           {"firstName", "Champ"}, {"lastName", "Dossier"},
                       {"birthDate", "1970"}, {"createdAt", "c"},     {"updatedAt", "u"}};
  const struct {
    const char* name;
    Json nodes;
    std::vector<std::string> expected;  // first, last, birth
  } cases[] = {
      {"empty text in the node wins", Json::array({other, patient}), {"", "Noeud", "1970"}},
      {"no patient node", Json::array({other}), {"Champ", "Dossier", "1970"}},
      {"no nodes at all", Json(), {"Champ", "Dossier", "1970"}},
  };
  for (const auto& c : cases) {
    Json record = fields;
    // A null in the table means that the record has no nodes key at all, which differs from an
    // empty list.
    if (!c.nodes.is_null()) record["nodes"] = c.nodes;
    const DossierSummary summary = summaryOf(record);
    EXPECT_EQ(std::vector<std::string>({summary.firstName, summary.lastName, summary.birthDate}), c.expected) << c.name;
    EXPECT_EQ(summary.createdAt, "c");
    EXPECT_FALSE(summary.exemple);
  }
  // The flag counts when it is the boolean true; a text such as "oui" does not.
  Json truthy = fields;
  truthy["exemple"] = "oui";
  EXPECT_FALSE(summaryOf(truthy).exemple);
  truthy["exemple"] = true;
  EXPECT_TRUE(summaryOf(truthy).exemple);
  // An object where the list of nodes should be makes the summary throw, which the listing test
  // below meets as an unreadable record.
  Json broken = fields;
  broken["nodes"] = {{"0", patient}};
  EXPECT_THROW(summaryOf(broken), Failure);
}

// The two dossiers carry 14:00:01 and 14:00:03, and two of the inserted rows fall between them at
// 02.500 and 02.700, so their place shows that an unreadable record is still sorted by its date.
TEST(DossierStore, ListIsNewestFirstAndUnreadableRecordsKeepTheirPlace) {
  Fixture f;
  const Json older = f.store.createDossier({"Ancien", "", ""});
  const Json newer = f.store.createDossier({"Récent", "", ""});
  // Has the form of a sealed record, which this profile cannot open; its id and date lie outside
  // the sealed part and can still be listed.
  f.profile.insertRow({{"id", "patient-2-sealed"},
                       {"updatedAt", "2026-03-05T14:00:02.500Z"},
                       {"vault", 1},
                       {"iv", "AAAAAAAAAAAAAAAA"},
                       {"data", "AAAAAAAAAAAAAAAAAAAAAA=="}});
  f.profile.insertRow(
      {{"id", "patient-3-nodes"}, {"updatedAt", "2026-03-05T14:00:02.700Z"}, {"nodes", "pas une liste"}});
  // Valid JSON without an id: it does not appear in the expected list, although its date of 2030
  // would put it first.
  f.profile.insertRow("patient-5-noid", R"({"firstName": "Sans id", "updatedAt": "2030-01-01T00:00:00.000Z"})");
  // Yields no date, so it comes after the dated records, under the id of its row.
  f.profile.insertRow("patient-4-garbled", "{pas du json");
  f.profile.insertRow("patient-6-list", R"([{"id": "patient-6-list"}])");  // JSON, but not a record

  const auto list = f.store.listDossiers();
  std::vector<std::string> order;
  for (const DossierSummary& entry : list) order.push_back(entry.id + (entry.illisible ? " illisible" : ""));
  EXPECT_EQ(order, std::vector<std::string>({newer["id"].get<std::string>(), "patient-3-nodes illisible",
                                             "patient-2-sealed illisible", older["id"].get<std::string>(),
                                             "patient-4-garbled illisible", "patient-6-list illisible"}));
  EXPECT_EQ(list[1].updatedAt, "2026-03-05T14:00:02.700Z");
  EXPECT_EQ(list[0].firstName, "Récent");
  EXPECT_THROW(f.store.readAllDossiers(), Failure);  // one record that cannot be opened stops it
}

TEST(DossierStore, ARecordTooDeepToReadIsListedAsUnreadableAndFailsAlone) {
  Fixture f;
  const Json kept = f.store.createDossier({"Anne", "", ""});
  // 100,000 nested lists, deep enough to exhaust the stack of a reader that calls itself for each
  // level. One row has them inside a record that looks ordinary, the other is nothing else.
  const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
  f.profile.insertRow("patient-2-deep", R"({"id": "patient-2-deep", "updatedAt": "2026-03-05T14:00:09.000Z", "nodes": )" +
                                            deep + "}");
  f.profile.insertRow("patient-3-deep", deep);
  const auto list = f.store.listDossiers();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].id, kept["id"]);
  // The order of the two deep rows is left open; what counts is that both are marked and that the
  // readable dossier stays first.
  for (std::size_t i = 1; i < 3; ++i) EXPECT_TRUE(list[i].illisible) << list[i].id;
  EXPECT_THROW(f.store.readDossier("patient-2-deep"), Failure);
  // A record that names another dossier than its row's is not that row's.
  Json moved = kept;
  // The content is intact and readable; the mismatch between its id and the key of its row is what
  // makes reading throw.
  moved["id"] = "patient-4-other";
  f.profile.insertRow("patient-4-moved", moved.dump());
  EXPECT_THROW(f.store.readDossier("patient-4-moved"), Failure);
  EXPECT_TRUE(f.store.listDossiers().back().illisible);
  EXPECT_EQ(f.store.readDossier(kept["id"].get<std::string>()), kept);
}

TEST(DossierStore, DatabaseAndProfileFolderAreForTheOwnerAlone) {
  test::TempFolder parent;
  const auto folder = parent / "profil";
  // With this mask new folders would normally get 0755 and files 0644, so 0700 and 0600 below
  // cannot come from the mask. It belongs to the whole process, hence the restoring further down.
  const mode_t before = umask(022);
  // The variable directs profileFolder() to the test's folder and is removed right after the call,
  // so later tests do not inherit it.
  setenv("GENOGRAMME_PROFILE", folder.c_str(), 1);
  const auto created = profileFolder();
  unsetenv("GENOGRAMME_PROFILE");
  StoreOptions options;
  options.databaseFile = created / std::string(kDatabaseFileName);
  LocalStore local(created / "local-storage.json");
  options.localStore = &local;
  Vault vault(options, VaultOptions{1000});
  // SQLite deletes the log and its shared-memory file when the last connection closes; without
  // this one there would be two files to look at instead of four.
  const Database held = Database::open(options.databaseFile);  // keeps the journal files while they are looked at
  DossierStore(vault, options).createDossier({"Anne", "", ""});
  local.set("genogramme-langue", "fr");
  umask(before);
  const auto modeOf = [](const std::filesystem::path& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    // Keeps the permission bits and drops the file type, which st_mode holds as well.
    return info.st_mode & 07777;
  };
  EXPECT_EQ(modeOf(created), 0700u);
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(created)) {
    EXPECT_EQ(modeOf(entry.path()), 0600u) << entry.path();
    ++files;
  }
  EXPECT_EQ(files, 4u);  // the database, its two journal files, the local store
}

// The copy gets a new id and the given names and date, and loses the export time and the example
// flag; nodes, edges and layout stay as they are.
TEST(DossierStore, DuplicateCopiesTheGenogramUnderANewIdentity) {
  Fixture f;
  Json source = f.store.createDossier({"Anne", "Dupont", "1970"});
  source["nodes"][0]["data"]["metadata"]["identity"]["gender"] = "femme";
  source["nodes"].push_back({{"id", "n2"}, {"data", {{"metadata", {{"identity", {{"firstName", "Paul"}}}}}}}});
  source["edges"] = Json::array({{{"id", "e1"}}});
  source["ordreDisposition"] = {{"0", {"patient"}}};
  source["lastExportAt"] = "2025-01-01T00:00:00.000Z";
  source["exemple"] = true;
  f.store.saveDossier(source);

  // Pairs of the source's nextId and the one expected in the copy: 7 is kept, while 0, a missing
  // counter and an empty text become 1. A null in the table stands for the missing key.
  for (const auto& [counter, expected] : {std::pair{Json(7), Json(7)}, std::pair{Json(0), Json(1)},
                                          std::pair{Json(), Json(1)}, std::pair{Json(""), Json(1)}}) {
    Json from = source;
    if (counter.is_null()) {
      from.erase("nextId");
    } else {
      from["nextId"] = counter;
    }
    const Json copy = f.store.duplicateDossier(from, {"Léa", std::nullopt, "2001"});
    EXPECT_EQ(copy["nextId"], expected) << counter;
    EXPECT_NE(copy["id"], source["id"]);
    EXPECT_EQ(copy["lastName"], "");
    EXPECT_FALSE(copy.contains("lastExportAt"));
    EXPECT_FALSE(copy.contains("exemple"));
    EXPECT_EQ(copy["edges"], source["edges"]);
    EXPECT_EQ(copy["ordreDisposition"], source["ordreDisposition"]);
    const Json& identity = copy["nodes"][0]["data"]["metadata"]["identity"];
    EXPECT_EQ(identity["firstName"], "Léa");
    EXPECT_EQ(identity["birthDate"], "2001");
    // The identity is changed field by field, not replaced: the gender set on the source must
    // survive.
    EXPECT_EQ(identity["gender"], "femme");
    EXPECT_EQ(copy["nodes"][1], source["nodes"][1]);
    EXPECT_EQ(f.store.readDossier(copy["id"].get<std::string>()), copy);
  }
  Json unchanged = source;
  // Duplicating works on a copy; the stored source keeps its name after all four rounds.
  EXPECT_EQ(f.store.readDossier(source["id"].get<std::string>())->at("firstName"), "Anne");
}

// Values of different kinds come back as they were put, each put replacing the one before. A
// stored false is still a value, unlike a missing key, which gives nothing; a second delete of the
// same key is harmless.
TEST(DossierStore, SettingsKeepAnyJsonValue) {
  Fixture f;
  SettingsStore settings(f.options);
  EXPECT_FALSE(settings.getSetting("auto-lock-minutes"));
  for (const Json& value : {Json(5), Json(false), Json({{"hostPath", "/tmp/é"}}), Json::array({1, "a"})}) {
    settings.putSetting("cle", value);
    EXPECT_EQ(settings.getSetting("cle"), value);
  }
  settings.deleteSetting("cle");
  settings.deleteSetting("cle");
  EXPECT_FALSE(settings.getSetting("cle"));
}

// Through a rollback journal, a replaced record is gone from the file at the
// commit, and the store goes on with its write-ahead log.
TEST(DossierStore, ARollbackJournalWriteLeavesNoReplacedContentInTheFile) {
  Fixture f;
  Json record = f.store.createDossier({"Zorglub-ancien", "", ""});
  // Moves the created record from the write-ahead log into the main file. Otherwise the search
  // below could find nothing simply because the old name had never reached that file.
  Database::open(f.options.databaseFile).checkpoint();
  StoreOptions options = f.options;
  options.rollbackJournal = true;
  record["firstName"] = "Nouveau";
  // Empties the nodes too, because a name in the patient node's identity would go before the
  // record's own firstName in the listing checked below.
  record["nodes"] = Json::array();
  DossierStore(f.vault, options).saveDossier(record);
  EXPECT_EQ(readWholeFile(f.options.databaseFile).value().find("Zorglub-ancien"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(f.options.databaseFile.string() + "-journal"));
  EXPECT_EQ(f.store.listDossiers().front().firstName, "Nouveau");
  Database db = Database::open(f.options.databaseFile);
  Statement mode = db.prepare("PRAGMA journal_mode");
  ASSERT_TRUE(mode.step());
  EXPECT_EQ(mode.text(0), "wal");
}

TEST(DossierStore, LegacyGenogramBecomesADossierOnTheFirstListing) {
  const Json legacy = {{"nodes", Json::array({{{"id", "1"}}, {{"id", "2"}}, {{"id", "3"}}})},
                       {"edges", Json::array({{{"id", "e"}}})},
                       {"nextId", 9},
                       {"ordreDisposition", {{"0", {"1"}}}}};
  {
    Fixture f;
    // The listing itself does the migration: it writes the dossier, then the key is gone from the
    // local store. The second listing still has one entry, so nothing is imported twice.
    f.profile.local().set(kLegacyDataKey, legacy.dump());
    const auto list = f.store.listDossiers();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].firstName, "Dossier");
    EXPECT_EQ(list[0].lastName, "importé");
    const Json migrated = *f.store.readDossier(list[0].id);
    EXPECT_EQ(migrated["nodes"], legacy["nodes"]);
    EXPECT_EQ(migrated["nextId"], 9);
    EXPECT_EQ(migrated["ordreDisposition"], legacy["ordreDisposition"]);
    EXPECT_FALSE(f.profile.local().get(kLegacyDataKey));
    EXPECT_EQ(f.store.listDossiers().size(), 1u);
  }
  // With no nodes there is nothing to import: no dossier appears and the stored text stays where
  // it was, unlike the refused content further down.
  for (const std::string stored : {R"({"nodes": []})", R"({"edges": []})", "null"}) {
    Fixture f;
    f.profile.local().set(kLegacyDataKey, stored);
    EXPECT_TRUE(f.store.listDossiers().empty()) << stored;
    EXPECT_EQ(f.profile.local().get(kLegacyDataKey), stored);
  }
  // What fails the limits of an incoming file is not migrated, and is moved
  // out of the way into a file, so that no start tries it again and nothing
  // is lost.
  const std::string deep = R"({"nodes": [{"id": "1", "n": )" + std::string(100'000, '[') + std::string(100'000, ']') + "}]}";
  std::string crowded = R"({"nodes": [)";
  // Ids run from 0 to 2000, which makes 2,001 small nodes, each valid in itself: the number of
  // them is what gets the content refused. The comma goes before each node but the first.
  for (int i = 0; i < 2'001; ++i) crowded += std::string(i ? "," : "") + R"({"id": ")" + std::to_string(i) + R"("})";
  crowded += "]}";
  for (const std::string& stored :
       {std::string("{pas du json"), deep, std::string(R"({"nodes": [{"id": "1", "__proto__": {}}]})"), crowded}) {
    Fixture f;
    f.profile.local().set(kLegacyDataKey, stored);
    EXPECT_TRUE(f.store.listDossiers().empty()) << stored.substr(0, 40);
    EXPECT_FALSE(f.profile.local().get(kLegacyDataKey));
    // The file holds the refused text exactly as it was stored, and the creation that follows
    // shows that the store goes on working.
    EXPECT_EQ(readWholeFile(f.profile.folder() / "genogram-app-data-refusee.json"), stored);
    f.store.createDossier({"Anne", "", ""});
    EXPECT_EQ(f.store.listDossiers().size(), 1u);
  }
  {
    // From the "state" table, which is never emptied: it comes back whenever
    // every dossier has been deleted.
    Fixture f;
    // The temporary Database lives until the end of this statement, so the connection is still
    // open when step() writes the row.
    Database::open(f.options.databaseFile)
        .prepare("INSERT INTO state (key, value) VALUES (?1, ?2)")
        .bind(1, kLegacyDataKey)
        .bind(2, R"({"nodes": [{"id": "1"}], "nextId": 0})")
        .step();
    // The name of an imported dossier is fixed in the language in use at the migration. French is
    // set back before the checks, so that a failing assertion cannot leave English to later tests.
    i18n::setLanguage(i18n::kEnglish);
    const auto first = f.store.listDossiers();
    i18n::setLanguage(i18n::kFrench);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].firstName + " " + first[0].lastName, "Imported record");
    // The stored counter of 0 becomes 1, as it does for a duplicate.
    EXPECT_EQ(f.store.readDossier(first[0].id)->at("nextId"), 1);
    f.store.deleteDossier(first[0].id);
    // The list is empty again after the delete, so the same row of the state table is imported
    // once more, under a new id.
    const auto again = f.store.listDossiers();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_NE(again[0].id, first[0].id);
  }
}

TEST(DossierId, SuffixIsTheBrowsersBase36WritingOfTheFraction) {
  // Each digit is the whole part after multiplying by 36: 0.25 gives 9, and 1/3 gives 12, written
  // "c". Leading zeros are kept, as for 0.000001, and 0 has no digits at all. The two values one
  // step from 1 and from 0.5 test the last digit.
  const struct {
    double fraction;
    const char* digits;
  } cases[] = {
      {0.5, "i"},
      {0.25, "9"},
      {1.0 / 3, "c"},
      {0.1, "3lllllllllm"},
      {0.123456789, "4fzzzxjylrx"},
      {0.9999999999999999, "zzzzzzzzzza"},
      {0.5000000000000001, "i000000000d"},
      {0.000001, "0001ogs5wo29m8"},
      {0.0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(base36Fraction(c.fraction), c.digits) << c.fraction;
  const TimePoint t{std::chrono::milliseconds{1767225600123}};
  // At most six digits go into the id: "4fzzzxjylrx" is cut to "4fzzzx", while the single "9"
  // below is not padded.
  EXPECT_EQ(newDossierId(t, 0.123456789), "patient-1767225600123-4fzzzx");
  EXPECT_EQ(newDossierId(t, 0.25), "patient-1767225600123-9");
  for (int i = 0; i < 1000; ++i) {
    const double fraction = randomFraction();
    // Zero is allowed and 1 is not, the half-open range usual for random fractions.
    ASSERT_TRUE(fraction >= 0 && fraction < 1) << fraction;
  }
}

TEST(DossierStore, FailedWriteAtAnyStepFailsTheOperationAndKeepsWhatIsStored) {
  // Steps of a two-record save with a setting: begin, put, put, put setting, commit.
  for (int failAt = 1; failAt <= 5; ++failAt) {
    int steps = 0;
    bool armed = false;
    // The hook refers to steps and armed, so both are declared before the fixture that calls it.
    // Steps count once armed, which leaves the two creations out, and the equality makes a single
    // step fail. With failAt 3, begin and the first put succeed and the second put throws, so the
    // first must be undone.
    Fixture f([&](std::string_view step) {
      if (armed && ++steps == failAt) throw Failure("disk I/O error at " + std::string(step));
    });
    const Json a = f.store.createDossier({"A", "", ""});
    const Json b = f.store.createDossier({"B", "", ""});
    const auto before = f.profile.rows();
    Json a2 = a, b2 = b;
    a2["firstName"] = "A2";
    b2["firstName"] = "B2";
    armed = true;
    EXPECT_THROW(f.store.saveDossiers({a2, b2}, {{"cle", 1}}), Failure) << failAt;
    // Disarmed before the checks, which open the database again and must not meet the failure
    // themselves.
    armed = false;
    EXPECT_EQ(f.profile.rows(), before) << failAt;
    EXPECT_FALSE(SettingsStore(f.options).getSetting("cle"));
    EXPECT_EQ(f.profile.integrityCheck(), "ok");
  }
}

TEST(DossierStore, FullDiskFailsTheSaveWithTheDatabaseErrorAndDamagesNothing) {
  Fixture f;
  const Json a = f.store.createDossier({"Anne", "", ""});
  const auto before = f.profile.rows();
  // A file size limit makes the disk "full" for the child process: any write
  // past the current size fails (EFBIG) the way a full disk fails it.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Passing the limit raises SIGXFSZ, which by default ends the process; ignored, the write
    // returns an error that SQLite can report.
    std::signal(SIGXFSZ, SIG_IGN);
    // Leaves room for 4,096 bytes beyond the present size, far less than the 512 KiB note below.
    // The limit holds for each file the child writes, the log included, and does not touch the
    // parent.
    const rlim_t size = std::filesystem::file_size(f.options.databaseFile) + 4096;
    const rlimit limit{size, size};
    setrlimit(RLIMIT_FSIZE, &limit);
    Json big = a;
    big["note"] = std::string(512 * 1024, 'x');
    try {
      f.store.saveDossier(big);
    } catch (const Failure& failure) {
      // Exit codes tell the parent what happened: 0 for a failure with a message, 2 for one
      // without, 1 for a save that went through. _exit skips destructors and exit handlers, so the
      // child does not remove the temporary profile the parent still uses.
      _exit(std::string(failure.what()).empty() ? 2 : 0);
    }
    _exit(1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // Separates a normal exit from an end by a signal, for which the exit code would mean nothing.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the save should have failed with the database's message";
  EXPECT_EQ(f.profile.integrityCheck(), "ok");
  EXPECT_EQ(f.profile.rows(), before);
  Json next = a;
  next["firstName"] = "Annie";
  f.store.saveDossier(next);  // the store works again once there is room
  EXPECT_EQ(f.store.readDossier(a["id"].get<std::string>())->at("firstName"), "Annie");
}

TEST(DossierStore, ProcessKilledDuringSavesLeavesCommittedVersions) {
  // The long form is the store_kill_storm program (100 runs and more).
  std::mt19937 random{20260305};
  std::uniform_int_distribution<int> delay(5, 120);
  for (int run = 0; run < 10; ++run) {
    test::TempFolder folder;
    const auto outcome = test::runKillStorm(folder.path(), std::chrono::milliseconds(delay(random)));
    // An empty problem means that the run found nothing wrong; otherwise its text is shown with
    // the number of the run.
    EXPECT_EQ(outcome.problem, "") << "run " << run;
  }
}

}  // namespace
}  // namespace geno::platform
