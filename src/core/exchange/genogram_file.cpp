/*
 * Turns a document into the text of an export, and judges the record that comes back on import or
 * restore. The checksum covers the compact text of the record without its two export members, so
 * the same function serves to write it and to test it. Validation runs from the coarse to the
 * fine: list presence, size and nesting limits, the shape of each element, then field lengths, and
 * it stops at the first problem, returned as a translated message. The later checks rely on what
 * the earlier ones have established, so their order matters. The remaining functions recognise
 * newer or encrypted records and build dated file names.
 */
#include "core/exchange/genogram_file.h"

#include <array>
#include <cmath>
#include <ctime>
#include <vector>

#include "core/document/model_json.h"
#include "core/exchange/file_vault.h"
#include "core/i18n/messages.h"

namespace geno::exchange {

// ---------------------------------------------------------------------------
// Export

ExportIdentity exportIdentity(const std::vector<doc::Node>& nodes, const doc::DossierRecord& record) {
  // The loaded record supplies the defaults and the patient's node replaces them field by field. A
  // record with "Anne" and "Roy", against a node that has just the first name "Anna", gives "Anna"
  // and "Roy".
  ExportIdentity identity{record.firstName, record.lastName, record.birthDate};
  for (const doc::Node& node : nodes) {
    if (!doc::isPerson(node) || !doc::isPatient(node)) continue;
    const doc::Identity& own = doc::identityOf(node);
    if (own.firstName) identity.firstName = own.firstName;
    if (own.lastName) identity.lastName = own.lastName;
    if (own.birthDate) identity.birthDate = own.birthDate;
    // The first person marked as patient decides; a later one is not looked at, even when this one
    // lacks some fields.
    break;
  }
  return identity;
}

// Members are added in the order they will have in the file, and the checksum depends on that
// order. Absent optional members are left out altogether instead of being written as null.
std::string buildExportText(std::string_view dossierId, const ExportIdentity& identity, const doc::Document& document,
                            TimePoint now) {
  doc::Json record = doc::Json::object();
  record["version"] = kFileVersion;
  record["patientId"] = std::string(dossierId);
  if (identity.firstName) record["firstName"] = *identity.firstName;
  if (identity.lastName) record["lastName"] = *identity.lastName;
  if (identity.birthDate) record["birthDate"] = *identity.birthDate;
  record["nodes"] = doc::toJson(std::span<const doc::Node>(document.nodes));
  record["edges"] = doc::toJson(std::span<const doc::Edge>(document.edges));
  record["nextId"] = document.nextId;
  if (document.ordreDisposition) record["ordreDisposition"] = doc::toJson(*document.ordreDisposition);
  // Taken once all the content is in place: a member added after this line would be in the file
  // but not in the sum, and checksumStatus would then report a mismatch. The two members that
  // follow may come later because checksumOf skips them.
  const std::string checksum = checksumOf(fromOrderedJson(record).root());
  record["exportedAt"] = isoUtc(now);
  record["checksum"] = checksum;
  return prettyText(fromOrderedJson(record).root());
}

// ---------------------------------------------------------------------------
// Checksum

std::string checksumOf(JsonValue record) {
  if (!record.isObject()) return hex8(fnv1aUtf16(compactText(record)));
  // The object's compact text is rebuilt by hand to leave out two members at the top level;
  // members with those names deeper down still count. Names and values keep the record's order, so
  // the same members in another order give another sum.
  std::string text = "{";
  bool first = true;
  for (std::size_t i = 0; i < record.size(); ++i) {
    const std::string_view name = record.nameAt(i);
    if (name == "checksum" || name == "exportedAt") continue;
    // The comma depends on what has been written, not on the index, since the first member may be
    // a skipped one: {"checksum":"x","version":1} is hashed as {"version":1}.
    if (!first) text.push_back(',');
    first = false;
    appendQuoted(text, name);
    text.push_back(':');
    text += compactText(record.valueAt(i));
  }
  text.push_back('}');
  return hex8(fnv1aUtf16(text));
}

// A checksum that is missing or not a text counts as absent, not as wrong. The import and restore
// flows ask for confirmation on a mismatch, so a file without a checksum goes on without that
// question.
ChecksumStatus checksumStatus(JsonValue record) {
  const auto stored = record.find("checksum");
  if (!stored || !stored->isText()) return ChecksumStatus::kAbsent;
  return stored->text() == checksumOf(record) ? ChecksumStatus::kOk : ChecksumStatus::kMismatch;
}

std::string_view checksumStatusName(ChecksumStatus status) {
  switch (status) {
    case ChecksumStatus::kOk:
      return "ok";
    case ChecksumStatus::kMismatch:
      return "mismatch";
    default:
      return "absent";
  }
}

// ---------------------------------------------------------------------------
// Validation

namespace {

// Length in UTF-16 code units of a WTF-8 text, stopping early once it is
// known to pass `limit`. A text's bytes are never fewer than its units.
bool longerThan(std::string_view wtf8, std::size_t limit) {
  // Enough bytes do not prove enough units: with a limit of 3, "éé" takes 4 bytes and passes this
  // line, then the loop counts 2 units and the answer is false.
  if (wtf8.size() <= limit) return false;
  std::size_t units = 0;
  for (std::size_t i = 0; i < wtf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(wtf8[i]);
    if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;  // a lead byte; four-byte forms are pairs
    if (units > limit) return true;
  }
  return false;
}

// The first `units` UTF-16 code units of a WTF-8 text, as JavaScript's slice
// cuts them (a pair cut in half leaves its high surrogate), then made
// well-formed for display.
std::string shownPrefix(std::string_view wtf8, std::size_t units) {
  std::string cut;
  std::size_t used = 0;
  for (std::size_t i = 0; i < wtf8.size() && used < units;) {
    const auto c = static_cast<unsigned char>(wtf8[i]);
    // The lead byte alone gives the width, and the bytes after it are read on that basis, so the
    // text must be valid WTF-8.
    const std::size_t width = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (width == 4 && used + 2 > units) {
      // Keep the high half alone, as a lone surrogate.
      const char32_t cp =
          ((c & 0x07) << 18) | ((wtf8[i + 1] & 0x3F) << 12) | ((wtf8[i + 2] & 0x3F) << 6) | (wtf8[i + 3] & 0x3F);
      // For U+1F600, cp minus 0x10000 is 0xF600, whose top bits are 0x3D: the high surrogate is
      // 0xD83D, written as the three bytes ED A0 BD.
      const char32_t high = 0xD800 + ((cp - 0x10000) >> 10);
      cut.push_back(static_cast<char>(0xE0 | (high >> 12)));
      cut.push_back(static_cast<char>(0x80 | ((high >> 6) & 0x3F)));
      cut.push_back(static_cast<char>(0x80 | (high & 0x3F)));
      break;
    }
    cut.append(wtf8.substr(i, width));
    used += width == 4 ? 2 : 1;
    i += width;
  }
  return wellFormedUtf8(cut);
}

std::string problemText(std::string_view key) { return i18n::translate(key); }

// Puts the place in front of a problem's message. Positions count from 0 in the code and from 1 on
// screen, so index 0 is shown as 1. The element may be the very thing that is malformed, so its id
// is looked up and tested here, and the wording without an id is used when it is missing, empty or
// not a text.
std::string placed(std::string_view placeKey, std::string_view namedKey, std::size_t position, JsonValue element,
                   const std::string& message) {
  const auto id = element.find("id");
  std::string place;
  if (id && id->isText() && !id->text().empty()) {
    place = i18n::translate(namedKey, {{"n", position + 1}, {"id", shownPrefix(id->text(), limits::kShownId)}});
  } else {
    place = i18n::translate(placeKey, {{"n", position + 1}});
  }
  return i18n::translate("imports.avecEndroit", {{"ou", place}, {"motif", message}});
}

std::string placedAtNode(std::size_t position, JsonValue node, const std::string& message) {
  return placed("imports.ou.membre", "imports.ou.membreNomme", position, node, message);
}

std::string placedAtEdge(std::size_t position, JsonValue edge, const std::string& message) {
  return placed("imports.ou.relation", "imports.ou.relationNommee", position, edge, message);
}

// These names have a special meaning on JavaScript objects. walkProblem refuses them as a member
// name at any depth, not just at the top.
bool isReservedName(std::string_view name) {
  return name == "__proto__" || name == "constructor" || name == "prototype";
}

// The whole record, with an explicit stack (last pushed, first examined).
std::optional<std::string> walkProblem(JsonValue record) {
  struct Pending {
    JsonValue value;
    std::size_t depth;
  };
  // The pending values live in this vector, so deep nesting uses heap memory and not the call
  // stack. The root has depth 0: in [[1]] the inner array is at 1 and the number at 2. Since the
  // last child is examined first, a record with several problems may not report the one that comes
  // first in its text.
  std::vector<Pending> stack{{record, 0}};
  std::size_t count = 0;
  while (!stack.empty()) {
    // Copied before the pop, because the pushes below may move the vector's storage.
    const Pending item = stack.back();
    stack.pop_back();
    // Containers count as values too, the root included; member names do not. A count or depth
    // equal to its limit still passes.
    if (++count > limits::kValues) return problemText("imports.tropDeValeurs");
    if (item.depth > limits::kDepth) return problemText("imports.tropProfond");
    const JsonValue v = item.value;
    if (v.isText()) {
      if (longerThan(v.text(), limits::kTextLength)) return problemText("imports.texteTropLong");
    } else if (v.isArray()) {
      // The size is tested before the children are pushed, so an oversized array never fills the
      // stack.
      if (v.size() > limits::kArrayLength) return problemText("imports.tableauTropGrand");
      for (std::size_t i = 0; i < v.size(); ++i) stack.push_back({v.element(i), item.depth + 1});
    } else if (v.isObject()) {
      if (v.size() > limits::kProperties) return problemText("imports.tropDeProprietes");
      for (std::size_t i = 0; i < v.size(); ++i) {
        const std::string_view name = v.nameAt(i);
        if (longerThan(name, limits::kNameLength)) return problemText("imports.cleTropLongue");
        if (isReservedName(name)) return problemText("imports.cleReservee");
        stack.push_back({v.valueAt(i), item.depth + 1});
      }
    }
  }
  return std::nullopt;
}

bool isNonEmptyText(const std::optional<JsonValue>& v) { return v && v->isText() && !v->text().empty(); }
bool isText(const std::optional<JsonValue>& v) { return v && v->isText(); }
// A number too large for a double reads as infinite, and an infinite value
// is written back as null: a position must be finite for the record to come
// out of the program again as it went in.
bool isFiniteNumber(const std::optional<JsonValue>& v) { return v && v->isNumber() && std::isfinite(v->number()); }

// The minimum that later code builds on: nodeFieldProblem reads the type without testing it again.
// The text test on the type must stay ahead of the comparisons, which dereference it.
bool wellFormedNode(JsonValue node) {
  if (!node.isObject()) return false;
  const auto type = node.find("type");
  const auto position = node.find("position");
  return isNonEmptyText(node.find("id")) && isText(type) && (type->text() == "genogram" || type->text() == "union") &&
         position && position->isObject() && isFiniteNumber(position->find("x")) && isFiniteNumber(position->find("y"));
}

// Unlike the id, the source and target may be empty texts, and nothing here checks that they name
// an existing node.
bool wellFormedEdge(JsonValue edge) {
  return edge.isObject() && isNonEmptyText(edge.find("id")) && isText(edge.find("source")) &&
         isText(edge.find("target"));
}

// A text member longer than the limit; anything else passes.
bool textTooLong(const std::optional<JsonValue>& v, std::size_t limit) {
  return isText(v) && longerThan(v->text(), limit);
}

// Accepts an absent parent, so calls can be chained down a path: one missing or non-object step
// makes the whole chain give nothing.
std::optional<JsonValue> objectMember(const std::optional<JsonValue>& parent, std::string_view name) {
  if (!parent || !parent->isObject()) return std::nullopt;
  auto member = parent->find(name);
  if (!member || !member->isObject()) return std::nullopt;
  return member;
}

// Requires a node that wellFormedNode has accepted, as the type is dereferenced directly. These
// are length checks only: a field that is absent or not a text raises no problem here.
std::optional<std::string> nodeFieldProblem(JsonValue node) {
  if (textTooLong(node.find("id"), limits::kIdLength)) return problemText("imports.idMembreTropLong");
  // A "union" node has its id checked and nothing more.
  if (node.find("type")->text() != "genogram") return std::nullopt;
  const auto metadata = objectMember(objectMember(node, "data"), "metadata");
  if (const auto identity = objectMember(metadata, "identity")) {
    for (const char* field : {"firstName", "lastName", "gender", "lifeSymbol", "manualAge"}) {
      if (textTooLong(identity->find(field), limits::kIdentityField)) {
        return i18n::translate("imports.champMembreTropLong", {{"champ", field}});
      }
    }
    for (const char* field : {"birthDate", "deathDate"}) {
      if (textTooLong(identity->find(field), limits::kDateField)) {
        return i18n::translate("imports.dateMembreTropLongue", {{"champ", field}});
      }
    }
    const auto clinical = identity->find("clinical");
    if (clinical && clinical->isArray()) {
      for (std::size_t i = 0; i < clinical->size(); ++i) {
        if (textTooLong(clinical->element(i), limits::kClinicalKey))
          return problemText("imports.cleCliniqueTropLongue");
      }
    }
  }
  // Tested outside the identity block, so a node without an identity still has its household
  // checked.
  if (metadata && textTooLong(metadata->find("household"), limits::kHousehold)) {
    return problemText("imports.foyerTropLong");
  }
  return std::nullopt;
}

// As for nodes, only lengths are judged. The id and both ends share one limit, while the label is
// read only when the edge has a data object.
std::optional<std::string> edgeFieldProblem(JsonValue edge) {
  if (textTooLong(edge.find("id"), limits::kIdLength)) return problemText("imports.idRelationTropLong");
  if (textTooLong(edge.find("source"), limits::kIdLength) || textTooLong(edge.find("target"), limits::kIdLength)) {
    return problemText("imports.idExtremiteTropLong");
  }
  const auto data = edge.find("data");
  if (data && data->isObject() && textTooLong(data->find("eventLabel"), limits::kEventLabel)) {
    return problemText("imports.libelleTropLong");
  }
  return std::nullopt;
}

}  // namespace

// Gives the first problem found, or nothing when the record is acceptable. genogramOfFile
// dereferences both lists without a test, so it depends on the presence checks made here.
std::optional<std::string> validateGenogram(JsonValue record) {
  if (!record.isObject()) return problemText("imports.invalide");
  const auto nodes = record.find("nodes");
  if (!nodes || !nodes->isArray()) return problemText("imports.membresAbsents");
  const auto edges = record.find("edges");
  if (!edges || !edges->isArray()) return problemText("imports.relationsAbsentes");

  // Comes before the element loops, so they run over lists already known to be within the limits.
  if (auto problem = structureProblem(record)) return problem;

  for (std::size_t i = 0; i < nodes->size(); ++i) {
    if (!wellFormedNode(nodes->element(i))) {
      return placedAtNode(i, nodes->element(i), problemText("imports.membresMalFormes"));
    }
  }
  for (std::size_t i = 0; i < edges->size(); ++i) {
    if (!wellFormedEdge(edges->element(i))) {
      return placedAtEdge(i, edges->element(i), problemText("imports.relationsMalFormees"));
    }
  }
  // Field lengths wait until all nodes and edges have the right shape. A malformed last edge is
  // therefore reported ahead of an overlong name in the first node.
  for (std::size_t i = 0; i < nodes->size(); ++i) {
    if (auto problem = nodeFieldProblem(nodes->element(i))) return placedAtNode(i, nodes->element(i), *problem);
  }
  for (std::size_t i = 0; i < edges->size(); ++i) {
    if (auto problem = edgeFieldProblem(edges->element(i))) return placedAtEdge(i, edges->element(i), *problem);
  }
  return std::nullopt;
}

// Missing lists are no problem at this level; validateGenogram reports them itself. The general
// walk comes first, so a list that also breaks the limit for arrays gets that message and not the
// one about members or relations.
std::optional<std::string> structureProblem(JsonValue record) {
  if (auto problem = walkProblem(record)) return problem;
  const auto nodes = record.find("nodes");
  if (nodes && nodes->isArray() && nodes->size() > limits::kNodes) return problemText("imports.tropDeMembres");
  const auto edges = record.find("edges");
  if (edges && edges->isArray() && edges->size() > limits::kEdges) return problemText("imports.tropDeRelations");
  return std::nullopt;
}

IncomingRecord readIncomingRecord(std::string_view bytes) {
  IncomingRecord incoming;
  incoming.record = parseJson(bytes);
  if (!incoming.record) {
    incoming.problem = problemText("imports.pasUnGenogramme");
  } else if (auto problem = validateGenogram(incoming.record->root())) {
    // A refused record is dropped, so the caller finds either a record or a problem. The message
    // is a string of its own and survives the reset.
    incoming.record.reset();
    incoming.problem = std::move(*problem);
  }
  return incoming;
}

// The depth part of walkProblem alone, without the other limits. readRecord needs it before it
// converts an encrypted wrapper, at a point where validateGenogram has not run.
std::optional<std::string> nestingProblem(JsonValue value) {
  struct Pending {
    JsonValue value;
    std::size_t depth;
  };
  std::vector<Pending> stack{{value, 0}};
  while (!stack.empty()) {
    const Pending item = stack.back();
    stack.pop_back();
    if (item.depth > limits::kDepth) return problemText("imports.tropProfond");
    const JsonValue v = item.value;
    if (v.isArray()) {
      for (std::size_t i = 0; i < v.size(); ++i) stack.push_back({v.element(i), item.depth + 1});
    } else if (v.isObject()) {
      for (std::size_t i = 0; i < v.size(); ++i) stack.push_back({v.valueAt(i), item.depth + 1});
    }
  }
  return std::nullopt;
}

// A version that is missing, not a number or not finite gives nothing, just like one equal to or
// below kFileVersion, so the flows ask no question about it.
std::optional<double> newerVersionOf(JsonValue record) {
  const auto version = record.find("version");
  if (!version || !version->isNumber()) return std::nullopt;
  const double v = version->number();
  if (!std::isfinite(v) || v <= kFileVersion) return std::nullopt;
  return v;
}

// Looks at the outside only: whether the data can be decrypted is left to the vault. readRecord
// returns a file that fails this test as an ordinary record.
bool isEncryptedWrapper(JsonValue value) {
  const auto vault = value.find("vault");
  const auto data = value.find("data");
  return vault && vault->isNumber() && (vault->number() == 1 || vault->number() == 2) && data && data->isText();
}

// ---------------------------------------------------------------------------
// File names

std::string exportFileName(TimePoint now) { return "genogramme-" + utcDate(now) + ".json"; }

// Uses local time to the minute, where exportFileName uses the UTC date, so around midnight the
// two can carry different days. The label goes in unchanged: "avant" on 5 March 2024 at 14:07
// gives "genogramme-avant-2024-03-05-14h07.json". Two copies with one label in the same minute get
// the same name.
std::string safetyExportFileName(std::string_view label, TimePoint now) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  char stamp[64];
  // tm_year counts from 1900 and tm_mon from 0, hence the two additions. The zero padding keeps
  // names with the same label in date order when sorted as text.
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d-%02dh%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min);
  return "genogramme-" + std::string(label) + "-" + stamp + ".json";
}

}  // namespace geno::exchange
