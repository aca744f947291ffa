#include "core/exchange/file_flows.h"

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/document/graph.h"
#include "core/document/normalise.h"
#include "core/exchange/events_file.h"
#include "core/i18n/messages.h"
#include "exchange_fixtures.h"

namespace geno::exchange {
namespace {

using test::fixedNow;
using test::fixtureRecord;
using test::readFixture;

// The screen: answers questions from a script and remembers everything.
class ScriptedDialogs : public FlowDialogs {
 public:
  std::deque<bool> answers;             // confirmations, in order; none left: refuse
  std::optional<std::string> password;  // the typed password, or cancel
  std::vector<std::string> questions, prompts, messages, consoleLines;
  int cleared = 0;

  // The question is noted before the answer is looked up, so a refused question also appears in
  // the list. Running out of answers counts as a refusal, which makes an unexpected question stop
  // the flow.
  bool confirm(const std::string& question) override {
    questions.push_back(question);
    if (answers.empty()) return false;
    const bool yes = answers.front();
    answers.pop_front();
    return yes;
  }
  // The password is not used up: each request gets the same answer, and an empty optional plays
  // the user who cancels.
  std::optional<std::string> askPassword(const std::string& message) override {
    prompts.push_back(message);
    return password;
  }
  void showMessage(const std::string& message) override { messages.push_back(message); }
  void clearMessage() override { ++cleared; }
  void console(const std::string& line) override { consoleLines.push_back(line); }
};

// A vault that seals by tagging the text and opens one wrapper with one password.
class FakeVault : public FileVault {
 public:
  bool locked = false;
  std::string sealedPlain;  // what the wrapper holds

  // The tag shows that a delivered text went through the vault. When locked, it throws the
  // translated message that the flow is expected to show.
  std::string sealExport(const std::string& text) override {
    if (locked) throw std::runtime_error(i18n::translate("coffre.err.exportVerrouille"));
    return "SEALED " + text;
  }
  // The password is requested through the callback, so the wording of the prompt belongs to the
  // calling flow. No password or an empty one throws one message, a wrong one throws another, and
  // only "secret" gives back the sealed text.
  std::string openEncryptedFile(const nlohmann::ordered_json& wrapper, const PasswordPrompt& ask) override {
    EXPECT_TRUE(wrapper.contains("data"));
    const auto typed = ask();
    if (!typed || typed->empty()) throw std::runtime_error(i18n::translate("coffre.err.importChiffre"));
    if (*typed != "secret") throw std::runtime_error(i18n::translate("coffre.err.dechiffrement"));
    return sealedPlain;
  }
};

// Keeps creations and saves in separate lists, because a restore does both and can fail between
// the two.
class FakeStore : public DossierSaving {
 public:
  std::vector<doc::DossierRecord> saved;
  std::vector<ExportIdentity> created;
  // Affects saveDossier only; createDossier still succeeds, which is how a restore is made to fail
  // halfway.
  bool failSaving = false;

  doc::DossierRecord createDossier(const ExportIdentity& identity) override {
    created.push_back(identity);
    doc::DossierRecord record;
    record.id = "patient-2000-new";
    record.firstName = identity.firstName;
    // A new dossier holds just its patient. Names missing from the identity become empty strings.
    record.nodes = {doc::makePersonNode("patient", {identity.firstName.value_or(""), identity.lastName.value_or("")})};
    record.nextId = 2;
    return record;
  }
  void saveDossier(const doc::DossierRecord& record) override {
    // Thrown before the record is stored, so the list holds only saves that succeeded.
    if (failSaving) throw std::runtime_error("disque plein");
    saved.push_back(record);
  }
};

class FakeDestination : public ExportDestination {
 public:
  Result result{Delivery::kWritten, "", ""};
  std::vector<std::pair<std::string, std::string>> delivered;
  // Records the attempt whatever the result will be, so the list also counts deliveries that end
  // as cancelled or failed.
  Result deliver(const std::string& fileName, const std::string& text) override {
    delivered.emplace_back(fileName, text);
    return result;
  }
};

ChosenFile fileOf(std::string text) {
  // Read before the text is moved into the reader below, after which its length could no longer be
  // relied on. The reader returns a copy, so the file can be read more than once.
  const std::uint64_t size = text.size();
  return {size, [text = std::move(text)] { return text; }};
}

// Loaded before the first test runs. readFixture throws if the file is missing, which at that
// point ends the whole program.
const std::string kExport = readFixture("famille-export.json");

// Changes the first occurrence only. If the text to replace is absent, find gives npos and replace
// throws, so a fixture that has drifted fails clearly instead of passing unedited. The checksum
// inside the file is left as it was, which is what triggers the mismatch question.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

// A dossier that holds only its patient.
doc::Document patientOnly() {
  // With nothing but the patient in it, the open dossier has nothing to lose, so an import does
  // not ask whether to replace it.
  doc::Document d;
  d.nodes = {doc::makePersonNode("patient", {"Camille", "Martin"})};
  return d;
}

// ---------------------------------------------------------------------------
// Import

TEST(ImportIntoDossier, ExportedFileComesBackWithoutQuestion) {
  // No answers are scripted: a single question would be refused and the import would return
  // nothing.
  ScriptedDialogs dialogs;
  FakeVault vault;
  const auto imported = importIntoDossier(fileOf(kExport), patientOnly(), vault, dialogs);
  ASSERT_TRUE(imported);
  EXPECT_TRUE(dialogs.questions.empty());
  EXPECT_TRUE(dialogs.messages.empty());
  const doc::DossierRecord source = fixtureRecord("famille.json");
  // Compared with the normalised form of the source, because an import normalises the nodes and
  // edges it reads.
  EXPECT_EQ(imported->nodes, doc::normaliseNodes(source.nodes).value);
  EXPECT_EQ(imported->edges, doc::normaliseEdges(source.edges).value);
  EXPECT_EQ(imported->nextId, 14);
  EXPECT_EQ(imported->ordreDisposition->front().generation, "0");
}

TEST(ImportIntoDossier, QuestionsInTheirOrder) {
  // One edit raises two questions: the version is newer, and the checksum no longer matches the
  // content.
  const std::string edited = replaced(kExport, "\"version\": 6", "\"version\": 7");
  // The open dossier holds a whole family, which brings the third question, about replacing it.
  const doc::Document current = test::documentOf(fixtureRecord("famille.json"));
  const std::string mismatch =
      "La somme de contrôle de ce fichier ne correspond pas : il a peut-être été corrompu ou modifié depuis son "
      "export. "
      "Importer quand même ?";
  const std::string newer =
      "Ce fichier a été créé avec une version plus récente du logiciel (v7). Ce qu’elle ajoute ne peut pas être lu "
      "ici, et le prochain enregistrement l’effacera définitivement. Continuer quand même ?";
  // The figure counts persons only: the family has seven nodes, of which two are unions.
  const std::string replaceAll =
      "Importer ce fichier REMPLACE le génogramme ouvert : 5 personnes, leurs liens, leurs notes cliniques et leurs "
      "événements. Continuer ?";
  struct Case {
    const char* name;
    std::deque<bool> answers;
    std::vector<std::string> questions;
    bool imported;
  };
  const std::vector<Case> cases = {
      {"refused at the checksum", {false}, {mismatch}, false},
      {"refused at the version", {true, false}, {mismatch, newer}, false},
      {"refused at the replacement", {true, true, false}, {mismatch, newer, replaceAll}, false},
      {"all confirmed", {true, true, true}, {mismatch, newer, replaceAll}, true},
  };
  for (const Case& c : cases) {
    ScriptedDialogs dialogs;
    dialogs.answers = c.answers;
    FakeVault vault;
    const auto imported = importIntoDossier(fileOf(edited), current, vault, dialogs);
    EXPECT_EQ(imported.has_value(), c.imported) << c.name;
    // Each refusal must end the flow at once, so the list stops at the question that was refused.
    EXPECT_EQ(dialogs.questions, c.questions) << c.name;
    // A refusal is the user's own choice and is not reported back as an error.
    EXPECT_TRUE(dialogs.messages.empty()) << c.name;
  }
}

TEST(ImportIntoDossier, RefusalsAndFailures) {
  struct Case {
    const char* name;
    ChosenFile file;
    std::optional<std::string> password;
    std::string message;
    // False only where the declared size is enough to refuse the file.
    bool readsTheFile;
  };
  // An object like this is taken for an encrypted file, so its password is asked for before
  // anything else is checked.
  const std::string wrapper = R"({"app":"genogramme","vault":2,"kdf":{"iterations":600000},"iv":"x","data":"y"})";
  // Too long for an identifier. The message quotes only the first 40 characters and counts members
  // from one, so the third node is "n° 3".
  const std::string longId = std::string(65, 'x');
  // 9'437'184 bytes are exactly 9 MiB, shown as 9 Mo. A broken structure and a wrong password are
  // named in the message; bad JSON, a failed read and a cancelled password share the general one.
  const std::vector<Case> cases = {
      {"larger than 8 MiB",
       {9'437'184, [] { return std::string(); }},
       {},
       "Import impossible : fichier trop volumineux (9 Mo). Taille maximale : 8 Mo.",
       false},
      {"not a genogram",
       fileOf(
           R"({"version":6,"nodes":[{"id":"n1","type":"genogram","position":{"x":0,"y":0}},{"id":"n2","type":"union","position":{"x":0,"y":0}},{"id":")" +
           longId + R"(","type":"union","position":{"x":0,"y":0}}],"edges":[]})"),
       {},
       "Import impossible : membre n° 3 (« " + longId.substr(0, 40) + " ») : un identifiant de membre est trop long.",
       true},
      {"not JSON", fileOf("{nodes:[]}"), {}, "Erreur : le fichier sélectionné n’est pas un génogramme valide.", true},
      {"unreadable",
       {10, []() -> std::string { throw std::runtime_error("lecture impossible"); }},
       {},
       "Erreur : le fichier sélectionné n’est pas un génogramme valide.",
       true},
      {"password cancelled", fileOf(wrapper), std::nullopt,
       "Erreur : le fichier sélectionné n’est pas un génogramme valide.", true},
      {"wrong password", fileOf(wrapper), "devine", "Import impossible : mot de passe incorrect ou fichier altéré.",
       true},
  };
  for (const Case& c : cases) {
    ScriptedDialogs dialogs;
    dialogs.password = c.password;
    FakeVault vault;
    bool read = false;
    // Wraps the reader of the case to learn whether it was called, while passing on its size, its
    // content and its exceptions.
    ChosenFile file{c.file.size, [&] {
                      read = true;
                      return c.file.read();
                    }};
    EXPECT_FALSE(importIntoDossier(file, patientOnly(), vault, dialogs)) << c.name;
    // Comparing the whole list also checks that a failure is reported once, not twice.
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{c.message}) << c.name;
    EXPECT_EQ(read, c.readsTheFile) << c.name;
  }
}

TEST(ImportIntoDossier, EncryptedFileAsksForItsPassword) {
  ScriptedDialogs dialogs;
  dialogs.password = "secret";
  // One answer is enough, since only the checksum question is expected.
  dialogs.answers = {true};
  FakeVault vault;
  // Taking the counter out of the sealed text breaks its checksum. The question that follows shows
  // that decrypted content is checked like that of a plain file.
  vault.sealedPlain = replaced(kExport, ",\n  \"nextId\": 14", "");
  const auto imported =
      importIntoDossier(fileOf(R"({"app":"genogramme","vault":2,"iv":"x","data":"y"})"), patientOnly(), vault, dialogs);
  ASSERT_TRUE(imported);
  EXPECT_EQ(dialogs.prompts, std::vector<std::string>{"Ce fichier est chiffré. Mot de passe :"});
  EXPECT_EQ(dialogs.questions.size(), 1u);  // the checksum no longer matches
  EXPECT_EQ(imported->nextId, 1);           // no counter in the file
}

// ---------------------------------------------------------------------------
// Restore

TEST(RestoreBackup, MakesANewDossier) {
  ScriptedDialogs dialogs;
  FakeVault vault;
  FakeStore store;
  int reloads = 0;
  const std::string noCounter = replaced(kExport, ",\n  \"nextId\": 14", "");
  // The script is empty, so the mismatch question is refused: nothing is returned, no dossier is
  // created and the reload callback is not called.
  EXPECT_FALSE(restoreBackup(fileOf(noCounter), vault, store, dialogs, [&] { ++reloads; }));
  EXPECT_EQ(dialogs.cleared, 1);
  EXPECT_EQ(dialogs.questions.size(), 1u);  // mismatch, confirmed by nobody: refused
  EXPECT_TRUE(store.created.empty());

  dialogs.answers = {true};
  // The same dialogs serve both runs, so the first question has to be removed before the second
  // list is compared.
  dialogs.questions.clear();
  ASSERT_EQ(restoreBackup(fileOf(noCounter), vault, store, dialogs, [&] { ++reloads; }), "patient-2000-new");
  EXPECT_EQ(dialogs.questions, std::vector<std::string>{
                                   "La somme de contrôle de ce fichier ne correspond pas : il a peut-être été modifié "
                                   "ou abîmé depuis son export. Le restaurer quand même ?"});
  ASSERT_EQ(store.created.size(), 1u);
  // The new dossier is created with the patient's identity read from the file.
  EXPECT_EQ(store.created[0].firstName, "Camille");
  EXPECT_EQ(store.created[0].birthDate, "1985-06-15");
  ASSERT_EQ(store.saved.size(), 1u);
  EXPECT_EQ(store.saved[0].id, "patient-2000-new");
  // The five persons and two unions of the file take the place of the lone patient the store
  // created.
  EXPECT_EQ(store.saved[0].nodes.size(), 7u);
  // The file has no counter here, and 2 is the one the new record came with. An import of the same
  // text into an open dossier gives 1 instead.
  EXPECT_EQ(store.saved[0].nextId, 2);
  // Counted over both runs: the refused one must not reload the list.
  EXPECT_EQ(reloads, 1);
}

TEST(RestoreBackup, AFileOverTheSizeLimitIsRefusedUnread) {
  ScriptedDialogs dialogs;
  FakeVault vault;
  FakeStore store;
  bool read = false;
  // 2 GiB, shown as 2048 Mo. Only the declared size is large; the reader would return an empty
  // text, so the refusal cannot come from the content.
  const ChosenFile huge{2ull * 1024 * 1024 * 1024, [&] {
                          read = true;
                          return std::string();
                        }};
  EXPECT_FALSE(restoreBackup(huge, vault, store, dialogs, [] {}));
  EXPECT_FALSE(read);
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"Restauration impossible : fichier trop volumineux (2048 Mo). "
                                                       "Taille maximale : 8 Mo."});
  // Within the size, the structural limits still judge it.
  dialogs.messages.clear();
  // The oversized text sits under a key that is neither "nodes" nor "edges", which shows that the
  // length limit applies there too.
  const std::string longNote = R"({"nodes":[],"edges":[],"note":")" + std::string(20'001, 'a') + "\"}";
  EXPECT_FALSE(restoreBackup(fileOf(longNote), vault, store, dialogs, [] {}));
  EXPECT_EQ(dialogs.messages,
            std::vector<std::string>{"Restauration impossible : une valeur textuelle dépasse la longueur maximale "
                                     "autorisée."});
  // Checked after both refusals: a dossier is created only once the file has been accepted.
  EXPECT_TRUE(store.created.empty());
}

TEST(RestoreBackup, FailuresLeaveAMessage) {
  ScriptedDialogs dialogs;
  dialogs.password = "devine";
  FakeVault vault;
  FakeStore store;
  // A wrapper marked 1 is recognised as encrypted just like the one marked 2 in the import tests.
  EXPECT_FALSE(restoreBackup(fileOf(R"({"vault":1,"data":"y","kdf":{}})"), vault, store, dialogs, [] {}));
  EXPECT_EQ(dialogs.prompts, std::vector<std::string>{"Cette sauvegarde est chiffrée. Mot de passe :"});
  const std::string unreadable =
      "Ce fichier n’a pas pu être lu. Vérifiez qu’il s’agit bien d’une sauvegarde exportée par ce logiciel — et, s’il "
      "est chiffré, que le mot de passe est le bon.";
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{unreadable});
  // The precise reason goes to the console and the user sees the general message, unlike an
  // import, which shows the wrong password directly.
  EXPECT_EQ(dialogs.consoleLines,
            std::vector<std::string>{"Restauration impossible : mot de passe incorrect ou fichier altéré."});

  // The second save fails: the new dossier stays with its patient only.
  store.failSaving = true;
  dialogs.messages.clear();
  EXPECT_FALSE(restoreBackup(fileOf(kExport), vault, store, dialogs, [] {}));
  // The count covers both attempts. The wrong password created nothing, so this one comes from the
  // restore whose save failed, and it is not removed.
  EXPECT_EQ(store.created.size(), 1u);
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{unreadable});
}

// ---------------------------------------------------------------------------
// Export

TEST(ExportDossier, WrittenThenRecorded) {
  const doc::DossierRecord loaded = fixtureRecord("famille.json");
  doc::Document current = test::documentOf(loaded);
  // Set by hand on the open document, so that finding 20 in the saved record shows the counter was
  // taken from there and not from the loaded record.
  current.nextId = 20;
  ScriptedDialogs dialogs;
  FakeVault vault;
  FakeDestination destination;
  FakeStore view;
  const auto saved = exportDossier(loaded, current, vault, destination, view, dialogs, fixedNow());
  ASSERT_TRUE(saved);
  ASSERT_EQ(destination.delivered.size(), 1u);
  EXPECT_EQ(destination.delivered[0].first, "genogramme-2026-03-05.json");
  // The expected text is rebuilt with the same identity, document and time, so the destination
  // must have received the sealed form of exactly that text.
  EXPECT_EQ(destination.delivered[0].second,
            "SEALED " + buildExportText(loaded.id, exportIdentity(current.nodes, loaded), current, fixedNow()));
  ASSERT_EQ(view.saved.size(), 1u);
  // The export time is the one passed in, in UTC with its milliseconds.
  EXPECT_EQ(view.saved[0].lastExportAt, "2026-03-05T14:07:09.042Z");
  EXPECT_EQ(view.saved[0].nextId, 20);
  EXPECT_EQ(view.saved[0].createdAt, loaded.createdAt);
  // What the caller gets back is the very record that was saved, so it can go on from there
  // without loading it again.
  EXPECT_EQ(*saved, view.saved[0]);
}

TEST(ExportDossier, NothingRecordedUnlessWritten) {
  const doc::DossierRecord loaded = fixtureRecord("famille.json");
  struct Case {
    const char* name;
    ExportDestination::Delivery delivery;
    bool locked;
    std::vector<std::string> messages;
    std::vector<std::string> console;
  };
  const std::vector<Case> cases = {
      {"dialog cancelled", ExportDestination::Delivery::kCancelled, false, {}, {}},
      {"write failed",
       ExportDestination::Delivery::kFailed,
       false,
       {"L’enregistrement a échoué. Vérifiez l’espace disque et les droits d’accès au dossier choisi."},
       {"Enregistrement natif impossible : disque plein"}},
      {"vault locked",
       ExportDestination::Delivery::kWritten,
       true,
       {"Coffre verrouillé : export refusé, déverrouillage requis."},
       {}},
  };
  for (const Case& c : cases) {
    ScriptedDialogs dialogs;
    FakeVault vault;
    // A locked vault throws while sealing, so the destination is never reached, although it is set
    // to succeed.
    vault.locked = c.locked;
    FakeDestination destination;
    // The reason is set in all the cases but appears on the console only when the delivery failed.
    // A cancelled dialog stays silent.
    destination.result = {c.delivery, "disque plein", ""};
    FakeStore view;
    EXPECT_FALSE(exportDossier(loaded, test::documentOf(loaded), vault, destination, view, dialogs, fixedNow()))
        << c.name;
    // The export date may be recorded only after the file has really been written; otherwise the
    // dossier would claim an export that does not exist.
    EXPECT_TRUE(view.saved.empty()) << c.name;
    EXPECT_EQ(dialogs.messages, c.messages) << c.name;
    EXPECT_EQ(dialogs.consoleLines, c.console) << c.name;
    EXPECT_EQ(destination.delivered.size(), c.locked ? 0u : 1u) << c.name;
  }
}

// A vault whose sealed text is larger than any file may be.
class BloatingVault : public FakeVault {
 public:
  // Adds 9 MiB to the text. The total, a little over nine, is reported as 10 Mo, so the size in
  // the message is rounded up.
  std::string sealExport(const std::string& text) override { return text + std::string(9 * 1024 * 1024, ' '); }
};

TEST(ExportDossier, AFileThatCouldNotBeReadBackIsNotWritten) {
  const doc::DossierRecord loaded = fixtureRecord("famille.json");
  const doc::Document good = test::documentOf(loaded);
  // Finds the first person, passing over unions, and returns a reference into the given document
  // so that the edit stays in it.
  const auto firstPerson = [](doc::Document& d) -> doc::PersonMetadata& {
    for (doc::Node& node : d.nodes)
      if (doc::isPerson(node)) return *node.data.metadata;
    throw std::logic_error("no person");
  };
  // Each document below is a copy of the good one with a single defect, so the reported reason can
  // only come from that defect.
  doc::Document longNotes = good;
  firstPerson(longNotes).clinicalNotes = std::string(20'001, 'n');
  doc::Document longName = good;
  firstPerson(longName).identity->firstName = std::string(201, 'a');
  doc::Document longLabel = good;
  longLabel.edges.front().data.eventLabel = std::string(201, 'm');
  // Within every field, but more values than a file may hold.
  doc::Document manyValues = good;
  // 1,900 persons with 30 entries of three values each make 171,000 values in the timelines alone,
  // while each text stays short. Only the total can be refused.
  for (int i = 0; i < 1'900; ++i) {
    doc::Node person = doc::makePersonNode("p" + std::to_string(i), {"A", "B"});
    person.data.metadata->timeline = std::vector<doc::PersonEvent>(30, doc::PersonEvent{"1990", "x", "autre"});
    manyValues.nodes.push_back(std::move(person));
  }
  // Taken from the document instead of written out, so the expected message names whichever person
  // comes first.
  const std::string who = doc::fullName(*firstPerson(longNotes).identity);
  struct Case {
    const char* name;
    // A reference avoids copying the very large document; the documents above must therefore
    // outlive the cases.
    const doc::Document& document;
    bool bloated;
    std::string motif;
  };
  const std::vector<Case> cases = {
      {"notes too long", longNotes, false, who + " — Notes cliniques : 20001 caractères pour 20000 au plus."},
      {"name too long", longName, false,
       std::string(60, 'a') + "… — Prénom : 201 caractères pour 200 au plus."},
      {"line label too long", longLabel, false,
       "le lien entre Paul Martin et Anne Durand — Libellé sur le trait : 201 caractères pour 200 au plus."},
      {"too many values", manyValues, false, "le fichier contient trop de valeurs à contrôler."},
      {"file too large", good, true, "le fichier ferait 10 Mo pour 8 Mo au plus."},
  };
  for (const Case& c : cases) {
    ScriptedDialogs dialogs;
    FakeVault plain;
    BloatingVault bloating;
    // Both vaults are used through the base class, and the virtual sealExport still picks the
    // bloating version.
    FileVault& vault = c.bloated ? static_cast<FileVault&>(bloating) : plain;
    FakeDestination destination;
    FakeStore view;
    EXPECT_FALSE(exportDossier(loaded, c.document, vault, destination, view, dialogs, fixedNow())) << c.name;
    // The safety copy must pass the same checks as a normal export, hence the same message twice
    // at the end of the loop.
    EXPECT_FALSE(exportSafetyCopy("avant", loaded, c.document, vault, destination, dialogs, fixedNow())) << c.name;
    // The checks come before the delivery, so the user is not left with a file that cannot be
    // imported again. The size of the file can only be judged after sealing, since that is where
    // it grows.
    EXPECT_TRUE(destination.delivered.empty()) << c.name;
    EXPECT_TRUE(view.saved.empty()) << c.name;
    const std::string message = "Export impossible : " + c.motif +
                                " Un fichier ainsi écrit ne pourrait pas être relu ; rien n’a été écrit. Corrigez ce "
                                "point, puis exportez de nouveau.";
    EXPECT_EQ(dialogs.messages, (std::vector<std::string>{message, message})) << c.name;
  }
}

TEST(ExportDossier, SafetyCopyLeavesTheRecordAlone) {
  // The name of a safety copy carries the hour and minute in local time, so the zone is set to UTC
  // to get 14h07 from 14:07:09Z. tzset makes the C library take the new value into account. The
  // setting stays in force for the rest of the process.
  setenv("TZ", "UTC0", 1);
  tzset();
  const doc::DossierRecord loaded = fixtureRecord("famille.json");
  ScriptedDialogs dialogs;
  FakeVault vault;
  FakeDestination destination;
  // Unlike exportDossier, it is given no store, so the date of the last export cannot change.
  EXPECT_TRUE(exportSafetyCopy("avant-migration-fratrie", loaded, test::documentOf(loaded), vault, destination, dialogs,
                               fixedNow()));
  ASSERT_EQ(destination.delivered.size(), 1u);
  EXPECT_EQ(destination.delivered[0].first, "genogramme-avant-migration-fratrie-2026-03-05-14h07.json");
}

TEST(ExportEvents, WrittenInTheClear) {
  const doc::DossierRecord loaded = fixtureRecord("famille.json");
  const auto events = collectDossierEvents(loaded.nodes, loaded.edges);
  // Checks the first event only, which is enough to give the file some content.
  const auto record = buildEventsFile(events, {events.front().cle}, {fixedNow(), "Camille Martin", false});
  ScriptedDialogs dialogs;
  FakeDestination destination;
  // No vault is passed: the text is delivered as it is, without the "SEALED " tag seen in the
  // dossier export.
  EXPECT_TRUE(exportEvents(record, destination, dialogs, fixedNow()));
  ASSERT_EQ(destination.delivered.size(), 1u);
  EXPECT_EQ(destination.delivered[0].first, "evenements-2026-03-05.json");
  EXPECT_EQ(destination.delivered[0].second, eventsFileText(record));

  // The same destination now fails. The call must return false and put the reason on the console.
  destination.result = {ExportDestination::Delivery::kFailed, "disque plein", ""};
  EXPECT_FALSE(exportEvents(record, destination, dialogs, fixedNow()));
  EXPECT_EQ(dialogs.consoleLines, std::vector<std::string>{"Enregistrement natif impossible : disque plein"});
}

}  // namespace
}  // namespace geno::exchange
