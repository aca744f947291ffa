/*
 * Checks how a genogram file is validated, exported, checksummed, recognised and named. Most
 * inputs are JSON texts put together by small string builders, read with parseJson and handed as a
 * root value to the function being tested. Validation yields at most one message, so the rows of
 * the large table fix both the limits and the order in which they are tested. The export tests
 * compare whole texts, which works because their records come from fixtures and their time is
 * fixed. Expected messages are in French; the language and the TZ variable outlive a test, so a
 * test that changes one puts it back.
 */
#include "core/exchange/genogram_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "core/exchange/file_vault.h"
#include "core/i18n/messages.h"
#include "exchange_fixtures.h"

namespace geno::exchange {
namespace {

using test::fixedNow;
using test::fixtureRecord;
using test::readFixture;

// ---------------------------------------------------------------------------
// Building files for the validation table

std::string repeat(const std::string& item, std::size_t n, const std::string& separator = ",") {
  // Zero copies give an empty text. Otherwise the separator goes before each item except the
  // first, so repeat("1", 3) is 1,1,1 without the trailing comma that JSON forbids.
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += (i ? separator : "") + item;
  return out;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// Both identity and metadata are raw JSON properties without outer braces. Identity goes inside
// the identity object, metadata beside it, with a comma added only when there is some: a household
// gives "metadata":{"identity":{},"household":"h"}. The defaults alone make a valid member.
std::string person(const std::string& id, const std::string& identity = "", const std::string& metadata = "") {
  return R"({"id":)" + quoted(id) + R"(,"type":"genogram","position":{"x":0,"y":0},"data":{"metadata":{"identity":{)" +
         identity + "}" + (metadata.empty() ? "" : "," + metadata) + "}}}";
}

// Takes data as raw properties too. The ends need not name members of the record: the case with
// empty ends passes although its list of members is empty.
std::string edge(const std::string& id, const std::string& source = "a", const std::string& target = "b",
                 const std::string& data = "") {
  return R"({"id":)" + quoted(id) + R"(,"source":)" + quoted(source) + R"(,"target":)" + quoted(target) +
         R"(,"data":{)" + data + "}}";
}

// Elements are pasted in unchecked, so a case can put {} or [] where a member belongs. The raw
// properties in extra come after both lists; without any, two empty lists give
// {"version":6,"nodes":[],"edges":[]}.
std::string record(const std::vector<std::string>& nodes, const std::vector<std::string>& edges,
                   const std::string& extra = "") {
  std::string out = R"({"version":6,"nodes":[)";
  for (std::size_t i = 0; i < nodes.size(); ++i) out += (i ? "," : "") + nodes[i];
  out += R"(],"edges":[)";
  for (std::size_t i = 0; i < edges.size(); ++i) out += (i ? "," : "") + edges[i];
  return out + "]" + (extra.empty() ? "" : "," + extra) + "}";
}

// Three levels give [[[]]]. The record adds a level of its own, so the deepest accepted case is
// one object around twelve arrays.
std::string nested(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// Four arrays of numbers holding `n` values in all, under "x": with the
// record, its version, its two lists, "x" and the four arrays, n + 9 values.
std::string manyValues(std::size_t n) {
  std::string out = R"("x":[)";
  for (int part = 0; part < 4; ++part) {
    // The first three arrays hold 50,000 numbers, the most one array may have, so that the total
    // is refused and not the size of an array. For n = 199,991 the last one gets 49,991, and the 9
    // other values bring the count to exactly 200,000. Keep n between 150,000 and 200,000: below,
    // the unsigned subtraction wraps; above, the last array breaks its own limit.
    const std::size_t here = part < 3 ? 50'000 : n - 150'000;
    out += (part ? ",[" : "[") + repeat("0", here) + "]";
  }
  return out + "]";
}

// The names k0, k1 and so on must differ, because the parser merges a repeated name into one
// member and the object would then be smaller than n.
std::string properties(std::size_t n) {
  std::string out = R"("x":{)";
  for (std::size_t i = 0; i < n; ++i) out += (i ? "," : "") + quoted("k" + std::to_string(i)) + ":0";
  return out + "}";
}

// Counts copies, not bytes. The limits are in UTF-16 units, so times("é", 64) is 128 bytes long
// but only 64 units, which is still allowed for a name.
std::string times(const std::string& unit, std::size_t n) { return repeat(unit, n, ""); }

// Messages cut an id to forty units, so this is what they show of an id made of 65 letters x.
const std::string kX40 = times("x", 40);

// The message is compared whole, including the place in front of it, such as the rank and id of a
// member. The name serves only to label a failure.
struct ValidationCase {
  const char* name;
  std::string file;
  std::string message;  // empty: the file passes
};

// The rows also fix the order of the checks: shape of the record, walk over its values, counts,
// well-formed members and relationships, then limits of the fields, members first. Rows that break
// two rules show which one wins: 2,001 members beside a text of 20,001 units report the text, and
// a malformed relationship is reported before a member id of 65 units.
TEST(ValidateGenogram, FirstProblemWinsWithItsPlace) {
  // One character of four UTF-8 bytes and two UTF-16 units: 10,000 copies make exactly the 20,000
  // units allowed, though they take 40,000 bytes.
  const std::string emoji = "\xF0\x9F\x98\x80";
  // The walk examines the value pushed last first: with a long text in a and a reserved name in b,
  // the name is reported. The names of an object are checked before its values. Ranks in messages
  // start at 1. When the forty-unit cut of an id splits a surrogate pair, the remaining half is
  // written as U+FFFD, so 39 letters and an emoji show as 39 letters and that character. An
  // identity field or household of the wrong type is ignored, not refused.
  const std::vector<ValidationCase> cases = {
      // Shape of the record
      {"not an object", "[]", "le fichier n’est pas un génogramme valide."},
      {"null", "null", "le fichier n’est pas un génogramme valide."},
      {"no nodes", R"({"edges":[]})", "la liste des membres est absente ou invalide."},
      {"nodes not a list", R"({"nodes":{},"edges":[]})", "la liste des membres est absente ou invalide."},
      {"no edges", R"({"nodes":[]})", "la liste des relations est absente ou invalide."},
      {"smallest record", record({}, {}), ""},
      // The walk
      {"12 levels", record({}, {}, R"("x":)" + nested(12)), ""},
      {"13 levels", record({}, {}, R"("x":)" + nested(13)), "la structure du fichier est trop profondément imbriquée."},
      {"100,000 levels", record({}, {}, R"("x":)" + nested(100'000)),
       "la structure du fichier est trop profondément imbriquée."},
      {"200,000 values", record({}, {}, manyValues(199'991)), ""},
      {"200,001 values", record({}, {}, manyValues(199'992)), "le fichier contient trop de valeurs à contrôler."},
      {"text of 20,000", record({}, {}, R"("x":)" + quoted(times("a", 20'000))), ""},
      {"text of 20,001", record({}, {}, R"("x":)" + quoted(times("a", 20'001))),
       "une valeur textuelle dépasse la longueur maximale autorisée."},
      {"20,000 units of astral characters", record({}, {}, R"("x":)" + quoted(times(emoji, 10'000))), ""},
      {"20,002 units of astral characters", record({}, {}, R"("x":)" + quoted(times(emoji, 10'001))),
       "une valeur textuelle dépasse la longueur maximale autorisée."},
      {"array of 50,000", record({}, {}, R"("x":[)" + repeat("1", 50'000) + "]"), ""},
      {"array of 50,001", record({}, {}, R"("x":[)" + repeat("1", 50'001) + "]"),
       "un tableau du fichier dépasse la taille maximale autorisée."},
      {"object of 100 properties", record({}, {}, properties(100)), ""},
      {"object of 101 properties", record({}, {}, properties(101)), "un objet du fichier a trop de propriétés."},
      {"name of 64 units", record({}, {}, quoted(times("é", 64)) + ":1"), ""},
      {"name of 65 units", record({}, {}, quoted(times("é", 65)) + ":1"),
       "une clé du fichier dépasse la longueur maximale autorisée."},
      {"__proto__ deep in an event",
       record({}, {edge("e1", "a", "b", R"("timeline":[{"date":"1990","note":{"__proto__":{}}}])")}),
       "le fichier contient une clé réservée non autorisée."},
      {"constructor", record({}, {}, R"("constructor":1)"), "le fichier contient une clé réservée non autorisée."},
      {"prototype", record({}, {}, R"("x":{"prototype":1})"), "le fichier contient une clé réservée non autorisée."},
      {"last pushed is examined first",
       record({}, {}, R"("a":)" + quoted(times("a", 20'001)) + R"(,"b":{"__proto__":1})"),
       "le fichier contient une clé réservée non autorisée."},
      {"names before what they hold",
       record({}, {}, R"("a":)" + quoted(times("a", 20'001)) + "," + quoted(kX40 + kX40) + ":1"),
       "une clé du fichier dépasse la longueur maximale autorisée."},
      {"the walk before the counts",
       record(std::vector<std::string>(2'001, "{}"), {}, R"("x":)" + quoted(times("a", 20'001))),
       "une valeur textuelle dépasse la longueur maximale autorisée."},
      // Counts
      {"2,000 members", record(std::vector<std::string>(2'000, person("p")), {}), ""},
      {"2,001 members", record(std::vector<std::string>(2'001, "{}"), {}), "le fichier contient trop de membres."},
      {"6,001 relationships", record({}, std::vector<std::string>(6'001, "{}")),
       "le fichier contient trop de relations."},
      // Well-formed members and relationships
      {"third member of an unknown type",
       record({person("n1"), person("n2"), R"({"id":"n3","type":"personne","position":{"x":0,"y":0}})"}, {}),
       "membre n° 3 (« n3 ») : un ou plusieurs membres sont mal formés."},
      {"member without id", record({R"({"type":"union","position":{"x":0,"y":0}})"}, {}),
       "membre n° 1 : un ou plusieurs membres sont mal formés."},
      {"member with an empty id", record({R"({"id":"","type":"union","position":{"x":0,"y":0}})"}, {}),
       "membre n° 1 : un ou plusieurs membres sont mal formés."},
      {"member that is a list", record({person("n1"), "[]"}, {}),
       "membre n° 2 : un ou plusieurs membres sont mal formés."},
      {"position without a numeric y", record({R"({"id":"u","type":"union","position":{"x":0,"y":"0"}})"}, {}),
       "membre n° 1 (« u ») : un ou plusieurs membres sont mal formés."},
      {"position out of a double's range", record({R"({"id":"u","type":"union","position":{"x":1e400,"y":0}})"}, {}),
       "membre n° 1 (« u ») : un ou plusieurs membres sont mal formés."},
      {"negative position out of range", record({R"({"id":"u","type":"union","position":{"x":0,"y":-1e309}})"}, {}),
       "membre n° 1 (« u ») : un ou plusieurs membres sont mal formés."},
      {"largest finite position", record({R"({"id":"u","type":"union","position":{"x":1.7e308,"y":0}})"}, {}), ""},
      {"relationship without id", record({}, {R"({"source":"a","target":"b"})"}),
       "relation n° 1 : une ou plusieurs relations sont mal formées."},
      {"relationship with a numeric target", record({}, {R"({"id":"e1","source":"a","target":7})"}),
       "relation n° 1 (« e1 ») : une ou plusieurs relations sont mal formées."},
      {"relationship with empty ends", record({}, {edge("e1", "", "")}), ""},
      {"malformed relationship before a member's limits", record({person(times("x", 65))}, {"{}"}),
       "relation n° 1 : une ou plusieurs relations sont mal formées."},
      // Limits of the fields
      {"member id of 65, third", record({person("n1"), person("n2"), person(times("x", 65))}, {}),
       "membre n° 3 (« " + kX40 + " ») : un identifiant de membre est trop long."},
      {"member id cut inside a pair", record({person(times("a", 39) + emoji + times("b", 30))}, {}),
       "membre n° 1 (« " + times("a", 39) + "\xEF\xBF\xBD ») : un identifiant de membre est trop long."},
      {"member id with a lone surrogate", record({person("\\ud800" + times("x", 64))}, {}),
       "membre n° 1 (« \xEF\xBF\xBD" + times("x", 39) + " ») : un identifiant de membre est trop long."},
      {"firstName of 201", record({person("p1", R"("firstName":)" + quoted(times("a", 201)))}, {}),
       "membre n° 1 (« p1 ») : le champ « firstName » d’un membre dépasse la longueur autorisée."},
      {"manualAge of 201", record({person("p1", R"("firstName":"a","manualAge":)" + quoted(times("1", 201)))}, {}),
       "membre n° 1 (« p1 ») : le champ « manualAge » d’un membre dépasse la longueur autorisée."},
      {"identity texts of 200",
       record({person("p1", R"("firstName":)" + quoted(times("é", 200)) + R"(,"gender":)" + quoted(times("a", 200)))},
              {}),
       ""},
      {"birthDate of 41", record({person("p1", R"("birthDate":)" + quoted(times("1", 41)))}, {}),
       "membre n° 1 (« p1 ») : la date « birthDate » d’un membre est trop longue."},
      {"deathDate of 41", record({person("p1", R"("deathDate":)" + quoted(times("1", 41)))}, {}),
       "membre n° 1 (« p1 ») : la date « deathDate » d’un membre est trop longue."},
      {"clinical key of 65", record({person("p1", R"("clinical":["addiction",)" + quoted(times("c", 65)) + "]")}, {}),
       "membre n° 1 (« p1 ») : une clé clinique dépasse la longueur autorisée."},
      {"household of 201", record({person("p1", "", R"("household":)" + quoted(times("h", 201)))}, {}),
       "membre n° 1 (« p1 ») : un nom de foyer est trop long."},
      {"texts that are not texts",
       record({person("p1", R"("firstName":1e400,"birthDate":["x"],"clinical":"addiction")", R"("household":{})")}, {}),
       ""},
      {"identity that is not an object",
       record({R"({"id":"p1","type":"genogram","position":{"x":0,"y":0},"data":{"metadata":{"identity":"x"}}})"}, {}),
       ""},
      {"a union's identity is not read",
       record({R"({"id":"u","type":"union","position":{"x":0,"y":0},"data":{"metadata":{"identity":{"firstName":")" +
               times("a", 201) + R"("}}}})"},
              {}),
       ""},
      {"relationship id of 65", record({}, {edge(times("e", 65))}),
       "relation n° 1 (« " + times("e", 40) + " ») : un identifiant de relation est trop long."},
      {"target of 65", record({}, {edge("e1"), edge("e2", "a", times("t", 65))}),
       "relation n° 2 (« e2 ») : un identifiant source ou cible de relation est trop long."},
      {"eventLabel of 201", record({}, {edge("e1", "a", "b", R"("eventLabel":)" + quoted(times("l", 201)))}),
       "relation n° 1 (« e1 ») : un libellé de relation est trop long."},
      {"members before relationships",
       record({person("p1", R"("birthDate":)" + quoted(times("1", 41)))}, {edge(times("e", 65))}),
       "membre n° 1 (« p1 ») : la date « birthDate » d’un membre est trop longue."},
  };
  for (const ValidationCase& c : cases) {
    // Attaches the name of the row to any failure in this pass, since the line number alone is the
    // same for all rows.
    SCOPED_TRACE(c.name);
    const auto document = parseJson(c.file);
    // Rows with 1e400, a lone surrogate or 100,000 levels must parse as well, because judging them
    // is left to validateGenogram. A row that does not parse ends the whole test, as ASSERT
    // returns from it.
    ASSERT_TRUE(document);
    // A valid file gives an empty optional, which value_or turns into the empty message of a
    // passing row.
    EXPECT_EQ(validateGenogram(document->root()).value_or(""), c.message);
  }
}

TEST(ValidateGenogram, SpeaksTheCurrentLanguage) {
  i18n::setLanguage("en");
  const auto document = parseJson(record({person(times("x", 65))}, {}));
  const auto message = validateGenogram(document->root());
  // Comes before the assertion on purpose: a failing ASSERT returns at once and would leave
  // English set for tests that expect French.
  i18n::setLanguage("fr");
  ASSERT_TRUE(message);
  // The id is quoted whatever the language, while a French message about a member starts with
  // "membre". Its absence shows that the text followed setLanguage.
  EXPECT_NE(message->find(kX40), std::string::npos);
  EXPECT_EQ(message->find("membre"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Export text and checksum

TEST(ExportText, MatchesTheGoldenFile) {
  // The time is passed in because exportedAt is part of the text; with the real clock the
  // comparison with the stored file would fail.
  const doc::DossierRecord dossier = fixtureRecord("famille.json");
  const std::string text =
      buildExportText(dossier.id, exportIdentity(dossier.nodes, dossier), test::documentOf(dossier), fixedNow());
  // Compares every byte, so a change in field order or indentation fails just as a change in
  // content does.
  EXPECT_EQ(text, readFixture("famille-export.json"));

  // The exported text must also pass the functions that read files back: the checksum still
  // matches after parsing, and validation returns an empty optional, which counts as false.
  const auto parsed = parseJson(text);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(checksumStatus(parsed->root()), ChecksumStatus::kOk);
  EXPECT_FALSE(validateGenogram(parsed->root()));
}

TEST(ExportText, IdentityComesFromThePatientThenTheRecord) {
  doc::DossierRecord dossier = fixtureRecord("famille.json");
  // Sets up one outcome per field: the first name is in both the first node and the record, the
  // last name is left only in the record, and the birth date is in neither. The node wins, the
  // record fills the gap, and a value missing from both stays absent.
  dossier.firstName = "Dossier";
  dossier.lastName = "Nom du dossier";
  dossier.birthDate.reset();
  doc::identityFor(dossier.nodes[0]).lastName.reset();
  doc::identityFor(dossier.nodes[0]).birthDate.reset();
  const ExportIdentity identity = exportIdentity(dossier.nodes, dossier);
  EXPECT_EQ(identity.firstName, "Camille");
  EXPECT_EQ(identity.lastName, "Nom du dossier");
  EXPECT_EQ(identity.birthDate, std::nullopt);

  // Absent fields are left out of the text.
  doc::Document document;
  // Only the nodes are emptied; the other fields stay as a new document has them.
  document.nodes.clear();
  const auto parsed = parseJson(buildExportText("patient-1", identity, document, fixedNow()));
  // Compact text keeps the order of the fields, so this also fixes that order, with the checksum
  // last. The missing birth date leaves no name behind, not even with a null value.
  EXPECT_EQ(compactText(parsed->root()),
            R"({"version":6,"patientId":"patient-1","firstName":"Camille","lastName":"Nom du dossier","nodes":[],)"
            R"("edges":[],"nextId":2,"exportedAt":"2026-03-05T14:07:09.042Z","checksum":"7ec574b0"})");
}

// The checksum covers neither itself nor exportedAt. Changing the export year therefore keeps kOk,
// and a record holding both fields in other positions still matches 3e200fe2, the value for its
// version, nodes and edges alone.
TEST(Checksum, StatusOfARecordReadFromAFile) {
  const std::string exported = readFixture("famille-export.json");
  std::string edited = exported;
  // Replaces the four letters of the first "Paul" found. The fixture has to contain that name:
  // replace throws std::out_of_range if find returns npos.
  edited.replace(edited.find("Paul"), 4, "Pierre");
  std::string moved = exported;
  // The space after the colon belongs to the indented layout of the export; the search would miss
  // the field in compact text.
  const std::string year = R"("exportedAt": "2026)";
  moved.replace(moved.find(year), year.size(), R"("exportedAt": "2027)");
  struct Case {
    const char* name;
    std::string file;
    ChecksumStatus status;
  };
  // A checksum that is not a text counts as absent rather than wrong, and so does a root that is
  // not an object. The digits are compared as text, so the right value in upper case is a
  // mismatch.
  const std::vector<Case> cases = {
      {"as exported", exported, ChecksumStatus::kOk},
      {"a text edited", edited, ChecksumStatus::kMismatch},
      {"another export time", moved, ChecksumStatus::kOk},
      {"no checksum", R"({"version":6,"nodes":[],"edges":[]})", ChecksumStatus::kAbsent},
      {"numeric checksum", R"({"version":6,"nodes":[],"edges":[],"checksum":12345})", ChecksumStatus::kAbsent},
      {"right checksum", R"({"version":6,"nodes":[],"edges":[],"checksum":"3e200fe2"})", ChecksumStatus::kOk},
      {"upper-case checksum", R"({"version":6,"nodes":[],"edges":[],"checksum":"3E200FE2"})",
       ChecksumStatus::kMismatch},
      {"checksum not last", R"({"checksum":"3e200fe2","version":6,"exportedAt":"x","nodes":[],"edges":[]})",
       ChecksumStatus::kOk},
      {"not an object", "[]", ChecksumStatus::kAbsent},
  };
  for (const Case& c : cases) {
    const auto parsed = parseJson(c.file);
    ASSERT_TRUE(parsed) << c.name;
    EXPECT_EQ(checksumStatus(parsed->root()), c.status) << c.name;
  }
}

// The version itself is returned, and only for a finite number above 6, the version that exports
// carry. So 6.5 counts as newer and 6 does not, the text "7" is not converted, and 1e400 is
// readable JSON but too large for a double.
TEST(NewerVersion, OnlyFiniteNumbersAboveSix) {
  const std::vector<std::pair<const char*, std::optional<double>>> cases = {
      {R"({"version":7})", 7.0},
      {R"({"version":6.5})", 6.5},
      {R"({"version":6})", std::nullopt},
      {R"({"version":"7"})", std::nullopt},
      {R"({"version":1e400})", std::nullopt},
      {R"({})", std::nullopt},
      {"[7]", std::nullopt},
  };
  // The parsed document is a temporary that lives until the end of the full expression, long
  // enough for the call to read its root. A root stored for later would outlast it.
  for (const auto& [file, version] : cases) EXPECT_EQ(newerVersionOf(parseJson(file)->root()), version) << file;
}

// Only two things count: vault is the number 1 or 2, and data is a text, even an empty one. The
// app field may be missing. The content of data plays no part, so recognition does not promise
// that it can be decrypted.
TEST(EncryptedWrapper, RecognisedByVaultAndData) {
  const std::vector<std::pair<const char*, bool>> cases = {
      {R"({"app":"genogramme","vault":2,"data":"abc"})", true},
      {R"({"vault":1,"data":""})", true},
      {R"({"vault":3,"data":"abc"})", false},
      {R"({"vault":"2","data":"abc"})", false},
      {R"({"vault":2,"data":{}})", false},
      {R"({"vault":2})", false},
      {R"([2])", false},
  };
  for (const auto& [file, expected] : cases) EXPECT_EQ(isEncryptedWrapper(parseJson(file)->root()), expected) << file;
}

TEST(FileNames, ManualAndSafetyExports) {
  using namespace std::chrono;
  // Half an hour before midnight UTC, so that a zone one hour ahead is already on the next day.
  // The manual export must still be named after 5 March, whatever zone the machine uses.
  const TimePoint lateEvening = sys_days{year{2024} / 3 / 5} + hours{23} + minutes{30};
  EXPECT_EQ(exportFileName(lateEvening), "genogramme-2024-03-05.json");

  const char* saved = std::getenv("TZ");
  // Copied now because setenv may invalidate the text that getenv points to. Afterwards saved is
  // only tested for null, which tells an unset variable from an empty one.
  const std::string previous = saved ? saved : "";
  // POSIX reverses the sign, so CET-1 is one hour ahead of UTC. Summer time starts on the last
  // Sunday of March, which leaves 5 March at plus one hour. With the rule spelled out, no zone
  // database is needed.
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  // Makes the C library read TZ again, so that local times follow the new zone.
  tzset();
  const TimePoint morning = sys_days{year{2024} / 3 / 5} + hours{8} + minutes{7};
  // Safety exports use local time: 08:07 UTC becomes 09h07, with hours and minutes padded to two
  // digits.
  EXPECT_EQ(safetyExportFileName("avant-migration-fratrie", morning),
            "genogramme-avant-migration-fratrie-2024-03-05-09h07.json");
  // The date has to come from the same local conversion as the time: 23:30 UTC on 5 March is 00h30
  // on 6 March.
  EXPECT_EQ(safetyExportFileName("x", lateEvening), "genogramme-x-2024-03-06-00h30.json");
  // The checks above use EXPECT, which does not return, so the zone is restored even after a
  // failure. A variable that was unset is removed again rather than left empty.
  saved ? setenv("TZ", previous.c_str(), 1) : unsetenv("TZ");
  tzset();
}

}  // namespace
}  // namespace geno::exchange
