#pragma once

// The dossier store: every dossier of the practitioner, one JSON record per
// row of the "patients" table. Every record written passes through the
// vault's sealing and every record read through its unsealing, so that with
// a vault the file holds only ciphertext while callers see plain records.
//
// Each operation opens the database, runs one transaction and closes it:
// nothing is cached, so two instances of the program (or the CLI beside the
// program) always see each other's committed writes. Operations block for
// the length of their transaction (a few milliseconds, a full fsync for
// writes); failures are thrown as Failure with the database's message.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/exchange/json_text.h"
#include "platform/store/dossier_record.h"
#include "platform/store/store_options.h"

namespace geno::platform {

// The members of a stored value that carry sealed data, its marker intact or
// not; a plain dossier record has none of them.
inline constexpr std::string_view kSealedDataMembers[] = {"vault", "iv", "data"};

// What the store asks of the vault (implemented by Vault).
class RecordSealer {
 public:
  virtual ~RecordSealer() = default;
  // What to store for a plain record; throws Failure to refuse the write
  // (`coffre.err.ecritureVerrouillee` while the vault is locked).
  virtual Json sealRecord(const Json& record) = 0;
  // The plain record for a stored value; throws Failure when it is sealed
  // and cannot be opened.
  virtual Json unsealRecord(const Json& stored) = 0;
  // The text of the plain record a stored value holds (the record itself
  // written out when it is plain), throwing as unsealRecord does: the list
  // reads a few fields of it without building the whole record.
  virtual std::string unsealText(const Json& stored) = 0;
};

// Key of the earlier generation's genogram, in the "state" table and in the
// local store.
inline constexpr std::string_view kLegacyDataKey = "genogram-app-data";

class DossierStore {
 public:
  explicit DossierStore(RecordSealer& sealer, StoreOptions options = StoreOptions::profile());

  // Newest first. Runs the legacy migration first; a record that cannot be
  // opened is listed as unreadable and does not stop the others.
  std::vector<DossierSummary> listDossiers();
  // The plain record, or nothing when no record has that id.
  std::optional<Json> readDossier(std::string_view id);
  // Every plain record in key order; fails as soon as one cannot be opened.
  std::vector<Json> readAllDossiers();
  Json createDossier(const DossierIdentity& identity);
  // Writes a copy stamped with the current time (insert or replace by id)
  // and gives it back; every other field is written as passed in.
  Json saveDossier(const Json& record);
  // Saves several records and settings in one transaction: all of them land
  // or none does. Used where a half-done batch would leave records that the
  // stored vault configuration cannot open.
  std::vector<Json> saveDossiers(const std::vector<Json>& records,
                                 const std::vector<std::pair<std::string, Json>>& settings = {});
  // A new dossier with the source's genogram (nodes, edges, nextId,
  // ordreDisposition) and a new patient identity.
  Json duplicateDossier(const Json& source, const DossierIdentity& identity);
  // Removing an absent id succeeds.
  void deleteDossier(std::string_view id);

  std::string newDossierId() const;

  const StoreOptions& options() const { return options_; }

 private:
  void migrateLegacyData();
  DossierSummary listed(const std::string& key, const std::optional<std::string_view>& text);
  Json sealForWrite(const Json& record);
  void write(const std::vector<Json>& sealed, const std::vector<std::pair<std::string, Json>>& settings);
  std::string now() const;

  RecordSealer& sealer_;
  StoreOptions options_;
};

}  // namespace geno::platform
