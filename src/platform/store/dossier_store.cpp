/*
 * Keeps dossiers as rows of sealed JSON and gives them back as plain records. A write is sealed in
 * full before the database is opened, then goes out in one transaction. readDossier and
 * readAllDossiers fetch rows, close the database and then unseal, failing on a row they cannot
 * use, while listDossiers turns such a row into an unreadable entry. Listing also begins by moving
 * an earlier genogram into an empty store. Both ways of reading reject a record whose text id
 * differs from its row's key.
 */
#include "platform/store/dossier_store.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "core/base/number_text.h"
#include "core/document/graph.h"
#include "core/document/model_json.h"
#include "core/i18n/locale_rules.h"
#include "core/i18n/messages.h"
#include "core/exchange/genogram_file.h"
#include "core/exchange/json_text.h"
#include "platform/failure.h"
#include "platform/host/atomic_file.h"
#include "platform/store/dossier_id.h"
#include "platform/store/local_store.h"
#include "platform/store/rows.h"
#include "platform/store/stored_json.h"

namespace geno::platform {
namespace {

// `record` is also empty when the column is null or the record names another dossier, so callers
// test one condition for all three.
struct StoredRow {
  std::string key;
  std::optional<Json> record;  // nothing when the text is not JSON
};

std::optional<std::string> idOf(const Json& record);

// Gives the row of one id, or all rows in id order. An unusable row is kept without its record, so
// that callers can tell it from an absent one.
std::vector<StoredRow> readRows(Database& db, std::optional<std::string_view> id = std::nullopt) {
  Statement statement = id ? db.prepare("SELECT id, record FROM patients WHERE id = ?1")
                           : db.prepare("SELECT id, record FROM patients ORDER BY id");
  if (id) statement.bind(1, *id);
  std::vector<StoredRow> rows;
  while (statement.step()) {
    StoredRow row{statement.text(0).value_or(""), std::nullopt};
    if (const auto text = statement.text(1)) {
      row.record = parseStoredJson(*text);
      // A record is bound to its row: one that names another dossier was
      // moved here from elsewhere, and is not this row's dossier.
      const auto recordId = row.record ? idOf(*row.record) : std::nullopt;
      // Row "patient-1" holding a record with id "patient-2" loses that record; a record without a
      // text id is kept.
      if (recordId && *recordId != row.key) row.record.reset();
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// Never returns, so callers may dereference `record` right after their check.
[[noreturn]] void failUnreadable(const StoredRow& row) {
  throw Failure("the stored record \"" + row.key + "\" is not readable JSON");
}

using exchange::JsonValue;

// One of the names is enough: a record that lost `vault` but still has `iv` goes to unsealing
// instead of being listed as plain.
bool carriesSealedData(JsonValue stored) {
  return std::ranges::any_of(kSealedDataMembers, [&](std::string_view name) { return stored.find(name).has_value(); });
}

// The pointer looks into `object` and holds only while that value lives unchanged. A member that
// is JSON null gives a pointer to null, not nullptr.
const Json* member(const Json& object, std::string_view name) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(name);
  return found == object.end() ? nullptr : &*found;
}

std::optional<std::string> idOf(const Json& record) {
  const Json* id = member(record, "id");
  if (id && id->is_string()) return id->get<std::string>();
  return std::nullopt;
}

bool isPatientNode(const Json& node) {
  const Json* data = member(node, "data");
  const Json* metadata = data ? member(*data, "metadata") : nullptr;
  const Json* isPatient = metadata ? member(*metadata, "isPatient") : nullptr;
  // Compared as JSON values, so the number 1 and the text "true" do not match.
  return isPatient && *isPatient == true;
}

// A browser's `value || 1` for the id counter: any false-like value is 1.
Json counterOrOne(const Json* value) {
  if (!value || value->is_null()) return 1;
  if (value->is_boolean() && !value->get<bool>()) return 1;
  // NaN needs its own test because it does not equal 0.
  if (value->is_number() && (value->get<double>() == 0 || std::isnan(value->get<double>()))) return 1;
  if (value->is_string() && value->get<std::string>().empty()) return 1;
  // Everything else passes unchanged: 7 stays 7, and the text "7" stays text.
  return *value;
}

// A browser's `value || []`.
Json listOrEmpty(const Json* value) {
  if (!value || value->is_null() || (value->is_boolean() && !value->get<bool>())) return Json::array();
  if (value->is_number() && value->get<double>() == 0) return Json::array();
  if (value->is_string() && value->get<std::string>().empty()) return Json::array();
  // The result may still be something other than a list, which is why duplicateDossier tests
  // is_array before its loop.
  return *value;
}

void putPatientRow(Database& db, const StoreOptions& options, const Json& sealed) {
  writeStep(options, "put patients");
  // The key is read from the sealed value, so a sealer must leave the text `id` readable at the
  // top; value() throws otherwise. An existing row with the same id is replaced.
  db.prepare("INSERT OR REPLACE INTO patients (id, record) VALUES (?1, ?2)")
      .bind(1, idOf(sealed).value())
      .bind(2, jsonText(sealed))
      .step();
}

// The earlier generation's genogram, held to the limits of an incoming file
// (values, depth, lengths, names) before it becomes a dossier: it comes from
// outside this program's own writing. Its nodes and edges are kept as found
// and normalised when the dossier is opened.
struct LegacyReading {
  std::optional<Json> value;  // nothing: no legacy value, or refused
  bool refused = false;
  std::string problem;
};

// There are three outcomes: a value, a refusal with its problem, or neither when the text is JSON
// null.
LegacyReading readLegacy(std::string_view text) {
  const auto parsed = exchange::parseJson(text);
  if (!parsed) return {std::nullopt, true, "le contenu n’est pas du JSON."};
  if (parsed->root().isNull()) return {};
  // The limits are checked on the parsed text, before the full JSON tree is built from it.
  if (const auto problem = exchange::structureProblem(parsed->root())) return {std::nullopt, true, *problem};
  return {exchange::toOrderedJson(parsed->root()), false, {}};
}

// An entry that tells only the row's id and the record's time, so that the
// practitioner can remove it.
DossierSummary unreadable(const std::string& key, std::optional<JsonValue> record = std::nullopt) {
  DossierSummary summary;
  summary.id = key;
  summary.illisible = true;
  // The time keeps an unreadable entry in its place in the sorted list; without a parsed record it
  // stays empty.
  if (record) summary.updatedAt = memberText(record->find("updatedAt"));
  return summary;
}

}  // namespace

// The sealer is held by reference and must outlive the store. Only missing functions get defaults,
// so a caller can pass a fixed clock and fraction to obtain predictable ids and times.
DossierStore::DossierStore(RecordSealer& sealer, StoreOptions options) : sealer_(sealer), options_(std::move(options)) {
  if (!options_.randomFraction) options_.randomFraction = randomFraction;
  if (!options_.clock) options_.clock = systemNow;
}

std::string DossierStore::now() const { return isoUtc(options_.clock()); }

std::string DossierStore::newDossierId() const {
  // At 1700000000000 ms with fraction 0.5 the id is "patient-1700000000000-i". The clock is read
  // anew here, so these milliseconds can differ from the record's createdAt.
  return platform::newDossierId(options_.clock(), options_.randomFraction());
}

Json DossierStore::sealForWrite(const Json& record) {
  // The id becomes the row's key in putPatientRow, so a record without one is refused before the
  // database is opened.
  if (!idOf(record)) throw Failure("a dossier record needs a text id");
  return sealer_.sealRecord(record);
}

void DossierStore::write(const std::vector<Json>& sealed, const std::vector<std::pair<std::string, Json>>& settings) {
  Database db = openStore(options_);
  // True only when the options ask for it and the switch succeeded, so the journal mode is set
  // back only if it was changed here.
  const bool rollback = options_.rollbackJournal && db.useRollbackJournal();
  {
    writeStep(options_, "begin");
    // An exception on any row leaves this block before the commit, so neither records nor settings
    // are kept.
    WriteTransaction transaction(db);
    for (const Json& record : sealed) putPatientRow(db, options_, record);
    for (const auto& [key, value] : settings) putSettingRow(db, options_, key, value);
    writeStep(options_, "commit");
    transaction.commit();
  }
  // Comes after the transaction's block because SQLite cannot enter or leave write-ahead mode
  // inside a transaction.
  if (rollback) db.useWriteAheadLog();
}

// The list entry of one row. The record is read as text and only the fields
// the list shows are taken from it: the list stays quick when a dossier
// holds megabytes of notes.
DossierSummary DossierStore::listed(const std::string& key, const std::optional<std::string_view>& text) {
  std::optional<exchange::JsonDocument> parsed = text ? exchange::parseJson(*text) : std::nullopt;
  // Nothing can be read from the record yet, so the entry has only the key; the later failures,
  // other than a foreign id, also pass the record on for its time.
  if (!parsed || exchange::nestingProblem(parsed->root()) || !parsed->root().isObject()) return unreadable(key);
  JsonValue record = parsed->root();
  // A record is bound to its row: one that names another dossier was moved
  // here from elsewhere, and is not this row's dossier.
  if (const auto id = record.find("id"); id && id->isText() && exchange::wellFormedUtf8(id->text()) != key) {
    return unreadable(key);
  }
  // Declared outside the `if` so that the opened document lives until summaryOf has finished with
  // `record`.
  std::optional<exchange::JsonDocument> opened;
  if (carriesSealedData(record)) {
    try {
      opened = exchange::parseJson(sealer_.unsealText(exchange::toOrderedJson(record)));
    } catch (const std::exception&) {
      return unreadable(key, record);
    }
    // Unsealed text has to pass the same checks on syntax, depth and shape as the stored text did.
    if (!opened || exchange::nestingProblem(opened->root()) || !opened->root().isObject()) {
      return unreadable(key, record);
    }
    record = opened->root();
  }
  // summaryOf throws when `nodes` is not a list; caught here, that costs one entry and not the
  // whole list.
  try {
    return summaryOf(record);
  } catch (const std::exception&) {
    return unreadable(key, record);
  }
}

std::vector<DossierSummary> DossierStore::listDossiers() {
  // Runs before the rows are read, so a dossier it has just created is already in this list.
  migrateLegacyData();
  std::vector<DossierSummary> list;
  {
    Database db = openStore(options_);
    // Reading in id order gives dossiers with equal times a fixed order, since the later sort is
    // stable.
    Statement statement = db.prepare("SELECT id, record FROM patients ORDER BY id");
    while (statement.step()) list.push_back(listed(statement.text(0).value_or(""), statement.textView(1)));
  }
  arrangeForList(list);
  return list;
}

std::optional<Json> DossierStore::readDossier(std::string_view id) {
  std::vector<StoredRow> rows;
  {
    Database db = openStore(options_);
    rows = readRows(db, id);
  }
  if (rows.empty()) return std::nullopt;
  // An absent row gives nothing, but a row that exists and cannot be read throws, so the caller
  // does not take it for a missing dossier.
  if (!rows.front().record) failUnreadable(rows.front());
  return sealer_.unsealRecord(*rows.front().record);
}

std::vector<Json> DossierStore::readAllDossiers() {
  std::vector<StoredRow> rows;
  {
    Database db = openStore(options_);
    rows = readRows(db);
  }
  std::vector<Json> records;
  records.reserve(rows.size());
  for (const StoredRow& row : rows) {
    // Throwing instead of skipping means a caller never gets a partial set that looks complete.
    if (!row.record) failUnreadable(row);
    records.push_back(sealer_.unsealRecord(*row.record));
  }
  return records;
}

Json DossierStore::createDossier(const DossierIdentity& identity) {
  Json record = newDossierRecord(identity, newDossierId(), now());
  write({sealForWrite(record)}, {});
  // The caller gets the plain record, not the sealed form that was stored.
  return record;
}

Json DossierStore::saveDossier(const Json& record) { return saveDossiers({record}).front(); }

std::vector<Json> DossierStore::saveDossiers(const std::vector<Json>& records,
                                             const std::vector<std::pair<std::string, Json>>& settings) {
  // Read once, so all records of a batch carry the same updatedAt.
  const std::string time = now();
  std::vector<Json> saved;
  std::vector<Json> sealed;
  for (const Json& record : records) {
    if (!record.is_object()) throw Failure("a dossier record must be an object");
    Json copy = record;
    copy["updatedAt"] = time;
    // Sealing happens for the whole batch before write() is called; if the third record is
    // refused, the first two are not stored either.
    sealed.push_back(sealForWrite(copy));
    saved.push_back(std::move(copy));
  }
  write(sealed, settings);
  return saved;
}

Json DossierStore::duplicateDossier(const Json& source, const DossierIdentity& identity) {
  const std::string firstName = identity.firstName.value_or("");
  const std::string lastName = identity.lastName.value_or("");
  const std::string birthDate = identity.birthDate.value_or("");

  Json nodes = listOrEmpty(member(source, "nodes"));
  if (nodes.is_array()) {
    for (Json& node : nodes) {
      // There is no break: each node marked as patient receives the new identity.
      if (!isPatientNode(node)) continue;
      // isPatientNode has confirmed `data` and `metadata`, so indexing can only add a missing
      // `identity`, as null, which the next line turns into an object. Other identity members stay
      // as copied.
      Json& target = node["data"]["metadata"]["identity"];
      if (!target.is_object()) target = Json::object();
      target["firstName"] = firstName;
      target["lastName"] = lastName;
      target["birthDate"] = birthDate;
    }
  }
  const std::string time = now();
  // Only the members named here and below are carried over; others in the source, such as
  // `exemple`, are left behind.
  Json record{
      {"id", newDossierId()},
      {"firstName", firstName},
      {"lastName", lastName},
      {"birthDate", birthDate},
      {"createdAt", time},
      {"updatedAt", time},
      {"nodes", nodes},
      {"edges", listOrEmpty(member(source, "edges"))},
      {"nextId", counterOrOne(member(source, "nextId"))},
  };
  if (const Json* ordre = member(source, "ordreDisposition")) record["ordreDisposition"] = *ordre;
  write({sealForWrite(record)}, {});
  return record;
}

void DossierStore::deleteDossier(std::string_view id) {
  Database db = openStore(options_);
  writeStep(options_, "begin");
  WriteTransaction transaction(db);
  writeStep(options_, "delete patients");
  // The record is neither read nor unsealed, so an unreadable dossier can be removed as well.
  db.prepare("DELETE FROM patients WHERE id = ?1").bind(1, id).step();
  writeStep(options_, "commit");
  transaction.commit();
}

void DossierStore::migrateLegacyData() {
  const auto hasDossiers = [](Database& db) { return db.prepare("SELECT 1 FROM patients LIMIT 1").step(); };
  std::optional<std::string> stateText;
  {
    Database db = openStore(options_);
    // A single existing dossier ends the migration, which keeps this check cheap on each listing.
    if (hasDossiers(db)) return;
    Statement state = db.prepare("SELECT value FROM state WHERE key = ?1");
    state.bind(1, kLegacyDataKey);
    if (state.step()) stateText = state.text(0);
  }
  LocalStore& local = options_.localStore ? *options_.localStore : LocalStore::profile();
  const auto refuse = [](const LegacyReading& refused) {
    std::cerr << "Erreur de migration depuis localStorage : " << refused.problem << "\n";
  };
  LegacyReading reading;
  if (stateText) {
    reading = readLegacy(*stateText);
    if (reading.refused) refuse(reading);
  }
  // The local store is consulted when the "state" table had no entry, a JSON null or a refused
  // value.
  if (!reading.value) {
    if (const auto text = local.get(kLegacyDataKey)) {
      reading = readLegacy(*text);
      if (reading.refused) {
        refuse(reading);
        // Refused once, refused at every start: the entry is moved out of the
        // way, into a file of the profile folder, so that nothing is lost
        // and no later start reads it again.
        const auto aside = local.file().parent_path() / "genogram-app-data-refusee.json";
        // A false result counts as success here: the entry is removed only once its copy is
        // written, and otherwise stays for a later start.
        if (!writeFileAtomically(aside, *text)) local.remove(kLegacyDataKey);
        return;
      }
    }
  }
  if (!reading.value) return;
  const Json* legacy = &*reading.value;
  const Json* nodes = member(*legacy, "nodes");
  // A genogram without nodes creates no dossier, and its entry is left where it is.
  if (!nodes || !nodes->is_array() || nodes->empty()) return;

  const std::string time = now();
  Json record{
      {"id", newDossierId()},
      {"firstName", i18n::translate("dossier.migre.prenom")},
      {"lastName", i18n::translate("dossier.migre.nom")},
      {"birthDate", ""},
      {"createdAt", time},
      {"updatedAt", time},
      {"nodes", *nodes},
      {"edges", listOrEmpty(member(*legacy, "edges"))},
      {"nextId", counterOrOne(member(*legacy, "nextId"))},
  };
  if (const Json* ordre = member(*legacy, "ordreDisposition")) record["ordreDisposition"] = *ordre;
  // A locked vault throws here, before anything is written or removed, so the migration can be
  // tried again later.
  const Json sealed = sealForWrite(record);
  {
    Database db = openStore(options_);
    writeStep(options_, "begin");
    WriteTransaction transaction(db);
    // The first check ran on a connection closed since then, so it is repeated inside the write
    // transaction; returning here commits nothing.
    if (hasDossiers(db)) return;  // another instance has just migrated it
    putPatientRow(db, options_, sealed);
    writeStep(options_, "commit");
    // The local entry is removed only after this commit, so a failure before it leaves the old
    // genogram in place.
    transaction.commit();
  }
  // The "state" entry stays: nothing of this program writes that table.
  local.remove(kLegacyDataKey);
}

}  // namespace geno::platform
