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

struct StoredRow {
  std::string key;
  std::optional<Json> record;  // nothing when the text is not JSON
};

std::optional<std::string> idOf(const Json& record);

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
      if (recordId && *recordId != row.key) row.record.reset();
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

[[noreturn]] void failUnreadable(const StoredRow& row) {
  throw Failure("the stored record \"" + row.key + "\" is not readable JSON");
}

// A member as the list shows it: texts as they are, numbers in the form a
// browser writes them, anything else empty.
std::string textOf(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number()) return jsNumberText(value.get<double>());
  if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
  return "";
}

const Json* member(const Json& object, std::string_view name) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(name);
  return found == object.end() ? nullptr : &*found;
}

// Present and not null: the members a node's identity "has".
const Json* valueOf(const Json& object, std::string_view name) {
  const Json* found = member(object, name);
  return found && !found->is_null() ? found : nullptr;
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
  return isPatient && *isPatient == true;
}

// A browser's `value || 1` for the id counter: any false-like value is 1.
Json counterOrOne(const Json* value) {
  if (!value || value->is_null()) return 1;
  if (value->is_boolean() && !value->get<bool>()) return 1;
  if (value->is_number() && (value->get<double>() == 0 || std::isnan(value->get<double>()))) return 1;
  if (value->is_string() && value->get<std::string>().empty()) return 1;
  return *value;
}

// A browser's `value || []`.
Json listOrEmpty(const Json* value) {
  if (!value || value->is_null() || (value->is_boolean() && !value->get<bool>())) return Json::array();
  if (value->is_number() && value->get<double>() == 0) return Json::array();
  if (value->is_string() && value->get<std::string>().empty()) return Json::array();
  return *value;
}

void putPatientRow(Database& db, const StoreOptions& options, const Json& sealed) {
  writeStep(options, "put patients");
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

LegacyReading readLegacy(std::string_view text) {
  const auto parsed = exchange::parseJson(text);
  if (!parsed) return {std::nullopt, true, "le contenu n’est pas du JSON."};
  if (parsed->root().isNull()) return {};
  if (const auto problem = exchange::structureProblem(parsed->root())) return {std::nullopt, true, *problem};
  return {exchange::toOrderedJson(parsed->root()), false, {}};
}

DossierSummary unreadable(const Json& record) {
  DossierSummary summary;
  summary.id = idOf(record).value_or("");
  summary.illisible = true;
  if (const Json* updatedAt = member(record, "updatedAt")) summary.updatedAt = textOf(*updatedAt);
  return summary;
}

}  // namespace

Json newPatientNode(const DossierIdentity& identity) {
  return Json{
      {"id", "patient"},
      {"type", "genogram"},
      {"position", {{"x", 0}, {"y", 0}}},
      {"data",
       {{"metadata",
         {{"identity",
           {{"firstName", identity.firstName.value_or("")},
            {"lastName", identity.lastName.value_or("")},
            {"birthDate", identity.birthDate.value_or("")},
            {"deathDate", ""},
            {"manualAge", ""},
            {"gender", ""},
            {"lifeSymbol", ""},
            {"isDeceased", false},
            {"clinical", Json::array()}}},
          {"isPatient", true},
          {"household", ""},
          {"clinicalNotes", ""},
          {"timeline", Json::array()}}}}},
  };
}

DossierSummary summaryOf(const Json& record) {
  const Json* patient = nullptr;
  if (const Json* nodes = valueOf(record, "nodes")) {
    if (!nodes->is_array()) throw Failure("the record's nodes are not a list");
    const auto found = std::ranges::find_if(*nodes, isPatientNode);
    if (found != nodes->end()) patient = &*found;
  }
  const Json* identity = nullptr;
  if (patient) identity = member(patient->at("data").at("metadata"), "identity");

  // A value in the patient node wins, even the empty text; the record's own
  // copy only stands in when the node has none at all.
  const auto identityField = [&](std::string_view name) {
    const Json* value = identity ? valueOf(*identity, name) : nullptr;
    if (!value) value = member(record, name);
    return value ? textOf(*value) : std::string();
  };

  DossierSummary summary;
  summary.id = idOf(record).value_or("");
  summary.firstName = identityField("firstName");
  summary.lastName = identityField("lastName");
  summary.birthDate = identityField("birthDate");
  if (identity && identity->is_object()) {
    const doc::Identity patientIdentity = doc::identityFromJson(*identity);
    if (doc::countsAsDeceased(patientIdentity)) summary.deathDate = doc::textOf(patientIdentity.deathDate);
  }
  if (const Json* createdAt = member(record, "createdAt")) summary.createdAt = textOf(*createdAt);
  if (const Json* updatedAt = member(record, "updatedAt")) summary.updatedAt = textOf(*updatedAt);
  const Json* exemple = member(record, "exemple");
  summary.exemple = exemple && *exemple == true;
  return summary;
}

DossierStore::DossierStore(RecordSealer& sealer, StoreOptions options) : sealer_(sealer), options_(std::move(options)) {
  if (!options_.randomFraction) options_.randomFraction = randomFraction;
  if (!options_.clock) options_.clock = systemNow;
}

std::string DossierStore::now() const { return isoUtc(options_.clock()); }

std::string DossierStore::newDossierId() const {
  return platform::newDossierId(options_.clock(), options_.randomFraction());
}

Json DossierStore::sealForWrite(const Json& record) {
  if (!idOf(record)) throw Failure("a dossier record needs a text id");
  return sealer_.sealRecord(record);
}

void DossierStore::write(const std::vector<Json>& sealed, const std::vector<std::pair<std::string, Json>>& settings) {
  Database db = openStore(options_);
  writeStep(options_, "begin");
  WriteTransaction transaction(db);
  for (const Json& record : sealed) putPatientRow(db, options_, record);
  for (const auto& [key, value] : settings) putSettingRow(db, options_, key, value);
  writeStep(options_, "commit");
  transaction.commit();
}

std::vector<DossierSummary> DossierStore::listDossiers() {
  migrateLegacyData();
  std::vector<StoredRow> rows;
  {
    Database db = openStore(options_);
    rows = readRows(db);
  }

  std::vector<DossierSummary> list;
  for (const StoredRow& row : rows) {
    if (!row.record) {
      DossierSummary entry;
      entry.id = row.key;
      entry.illisible = true;
      list.push_back(std::move(entry));
      continue;
    }
    Json plain;
    try {
      plain = sealer_.unsealRecord(*row.record);
    } catch (const std::exception&) {
      list.push_back(unreadable(*row.record));
      continue;
    }
    try {
      list.push_back(summaryOf(plain));
    } catch (const std::exception&) {
      list.push_back(unreadable(plain));
    }
  }
  std::erase_if(list, [](const DossierSummary& summary) { return summary.id.empty(); });
  // Newest first by the text of the times, which for ISO times is their order.
  std::ranges::stable_sort(list, [](const DossierSummary& a, const DossierSummary& b) {
    return i18n::compareText(a.updatedAt, b.updatedAt) > 0;
  });
  return list;
}

std::optional<Json> DossierStore::readDossier(std::string_view id) {
  std::vector<StoredRow> rows;
  {
    Database db = openStore(options_);
    rows = readRows(db, id);
  }
  if (rows.empty()) return std::nullopt;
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
    if (!row.record) failUnreadable(row);
    records.push_back(sealer_.unsealRecord(*row.record));
  }
  return records;
}

Json DossierStore::createDossier(const DossierIdentity& identity) {
  const std::string time = now();
  Json record{
      {"id", newDossierId()},
      {"firstName", identity.firstName.value_or("")},
      {"lastName", identity.lastName.value_or("")},
      {"birthDate", identity.birthDate.value_or("")},
      {"createdAt", time},
      {"updatedAt", time},
      {"nodes", Json::array({newPatientNode(identity)})},
      {"edges", Json::array()},
      {"nextId", 2},
  };
  write({sealForWrite(record)}, {});
  return record;
}

Json DossierStore::saveDossier(const Json& record) { return saveDossiers({record}).front(); }

std::vector<Json> DossierStore::saveDossiers(const std::vector<Json>& records,
                                             const std::vector<std::pair<std::string, Json>>& settings) {
  const std::string time = now();
  std::vector<Json> saved;
  std::vector<Json> sealed;
  for (const Json& record : records) {
    if (!record.is_object()) throw Failure("a dossier record must be an object");
    Json copy = record;
    copy["updatedAt"] = time;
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
      if (!isPatientNode(node)) continue;
      Json& target = node["data"]["metadata"]["identity"];
      if (!target.is_object()) target = Json::object();
      target["firstName"] = firstName;
      target["lastName"] = lastName;
      target["birthDate"] = birthDate;
    }
  }
  const std::string time = now();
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
  db.prepare("DELETE FROM patients WHERE id = ?1").bind(1, id).step();
  writeStep(options_, "commit");
  transaction.commit();
}

void DossierStore::migrateLegacyData() {
  const auto hasDossiers = [](Database& db) { return db.prepare("SELECT 1 FROM patients LIMIT 1").step(); };
  std::optional<std::string> stateText;
  {
    Database db = openStore(options_);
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
  if (!reading.value) {
    if (const auto text = local.get(kLegacyDataKey)) {
      reading = readLegacy(*text);
      if (reading.refused) {
        refuse(reading);
        // Refused once, refused at every start: the entry is moved out of the
        // way, into a file of the profile folder, so that nothing is lost
        // and no later start reads it again.
        const auto aside = local.file().parent_path() / "genogram-app-data-refusee.json";
        if (!writeFileAtomically(aside, *text)) local.remove(kLegacyDataKey);
        return;
      }
    }
  }
  if (!reading.value) return;
  const Json* legacy = &*reading.value;
  const Json* nodes = member(*legacy, "nodes");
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
  const Json sealed = sealForWrite(record);
  {
    Database db = openStore(options_);
    writeStep(options_, "begin");
    WriteTransaction transaction(db);
    if (hasDossiers(db)) return;  // another instance has just migrated it
    putPatientRow(db, options_, sealed);
    writeStep(options_, "commit");
    transaction.commit();
  }
  // The "state" entry stays: nothing of this program writes that table.
  local.remove(kLegacyDataKey);
}

}  // namespace geno::platform
