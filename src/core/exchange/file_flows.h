#pragma once

// The three ways a genogram file moves: exported from the open dossier,
// imported into it (replacing its genogram), restored from the home screen as
// a new dossier. Each flow is one function; what it asks (confirmation,
// password), what it shows and where it writes are interfaces that the
// screens implement, so the rules and their order live here and nowhere else.
//
// The functions run to the end before they return: the screens answer the
// questions with modal dialogs, and the vault runs its slow key derivation
// off the interface thread behind `FileVault`.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/base/iso_time.h"
#include "core/document/model.h"
#include "core/exchange/file_vault.h"
#include "core/exchange/genogram_file.h"

namespace geno::exchange {

// The dialogs and message line of the screen that runs a flow.
class FlowDialogs {
 public:
  virtual ~FlowDialogs() = default;
  // The confirmation dialog: true for "Confirmer".
  virtual bool confirm(const std::string& question) = 0;
  // The password prompt showing `message`: the password, or nothing when cancelled.
  virtual std::optional<std::string> askPassword(const std::string& message) = 0;
  // The dossier view's message box; the home screen's restore message line.
  virtual void showMessage(const std::string& message) = 0;
  // Empties the restore message line (the home screen only).
  virtual void clearMessage() {}
  // A line for the developer console; standard error unless overridden.
  virtual void console(const std::string& line);
};

// Where an export goes. Under the desktop program: the save dialog, opened
// on the file name with the `natif.filtre` filter for .json files, then the
// host's text-file write.
class ExportDestination {
 public:
  enum class Delivery { kWritten, kCancelled, kFailed };
  struct Result {
    Delivery delivery = Delivery::kCancelled;
    std::string error;    // what went wrong, for the console, when kFailed
    std::string message;  // shown when kFailed; the general failure text when empty
  };
  virtual ~ExportDestination() = default;
  virtual Result deliver(const std::string& fileName, const std::string& text) = 0;
};

// Saving a dossier record. The export flow is given the dossier view's own
// save, which reports its failures as every save of the view does; the
// restore flow is given the dossier store. Failures are thrown.
class DossierSaving {
 public:
  virtual ~DossierSaving() = default;
  // A new dossier with that patient identity (absent fields empty), as stored.
  virtual doc::DossierRecord createDossier(const ExportIdentity& identity) = 0;
  virtual void saveDossier(const doc::DossierRecord& record) = 0;
};

// A file the person chose: its size is known before anything is read.
struct ChosenFile {
  std::uint64_t size = 0;
  // The whole content; throws when the file cannot be read, or turns out
  // larger than the import size limit (it grew after `size` was taken).
  std::function<std::string()> read;
};

// The genogram a validated record holds, as import and restore take it:
// nodes and edges through the normalisers, the file's `nextId` when it is a
// whole number (else `fallbackNextId`: 1 for an import, 2 for a restore),
// the file's `ordreDisposition` when it has the stored shape. Throws when the
// lists cannot be read (never after validateGenogram passed).
doc::Document genogramOfFile(JsonValue record, std::int64_t fallbackNextId);

// "Exporter une sauvegarde": the export text of the current state (identity
// from the patient node, falling back to the loaded record), sealed by the
// vault, delivered under exportFileName; once delivered, the record with
// `lastExportAt` = now is saved. Gives that record, or nothing when nothing
// was written (cancelled, refused by a locked vault, failed write: the
// failure is shown).
std::optional<doc::DossierRecord> exportDossier(const doc::DossierRecord& loaded, const doc::Document& current,
                                                FileVault& vault, ExportDestination& destination, DossierSaving& save,
                                                FlowDialogs& dialogs, TimePoint now);

// The safety copy made before a bulk change of the dossier: sealed and
// delivered like an export under safetyExportFileName(label), without
// touching `lastExportAt`. True when it was written.
bool exportSafetyCopy(std::string_view label, const doc::DossierRecord& loaded, const doc::Document& current,
                      FileVault& vault, ExportDestination& destination, FlowDialogs& dialogs, TimePoint now);

// The events file (events_file.h) under eventsFileName, in the clear: it
// never passes through the vault, since the program that receives it must
// read it. True when written; a failed write is shown.
bool exportEvents(const nlohmann::ordered_json& record, ExportDestination& destination, FlowDialogs& dialogs,
                  TimePoint now);

// "Importer un dossier": the document that replaces the open one (the caller
// records the undo step and applies it), or nothing when the import stopped.
// Every refusal and failure has been shown when it returns nothing.
std::optional<doc::Document> importIntoDossier(const ChosenFile& file, const doc::Document& current, FileVault& vault,
                                               FlowDialogs& dialogs);

// "Restaurer une sauvegarde…": a new dossier made from the file. Gives its
// id, or nothing when the restore stopped (the reason is in the message line).
// A file over the import size limit is refused before it is read, as on
// import: every backup this program writes is held within it.
std::optional<std::string> restoreBackup(const ChosenFile& file, FileVault& vault, DossierSaving& store,
                                         FlowDialogs& dialogs, const std::function<void()>& reloadDossierList);

}  // namespace geno::exchange
