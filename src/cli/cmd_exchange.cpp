// The genogram file and events file commands: checksum, validate, export,
// events. validate, export and events read FILE as the program reads every
// file that comes in; checksum is a tool that hashes any JSON text.

#include <ostream>

#include "cli/cli.h"
#include "cli/document_input.h"
#include "core/base/whitespace.h"
#include "core/document/graph.h"
#include "core/document/model_json.h"
#include "core/document/normalise.h"
#include "core/exchange/events_file.h"
#include "core/exchange/export_check.h"
#include "core/exchange/genogram_file.h"
#include "core/exchange/json_text.h"
#include "core/i18n/messages.h"

namespace geno::cli {
namespace {

using exchange::JsonDocument;

// FILE read as every incoming file, or nothing (the reason written to the
// error stream).
std::optional<JsonDocument> readRecordFile(std::span<const std::string> args, const char* usage, Io io) {
  if (args.size() != 1) {
    io.err << "usage: genogramme-cli " << usage << "\n";
    return std::nullopt;
  }
  return readGenogramFile(args[0], io);
}

int failed(std::span<const std::string> args) { return args.size() == 1 ? kRefused : kUsage; }

// The dossier record of a file that passed: a stored record, or a genogram
// file whose `patientId` stands for the id.
std::optional<doc::DossierRecord> recordOf(const JsonDocument& file, Io io) {
  const doc::Json json = exchange::toOrderedJson(file.root());
  auto record = doc::recordFromJson(json);
  if (!record) io.err << i18n::translate("imports.invalide") << "\n";
  if (record && record->id.empty() && json.contains("patientId") && json["patientId"].is_string()) {
    record->id = json["patientId"].get<std::string>();
  }
  return record;
}

// The dossier title as the dossier view shows it: the patient's name, or
// "Sans nom".
std::string dossierTitle(const std::vector<doc::Node>& nodes, const doc::DossierRecord& record) {
  const exchange::ExportIdentity identity = exchange::exportIdentity(nodes, record);
  const std::string name = identity.firstName.value_or("") + " " + identity.lastName.value_or("");
  const std::string_view trimmed = trimWhiteSpace(name);
  return trimmed.empty() ? i18n::translate("canevas.dossier.sansNom") : std::string(trimmed);
}

}  // namespace

// checksum FILE: "<8 hex> <ok|mismatch|absent>".
int runChecksum(std::span<const std::string> args, Io io) {
  if (args.size() != 1) {
    io.err << "usage: genogramme-cli checksum FILE\n";
    return kUsage;
  }
  const auto text = readLimitedInput(args[0], exchange::limits::kImportBytes, io);
  if (!text) return kRefused;
  const auto file = exchange::parseJson(*text);
  if (!file) {
    io.err << i18n::translate("imports.pasUnGenogramme") << "\n";
    return kRefused;
  }
  io.out << exchange::checksumOf(file->root()) << " "
         << exchange::checksumStatusName(exchange::checksumStatus(file->root())) << "\n";
  return kOk;
}

// validate FILE: "ok", or the placed message of the first problem.
int runValidate(std::span<const std::string> args, Io io) {
  const auto file = readRecordFile(args, "validate FILE", io);
  if (!file) return failed(args);
  io.out << "ok\n";
  return kOk;
}

// export FILE: the genogram file of the dossier in FILE as the program would
// export it once opened, stamped with the present time.
int runExport(std::span<const std::string> args, Io io) {
  const auto file = readRecordFile(args, "export FILE", io);
  if (!file) return failed(args);
  const auto record = recordOf(*file, io);
  if (!record) return kRefused;
  const doc::Document document = doc::documentForEditing(*record);
  const std::string text =
      exchange::buildExportText(record->id, exchange::exportIdentity(document.nodes, *record), document, systemNow());
  // A text that import would refuse is not handed on as a genogram file.
  if (const auto breach = exchange::unreadableExport(document, text, text.size())) {
    io.err << i18n::translate("exports.illisible", {{"motif", breach->message}}) << "\n";
    return kRefused;
  }
  io.out << text << "\n";
  return kOk;
}

// events FILE: the events file of the dossier in FILE, every event checked,
// in date order.
int runEvents(std::span<const std::string> args, Io io) {
  const auto file = readRecordFile(args, "events FILE", io);
  if (!file) return failed(args);
  const auto record = recordOf(*file, io);
  if (!record) return kRefused;
  const doc::Document document = doc::documentForEditing(*record);
  const auto events = exchange::collectDossierEvents(document.nodes, document.edges);
  std::set<std::string> checked;
  for (const auto& event : events) checked.insert(event.cle);
  const exchange::EventsFileContext context{systemNow(), dossierTitle(document.nodes, *record), false};
  io.out << exchange::eventsFileText(exchange::buildEventsFile(events, checked, context)) << "\n";
  return kOk;
}

}  // namespace geno::cli
