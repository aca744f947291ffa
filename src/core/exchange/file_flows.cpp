#include "core/exchange/file_flows.h"

#include <cmath>
#include <iostream>
#include <stdexcept>

#include "core/document/model_json.h"
#include "core/document/normalise.h"
#include "core/exchange/events_file.h"
#include "core/exchange/export_check.h"
#include "core/i18n/messages.h"

namespace geno::exchange {

void FlowDialogs::console(const std::string& line) { std::cerr << line << "\n"; }

namespace {

constexpr double kMebibyte = 1024.0 * 1024.0;

// Hands a file's text to the destination. True when written; a failed write
// is shown.
bool deliverFile(const std::string& fileName, const std::string& text, ExportDestination& destination,
                 FlowDialogs& dialogs) {
  const auto result = destination.deliver(fileName, text);
  if (result.delivery == ExportDestination::Delivery::kFailed) {
    dialogs.showMessage(result.message.empty() ? i18n::translate("canevas.err.enregistrement") : result.message);
    dialogs.console("Enregistrement natif impossible : " + result.error);
  }
  return result.delivery == ExportDestination::Delivery::kWritten;
}

// Seals the export text of `current` and hands it to the destination. A file
// that import and restore would refuse is not written: the message says
// which field stands in the way. True when written.
bool deliverExport(const doc::Document& current, const std::string& text, const std::string& fileName,
                   FileVault& vault, ExportDestination& destination, FlowDialogs& dialogs) {
  std::string sealed;
  try {
    sealed = vault.sealExport(text);
  } catch (const std::exception& e) {
    dialogs.showMessage(e.what());
    return false;
  }
  if (const auto breach = unreadableExport(current, text, sealed.size())) {
    dialogs.showMessage(i18n::translate("exports.illisible", {{"motif", breach->message}}));
    return false;
  }
  return deliverFile(fileName, sealed, destination, dialogs);
}

// The record a file holds: its text parsed, and an encrypted wrapper opened
// (the password asked with the text of `passwordKey` when the open vault's
// key does not open it). Throws when there is no record to be had.
JsonDocument readRecord(const ChosenFile& file, FileVault& vault, FlowDialogs& dialogs, std::string_view passwordKey) {
  auto parsed = parseJson(file.read());
  if (!parsed) throw std::runtime_error("le contenu du fichier n’est pas du JSON.");
  if (!isEncryptedWrapper(parsed->root())) return std::move(*parsed);
  // The wrapper becomes a tree whose copies recurse: no deeper than a file.
  if (const auto problem = nestingProblem(parsed->root())) throw std::runtime_error(*problem);
  const PasswordPrompt ask = [&] { return dialogs.askPassword(i18n::translate(passwordKey)); };
  auto opened = parseJson(vault.openEncryptedFile(toOrderedJson(parsed->root()), ask));
  if (!opened) throw std::runtime_error("le contenu déchiffré n’est pas du JSON.");
  return std::move(*opened);
}

// A file over the import size limit: the message with its size in MiB,
// rounded, and the limit. True when refused.
bool refusedForSize(const ChosenFile& file, std::string_view key, FlowDialogs& dialogs) {
  if (file.size <= limits::kImportBytes) return false;
  const double mebibytes = std::floor(static_cast<double>(file.size) / kMebibyte + 0.5);
  dialogs.showMessage(
      i18n::translate(key, {{"taille", mebibytes}, {"max", static_cast<double>(limits::kImportBytes) / kMebibyte}}));
  return true;
}

std::string textOrEmpty(JsonValue record, std::string_view name) {
  const auto value = record.find(name);
  return value && value->isText() ? wellFormedUtf8(value->text()) : std::string();
}

}  // namespace

doc::Document genogramOfFile(JsonValue record, std::int64_t fallbackNextId) {
  auto nodes = doc::nodesFromJson(toOrderedJson(*record.find("nodes")));
  auto edges = doc::edgesFromJson(toOrderedJson(*record.find("edges")));
  if (!nodes || !edges) throw std::runtime_error("liste des membres ou des relations illisible.");
  doc::Document document;
  document.nodes = doc::normaliseNodes(*nodes).value;
  document.edges = doc::normaliseEdges(*edges).value;
  document.nextId = fallbackNextId;
  if (const auto nextId = record.find("nextId"); nextId && nextId->isNumber()) {
    const double n = nextId->number();
    constexpr double kLargestExact = 9007199254740991.0;
    if (std::isfinite(n) && n == std::trunc(n) && std::abs(n) <= kLargestExact) {
      document.nextId = static_cast<std::int64_t>(n);
    }
  }
  if (const auto ordre = record.find("ordreDisposition")) {
    document.ordreDisposition = doc::ordreFromJson(toOrderedJson(*ordre));
  }
  return document;
}

std::optional<doc::DossierRecord> exportDossier(const doc::DossierRecord& loaded, const doc::Document& current,
                                                FileVault& vault, ExportDestination& destination, DossierSaving& save,
                                                FlowDialogs& dialogs, TimePoint now) {
  const std::string text = buildExportText(loaded.id, exportIdentity(current.nodes, loaded), current, now);
  if (!deliverExport(current, text, exportFileName(now), vault, destination, dialogs)) return std::nullopt;
  doc::DossierRecord record = loaded;
  record.nodes = current.nodes;
  record.edges = current.edges;
  record.nextId = current.nextId;
  record.ordreDisposition = current.ordreDisposition;
  record.lastExportAt = isoUtc(now);
  save.saveDossier(record);
  return record;
}

bool exportSafetyCopy(std::string_view label, const doc::DossierRecord& loaded, const doc::Document& current,
                      FileVault& vault, ExportDestination& destination, FlowDialogs& dialogs, TimePoint now) {
  const std::string text = buildExportText(loaded.id, exportIdentity(current.nodes, loaded), current, now);
  return deliverExport(current, text, safetyExportFileName(label, now), vault, destination, dialogs);
}

std::optional<doc::Document> importIntoDossier(const ChosenFile& file, const doc::Document& current, FileVault& vault,
                                               FlowDialogs& dialogs) {
  if (refusedForSize(file, "imports.tropVolumineux", dialogs)) return std::nullopt;
  try {
    const JsonDocument fileRecord = readRecord(file, vault, dialogs, "imports.motDePasse");
    const JsonValue record = fileRecord.root();
    if (checksumStatus(record) == ChecksumStatus::kMismatch &&
        !dialogs.confirm(i18n::translate("imports.sommeFausse"))) {
      return std::nullopt;
    }
    if (const auto problem = validateGenogram(record)) {
      dialogs.showMessage(i18n::translate("imports.echec", {{"motif", *problem}}));
      return std::nullopt;
    }
    if (const auto version = newerVersionOf(record);
        version && !dialogs.confirm(i18n::translate("imports.versionPlusRecente", {{"version", *version}}))) {
      return std::nullopt;
    }
    std::size_t persons = 0;
    for (const doc::Node& node : current.nodes) persons += doc::isPerson(node) ? 1 : 0;
    if ((persons > 1 || !current.edges.empty()) &&
        !dialogs.confirm(i18n::translate("imports.remplaceTout", {{"n", persons}}))) {
      return std::nullopt;
    }
    return genogramOfFile(record, 1);
  } catch (const std::exception& e) {
    // A wrong password is said as such, not as a file that is no genogram.
    // The vault's refusal carries its catalogue text, the same in every
    // vault: the language cannot change while the flow runs.
    const bool wrongPassword = std::string_view(e.what()) == i18n::translate("coffre.err.dechiffrement");
    dialogs.showMessage(wrongPassword ? i18n::translate("imports.echec", {{"motif", e.what()}})
                                      : i18n::translate("imports.pasUnGenogramme"));
    dialogs.console(std::string("Import impossible : ") + e.what());
    return std::nullopt;
  }
}

std::optional<std::string> restoreBackup(const ChosenFile& file, FileVault& vault, DossierSaving& store,
                                         FlowDialogs& dialogs, const std::function<void()>& reloadDossierList) {
  dialogs.clearMessage();
  // A file larger than any file this program writes is refused before it
  // is read: reading it whole could take the memory of the computer.
  if (refusedForSize(file, "accueil.restaurer.tropVolumineux", dialogs)) return std::nullopt;
  try {
    const JsonDocument fileRecord = readRecord(file, vault, dialogs, "accueil.restaurer.motDePasse");
    const JsonValue record = fileRecord.root();
    if (checksumStatus(record) == ChecksumStatus::kMismatch &&
        !dialogs.confirm(i18n::translate("accueil.restaurer.sommeFausse"))) {
      return std::nullopt;
    }
    if (const auto problem = validateGenogram(record)) {
      dialogs.showMessage(i18n::translate("accueil.restaurer.echec", {{"detail", *problem}}));
      return std::nullopt;
    }
    if (const auto version = newerVersionOf(record);
        version && !dialogs.confirm(i18n::translate("imports.versionPlusRecente", {{"version", *version}}))) {
      return std::nullopt;
    }
    const doc::Document document = genogramOfFile(record, 2);
    doc::DossierRecord created = store.createDossier(
        {textOrEmpty(record, "firstName"), textOrEmpty(record, "lastName"), textOrEmpty(record, "birthDate")});
    created.nodes = document.nodes;
    created.edges = document.edges;
    created.nextId = document.nextId;
    created.ordreDisposition = document.ordreDisposition;
    store.saveDossier(created);
    reloadDossierList();
    return created.id;
  } catch (const std::exception& e) {
    dialogs.console(std::string("Restauration impossible : ") + e.what());
    dialogs.showMessage(i18n::translate("accueil.restaurer.illisible"));
    return std::nullopt;
  }
}

bool exportEvents(const nlohmann::ordered_json& record, ExportDestination& destination, FlowDialogs& dialogs,
                  TimePoint now) {
  return deliverFile(eventsFileName(now), eventsFileText(record), destination, dialogs);
}

}  // namespace geno::exchange
