// The one door between the page and the core: every rule the page shows
// (reading and checking a file, layout, the drawing, analysis, kinship,
// anonymity, export texts, messages) is answered here, by the same code the
// desktop runs. Texts go in and come out as UTF-8; structured answers as JSON
// text {"ok": true, ...} or {"ok": false, "message": "..."} so that the page
// needs no knowledge of the core's types.

#include <emscripten/bind.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "core/base/iso_time.h"
#include "core/base/number_text.h"
#include "core/clinical/analysis.h"
#include "core/clinical/anonymise.h"
#include "core/clinical/clinical_json.h"
#include "core/clinical/search.h"
#include "core/document/graph.h"
#include "core/document/model_json.h"
#include "core/exchange/file_flows.h"
#include "core/exchange/file_vault.h"
#include "core/exchange/genogram_file.h"
#include "core/i18n/locale_rules.h"
#include "core/i18n/messages.h"
#include "core/layout/kinship.h"
#include "core/layout/layout_json.h"
#include "core/notation/standalone.h"
#include "core/notation/svg_writer.h"
#include "editing/dossier_editor.h"
#include "editing/record_to_save.h"
#include "platform/store/dossier_id.h"
#include "platform/store/dossier_record.h"
#include "platform/vault/password_strength.h"
#include "core/i18n/emphasis.h"
#include "core/document/dates.h"

namespace geno::web {
namespace {

std::string refusal(const std::string& message) { return doc::Json{{"ok", false}, {"message", message}}.dump(); }

std::string answer(doc::Json body) {
  body["ok"] = true;
  return body.dump();
}

// A file as the program reads every file that comes in: the size first,
// then the checks of the import.
struct Incoming {
  std::optional<doc::Document> document;
  std::string problem;
};

Incoming readDocument(const std::string& text) {
  if (text.size() > exchange::limits::kImportBytes) {
    constexpr double kMebibyte = 1024.0 * 1024.0;
    return {std::nullopt,
            i18n::translate("imports.tropVolumineux",
                            {{"taille", std::floor(static_cast<double>(text.size()) / kMebibyte + 0.5)},
                             {"max", std::floor(static_cast<double>(exchange::limits::kImportBytes) / kMebibyte)}})};
  }
  exchange::IncomingRecord incoming = exchange::readIncomingRecord(text);
  if (!incoming.record) return {std::nullopt, incoming.problem};
  return {exchange::genogramOfFile(incoming.record->root(), 1), {}};
}

bool setLanguage(const std::string& code) {
  if (!i18n::messages().hasLanguage(code)) return false;
  i18n::setLanguage(code);
  return true;
}

std::string language() { return i18n::messages().language(); }

// paramsJson: {"name": number or text, ...}
std::string translate(const std::string& key, const std::string& paramsJson) {
  const doc::Json given = doc::Json::parse(paramsJson, nullptr, false);
  if (!given.is_object() || given.empty()) return i18n::translate(key);
  i18n::Params params;
  for (const auto& [name, value] : given.items()) {
    if (value.is_number()) {
      params.insert_or_assign(name, i18n::Param(value.get<double>()));
    } else if (value.is_string()) {
      params.insert_or_assign(name, i18n::Param(value.get<std::string>()));
    }
  }
  return i18n::translate(key, params);
}

std::string validate(const std::string& text) {
  const Incoming in = readDocument(text);
  return in.document ? answer(doc::Json::object()) : refusal(in.problem);
}

// stage: "" for the whole layout; "written-search" or "written-placement"
// for the earlier stages alone, as the command line's options of those names.
std::string layout(const std::string& text, const std::string& stage) {
  const Incoming in = readDocument(text);
  if (!in.document) return refusal(in.problem);
  layout::LayoutOptions options;
  if (stage == "written-search") {
    options = {.reduceCrossings = false, .roomForCoupleLabels = false, .balancedPlacement = false};
  } else if (stage == "written-placement") {
    options.balancedPlacement = false;
  }
  const doc::Document& d = *in.document;
  return answer({{"layout", layout::layoutSummary(layout::layoutGenogram(d.nodes, d.edges, d.ordreDisposition, options))}});
}

// optionsJson: {"legend": bool, "events": bool, "anonymise": "aucun"|"initiales"|"codes"}
std::string svg(const std::string& text, const std::string& optionsJson) {
  const Incoming in = readDocument(text);
  if (!in.document) return refusal(in.problem);
  const doc::Json given = doc::Json::parse(optionsJson, nullptr, false);
  const doc::Json options = given.is_object() ? given : doc::Json::object();
  std::string mode(clinical::anonymity::kAucun);
  if (options.contains("anonymise") && options["anonymise"].is_string() &&
      doc::isOneOf(options["anonymise"].get<std::string>(), clinical::kAnonymityModes)) {
    mode = options["anonymise"].get<std::string>();
  }
  notation::StandaloneOptions drawingOptions;
  drawingOptions.legende = options.value("legend", false);
  drawingOptions.evenements = options.value("events", false);
  const clinical::AnonymisedGenogram shown = clinical::anonymiseGenogram(in.document->nodes, in.document->edges, mode);
  if (clinical::isActiveAnonymity(mode)) drawingOptions.mention = i18n::translate("notation.mentionAnonyme");
  const auto drawing = notation::standaloneDrawing(shown.nodes, shown.edges, drawingOptions);
  if (!drawing) return refusal(i18n::translate("apercu.vide"));
  return answer({{"svg", notation::svgDocument(*drawing)},
                 {"fileName", notation::imageFileName(shown.nodes, mode, utcDate(systemNow()))}});
}

std::string analyse(const std::string& text) {
  const Incoming in = readDocument(text);
  if (!in.document) return refusal(in.problem);
  const clinical::AnalysisResult result = clinical::computeAnalysis(in.document->nodes, in.document->edges);
  return answer({{"analysis", clinical::analysisToJson(result, clinical::analysisMarks(result.compteurs, in.document->nodes))}});
}

std::string kinship(const std::string& text, const std::string& a, const std::string& b) {
  const Incoming in = readDocument(text);
  if (!in.document) return refusal(in.problem);
  for (const std::string& id : {a, b}) {
    const auto& nodes = in.document->nodes;
    const bool known =
        std::any_of(nodes.begin(), nodes.end(), [&](const doc::Node& n) { return n.id == id && doc::isPerson(n); });
    if (!known) return refusal(i18n::translate("relation.err.personneIntrouvableId", {{"id", id}}));
  }
  const layout::Kinship kin = layout::kinshipBetween(a, b, in.document->nodes, in.document->edges);
  return answer({{"related", kin.related}, {"degree", kin.related ? kin.degree.value_or("") : ""}});
}

std::string anonymise(const std::string& text, const std::string& mode) {
  const Incoming in = readDocument(text);
  if (!in.document) return refusal(in.problem);
  if (!doc::isOneOf(mode, clinical::kAnonymityModes)) return refusal(i18n::translate("imports.invalide"));
  const clinical::AnonymisedGenogram shown = clinical::anonymiseGenogram(in.document->nodes, in.document->edges, mode);
  doc::Json households = doc::Json::object();
  for (const auto& [label, household] : shown.households) households[label] = household;
  return answer({{"nodes", doc::toJson(std::span<const doc::Node>(shown.nodes))},
                 {"edges", doc::toJson(std::span<const doc::Edge>(shown.edges))},
                 {"households", households}});
}

// The rules the page leans on for sorting and dates, so that lists order and
// dates read as on the desktop.
int compareText(const std::string& a, const std::string& b, bool numeric) {
  return i18n::compareText(a, b, {.numeric = numeric});
}

std::string pluralCategory(const std::string& code, double n) { return i18n::pluralCategory(code, n); }

std::string longDate(const std::string& code, int year, unsigned month, unsigned day) {
  return i18n::longDate(code, year, month, day);
}

std::string foldForSearch(const std::string& text) { return clinical::foldForSearch(text); }

// {"score": 0-4, "label": catalogue key or "", "percent": 0-100}
std::string passwordStrength(const std::string& password) {
  const platform::PasswordStrength s = platform::passwordStrength(password);
  return doc::Json{{"score", s.score}, {"label", s.label}, {"percent", s.percent}}.dump();
}

// The dossier list of the page's own store (IndexedDB): records in, the list
// the home screen shows out, every entry with its card texts.
// recordsJson: [{"key": stored key, "record": plain record or null when it
// could not be opened, "updatedAt": the stored time}]
std::string dossierList(const std::string& recordsJson, bool initials) {
  const doc::Json rows = doc::Json::parse(recordsJson, nullptr, false);
  if (!rows.is_array()) return refusal("");
  std::vector<platform::DossierSummary> list;
  for (const doc::Json& row : rows) {
    platform::DossierSummary summary;
    summary.id = row.value("key", "");
    summary.illisible = true;
    if (row.contains("updatedAt") && row["updatedAt"].is_string()) summary.updatedAt = row["updatedAt"];
    if (row.contains("record") && row["record"].is_object()) {
      try {
        summary = platform::summaryOf(row["record"]);
      } catch (const std::exception&) {
        // Listed as unreadable, with what the stored row tells.
      }
    }
    list.push_back(std::move(summary));
  }
  platform::arrangeForList(list);
  const doc::CalendarDate today = doc::localToday();
  doc::Json out = doc::Json::array();
  for (const platform::DossierSummary& summary : list) {
    doc::Json entry = {{"id", summary.id}, {"illisible", summary.illisible}, {"updatedAt", summary.updatedAt}};
    if (!summary.illisible) {
      entry["exemple"] = summary.exemple;
      entry["name"] = platform::cardName(summary, initials);
      entry["fullName"] = platform::cardName(summary, false);
      entry["badge"] = platform::cardBadge(summary);
      entry["birth"] = platform::cardBirthLine(summary, today);
    }
    out.push_back(std::move(entry));
  }
  return answer({{"list", out}});
}

// identityJson: {"firstName", "lastName", "birthDate"}; the id from the
// page's random fraction and the time from its clock.
std::string newDossierRecord(const std::string& identityJson, double fraction, const std::string& time) {
  const doc::Json given = doc::Json::parse(identityJson, nullptr, false);
  const auto field = [&](const char* name) -> std::optional<std::string> {
    if (given.is_object() && given.contains(name) && given[name].is_string()) return given[name].get<std::string>();
    return std::nullopt;
  };
  const platform::DossierIdentity identity{field("firstName"), field("lastName"), field("birthDate")};
  return platform::newDossierRecord(identity, platform::newDossierId(systemNow(), fraction), time).dump();
}

bool needsFormatWarning(const std::string& text) { return doc::needsFormatWarning(text); }

// [{"text", "kind": "plain"|"strong"|"emphasis"}]
std::string emphasis(const std::string& text) {
  doc::Json runs = doc::Json::array();
  for (const i18n::TextRun& run : i18n::withEmphasis(text)) {
    const char* kind = run.kind == i18n::TextRun::Kind::Strong     ? "strong"
                       : run.kind == i18n::TextRun::Kind::Emphasis ? "emphasis"
                                                                   : "plain";
    runs.push_back({{"text", run.text}, {"kind", kind}});
  }
  return runs.dump();
}

// "Restaurer une sauvegarde…" runs the desktop's own flow (file_flows.h),
// whose questions are synchronous while the page's are not: the page runs
// it again with every answer gathered so far, until it ends. A question not
// yet answered stops the run with what to ask; decrypting is the page's (Web
// Crypto), which answers with the plain text or the failure.
struct Question {
  std::string ask;  // "confirm" or "decrypt"
  std::string text;
  doc::Json wrapper;
};

struct Answers {
  doc::Json given;
  std::size_t confirmsUsed = 0;
};

class ReplayDialogs : public exchange::FlowDialogs {
 public:
  explicit ReplayDialogs(Answers& answers) : answers_(answers) {}
  bool confirm(const std::string& question) override {
    const doc::Json& confirms = answers_.given["confirms"];
    if (answers_.confirmsUsed < confirms.size()) return confirms[answers_.confirmsUsed++].get<bool>();
    throw Question{"confirm", question, nullptr};
  }
  std::optional<std::string> askPassword(const std::string&) override { return std::nullopt; }
  void showMessage(const std::string& message) override { message_ = message; }
  void clearMessage() override { message_.clear(); }
  void console(const std::string& line) override { console_.push_back(line); }
  const std::string& message() const { return message_; }
  const std::vector<std::string>& consoleLines() const { return console_; }

 private:
  Answers& answers_;
  std::string message_;
  std::vector<std::string> console_;
};

class ReplayVault : public exchange::FileVault {
 public:
  explicit ReplayVault(const doc::Json& given) : given_(given) {}
  std::string sealExport(const std::string&) override { throw std::logic_error("no export while restoring"); }
  std::string openEncryptedFile(const doc::Json& wrapper, const exchange::PasswordPrompt&) override {
    if (given_.contains("plain")) return given_["plain"].get<std::string>();
    if (given_.contains("decryptFailure")) throw std::runtime_error(given_["decryptFailure"].get<std::string>());
    throw Question{"decrypt", "", wrapper};
  }

 private:
  const doc::Json& given_;
};

class ReplaySaving : public exchange::DossierSaving {
 public:
  explicit ReplaySaving(const doc::Json& given) : given_(given) {}
  doc::DossierRecord createDossier(const exchange::ExportIdentity& identity) override {
    const platform::DossierIdentity made{identity.firstName, identity.lastName, identity.birthDate};
    const std::string id = platform::newDossierId(systemNow(), given_.value("fraction", 0.0));
    return doc::recordFromJson(platform::newDossierRecord(made, id, given_.value("time", ""))).value();
  }
  void saveDossier(const doc::DossierRecord& record) override { saved_ = doc::toJson(record); }
  const doc::Json& saved() const { return saved_; }

 private:
  const doc::Json& given_;
  doc::Json saved_;
};

// answersJson: {"confirms": [bool], "plain" | "decryptFailure": text, "fraction": number, "time": ISO text}
// Gives {"ask": "confirm" | "decrypt", "question", "wrapper"} while a question is open, then
// {"record": the new dossier or null, "message": the restore line's text, "console": [lines]}.
std::string restoreBackup(const std::string& text, const std::string& answersJson) {
  Answers answers{doc::Json::parse(answersJson, nullptr, false)};
  if (!answers.given.is_object()) answers.given = doc::Json::object();
  if (!answers.given.contains("confirms") || !answers.given["confirms"].is_array()) answers.given["confirms"] = doc::Json::array();
  ReplayDialogs dialogs(answers);
  ReplayVault vault(answers.given);
  ReplaySaving saving(answers.given);
  const exchange::ChosenFile file{text.size(), [&] { return text; }};
  try {
    exchange::restoreBackup(file, vault, saving, dialogs, [] {});
  } catch (const Question& question) {
    return answer({{"ask", question.ask}, {"question", question.text}, {"wrapper", question.wrapper}});
  }
  return answer({{"record", saving.saved().is_null() ? doc::Json(nullptr) : saving.saved()},
                 {"message", dialogs.message()},
                 {"console", dialogs.consoleLines()}});
}

std::string languages() {
  doc::Json out = doc::Json::array();
  for (const i18n::LanguageChoice& choice : i18n::languageList()) out.push_back({{"cle", choice.cle}, {"nom", choice.nom}});
  return out.dump();
}

}  // namespace

// One open dossier, driven by the page as the desktop's dossier view drives
// it: the same editor (edits, refusals, undo, layout), the page only asks and
// draws. Texts and JSON in and out, as everywhere in this binding.
class EditorSession {
 public:
  explicit EditorSession(const std::string& recordJson)
      : editor_(readRecord(recordJson), [] { return systemNow(); }) {
    editor_.reconcileLayout();
  }

  // {"revision", "canUndo", "canRedo", "selectedPerson", "selectedEdge"}
  std::string state() const {
    const auto text = [](const std::optional<std::string>& v) { return v ? doc::Json(*v) : doc::Json(nullptr); };
    return doc::Json{{"revision", editor_.revision()},
                     {"canUndo", editor_.history().canUndo()},
                     {"canRedo", editor_.history().canRedo()},
                     {"selectedPerson", text(editor_.selectedPersonId())},
                     {"selectedEdge", text(editor_.selectedEdgeId())}}
        .dump();
  }

  void selectPerson(const std::string& id) { editor_.selectPerson(id); }
  void clearSelection() { editor_.clearSelection(); }

  // kind: "pere", "mere", "frere", "soeur", "enfant" … as the halo names
  // them; fieldsJson: {"firstName", "lastName", "gender", "birthDate"}.
  // {"changed", "alert", "newPersonId"}
  std::string addRelative(const std::string& kind, const std::string& fieldsJson) {
    const doc::Json given = doc::Json::parse(fieldsJson, nullptr, false);
    doc::RelativeFields fields;
    if (given.is_object()) {
      fields.firstName = given.value("firstName", "");
      fields.lastName = given.value("lastName", "");
      fields.gender = given.value("gender", "");
      fields.birthDate = given.value("birthDate", "");
    }
    const editing::EditResult result = editor_.addRelative(kind, fields);
    const auto text = [](const std::optional<std::string>& v) { return v ? doc::Json(*v) : doc::Json(nullptr); };
    return doc::Json{{"changed", result.changed}, {"alert", text(result.alert)}, {"newPersonId", text(result.newPersonId)}}
        .dump();
  }

  void commitName(const std::string& personId, const std::string& text) { editor_.commitName(personId, text); }
  void undo() { editor_.undo(); }
  void redo() { editor_.redo(); }

  // The record to save after a change.
  std::string record() const { return doc::toJson(editing::recordToSave(editor_)).dump(); }

  // The genogram as it stands, drawn as the image export draws it.
  std::string svg() const {
    const doc::Document& d = editor_.document();
    const auto drawing = notation::standaloneDrawing(d.nodes, d.edges, {});
    return drawing ? notation::svgDocument(*drawing) : std::string();
  }

 private:
  static doc::DossierRecord readRecord(const std::string& json) {
    auto record = doc::recordFromJson(doc::Json::parse(json, nullptr, false));
    if (!record) throw std::invalid_argument(i18n::translate("imports.invalide"));
    return std::move(*record);
  }

  editing::DossierEditor editor_;
};

}  // namespace geno::web

EMSCRIPTEN_BINDINGS(genogramme) {
  using namespace geno::web;
  emscripten::function("setLanguage", &setLanguage);
  emscripten::function("language", &language);
  emscripten::function("translate", &translate);
  emscripten::function("validate", &validate);
  emscripten::function("layout", &layout);
  emscripten::function("svg", &svg);
  emscripten::function("analyse", &analyse);
  emscripten::function("kinship", &kinship);
  emscripten::function("anonymise", &anonymise);
  emscripten::function("compareText", &compareText);
  emscripten::function("pluralCategory", &pluralCategory);
  emscripten::function("longDate", &longDate);
  emscripten::function("foldForSearch", &foldForSearch);
  emscripten::function("passwordStrength", &passwordStrength);
  emscripten::function("dossierList", &dossierList);
  emscripten::function("newDossierRecord", &newDossierRecord);
  emscripten::function("needsFormatWarning", &needsFormatWarning);
  emscripten::function("emphasis", &emphasis);
  emscripten::function("languages", &languages);
  emscripten::function("restoreBackup", &restoreBackup);
  emscripten::class_<EditorSession>("EditorSession")
      .constructor<std::string>()
      .function("state", &EditorSession::state)
      .function("selectPerson", &EditorSession::selectPerson)
      .function("clearSelection", &EditorSession::clearSelection)
      .function("addRelative", &EditorSession::addRelative)
      .function("commitName", &EditorSession::commitName)
      .function("undo", &EditorSession::undo)
      .function("redo", &EditorSession::redo)
      .function("record", &EditorSession::record)
      .function("svg", &EditorSession::svg);
}
