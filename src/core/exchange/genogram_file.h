#pragma once

// The genogram file: one dossier's genogram as JSON text, version 6, with the
// time of export and an FNV-1a checksum; the limits every incoming file is
// held to before any of it is used; the file names.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/iso_time.h"
#include "core/document/model.h"
#include "core/exchange/json_text.h"

namespace geno::exchange {

inline constexpr int kFileVersion = 6;

// Limits of an incoming file. Lengths count UTF-16 code units.
namespace limits {
inline constexpr std::uint64_t kImportBytes = 8 * 1024 * 1024;
inline constexpr std::size_t kValues = 200'000;
inline constexpr std::size_t kDepth = 12;
inline constexpr std::size_t kTextLength = 20'000;
inline constexpr std::size_t kArrayLength = 50'000;
inline constexpr std::size_t kProperties = 100;
inline constexpr std::size_t kNameLength = 64;
inline constexpr std::size_t kNodes = 2'000;
inline constexpr std::size_t kEdges = 6'000;
inline constexpr std::size_t kIdLength = 64;
inline constexpr std::size_t kIdentityField = 200;
inline constexpr std::size_t kDateField = 40;
inline constexpr std::size_t kClinicalKey = 64;
inline constexpr std::size_t kHousehold = 200;
inline constexpr std::size_t kEventLabel = 200;
// The identifier shown in a message is cut to this length.
inline constexpr std::size_t kShownId = 40;
}  // namespace limits

// The identity written at the top of the file.
struct ExportIdentity {
  std::optional<std::string> firstName;
  std::optional<std::string> lastName;
  std::optional<std::string> birthDate;
};

// The identity of the patient node (the first person marked as patient),
// each field the node lacks altogether taken from the dossier record.
ExportIdentity exportIdentity(const std::vector<doc::Node>& nodes, const doc::DossierRecord& record);

// The file's text: the record with two-space indentation, `exportedAt` = now
// and its checksum.
std::string buildExportText(std::string_view dossierId, const ExportIdentity& identity, const doc::Document& document,
                            TimePoint now);

// The checksum of a record without its `checksum` and `exportedAt` members:
// the FNV-1a hash of its compact JavaScript serialisation. A value that is
// not an object is hashed as its own compact text.
std::string checksumOf(JsonValue record);

enum class ChecksumStatus { kAbsent, kOk, kMismatch };
// "absent" when the record has no text `checksum`; "ok" or "mismatch" after
// comparing it with the recomputed one.
ChecksumStatus checksumStatus(JsonValue record);
std::string_view checksumStatusName(ChecksumStatus status);

// Nothing when the record passes every limit; otherwise the message of the
// first problem found, placed at its member or relationship when it concerns
// one ("membre n° 3 (« node-3 ») : un identifiant de membre est trop long.").
std::optional<std::string> validateGenogram(JsonValue record);

// One incoming file's bytes as every reader of the program takes them (the
// command line, import, restore, the migration of older data): decoded and
// parsed as a browser parses JSON, then held to every limit above before
// anything else looks at it, so that one file gets one verdict everywhere.
struct IncomingRecord {
  std::optional<JsonDocument> record;  // when the file passed
  std::string problem;                 // otherwise the message: `imports.pasUnGenogramme` for bytes that are not JSON
};
IncomingRecord readIncomingRecord(std::string_view bytes);

// The walk of every value against the limits on values, depth, text and
// array lengths, properties and names, and the counts of members and
// relationships, alone: for the earlier generation's genogram, which is
// migrated as found and normalised when opened.
std::optional<std::string> structureProblem(JsonValue record);

// The nesting depth alone (`imports.tropProfond` past limits::kDepth), for
// what this program stored itself: a record the editor saved may be longer or
// larger than a file may be (the editor cuts nothing), but it is never
// deeper, and depth is what a recursive reader cannot survive.
std::optional<std::string> nestingProblem(JsonValue value);

// The record's `version` when it is a finite number above 6.
std::optional<double> newerVersionOf(JsonValue record);

// "genogramme-2026-03-05.json": a manual export, by the UTC date.
std::string exportFileName(TimePoint now);
// "genogramme-avant-migration-fratrie-2026-03-05-09h07.json": the safety copy
// made before a bulk change, by the computer's local date and time.
std::string safetyExportFileName(std::string_view label, TimePoint now);

}  // namespace geno::exchange
