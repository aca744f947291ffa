/*
 * Keeps recent errors as one JSON array under a single key of the local store. Nothing is cached:
 * append reads the whole list, merges or adds an entry, trims the list and writes it back, while
 * read turns it into JournalEntry values. The free functions forward to the shared profile
 * journal, and journalCount and journalText work on entries already read. Writers swallow
 * exceptions because they are called while another error is being reported.
 */
#include "platform/journal/error_journal.h"

#include <nlohmann/json.hpp>

#include "core/base/utf16.h"
#include "core/i18n/messages.h"
#include "platform/store/stored_json.h"

namespace geno::platform {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view kTypes[] = {kJournalError, kJournalPromise, kJournalRender, kJournalUpdate};
constexpr std::string_view kIgnoredCanvasCodes[] = {"002"};
constexpr std::string_view kCanvasPrefix = "[Canevas]";

std::string textMember(const Json& object, const char* name) {
  const auto found = object.find(name);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// An entry without a numeric count stands for one occurrence.
int foisOf(const Json& object) {
  const auto found = object.find("fois");
  return found != object.end() && found->is_number() ? found->get<int>() : 1;
}

// The stored list as JSON; anything that is not an array reads as empty.
Json readList(const LocalStore& store) {
  const auto text = store.get(kJournalStorageKey);
  if (!text) return Json::array();
  auto parsed = parseStoredJson(*text);
  return parsed && parsed->is_array() ? std::move(*parsed) : Json::array();
}

Json toJson(const JournalEntry& e) {
  return Json{{"quand", e.quand}, {"type", e.type}, {"message", e.message}, {"pile", e.pile}, {"fois", e.fois}};
}

}  // namespace

// Only a reference to the store is kept, so the store must outlive the journal.
ErrorJournal::ErrorJournal(LocalStore& store, Clock clock) : store_(store), clock_(std::move(clock)) {}

ErrorJournal& ErrorJournal::profile() {
  // Built on the first call and then shared by all callers.
  static ErrorJournal journal(LocalStore::profile());
  return journal;
}

void ErrorJournal::append(const JournalOccurrence& o) noexcept {
  try {
    JournalEntry entry;
    entry.quand = o.quand ? *o.quand : isoUtc(clock_());
    entry.type = std::string(kJournalError);
    // A missing or unknown type leaves the default kJournalError in place.
    for (std::string_view type : kTypes) {
      if (o.type && *o.type == type) entry.type = std::string(type);
    }
    // Cut before the comparison below: the stored message is already cut, so a longer repeat would
    // otherwise never match it.
    entry.message = o.message ? std::string(utf16Prefix(*o.message, kJournalMaxMessage)) : std::string();
    if (entry.message.empty()) entry.message = "Erreur sans message";
    entry.pile = o.pile ? std::string(utf16Prefix(*o.pile, kJournalMaxStack)) : std::string();

    Json list = readList(store_);
    // Only the last entry is compared, by message and type. The sequence A, A, B, A therefore
    // gives three entries with counts 2, 1 and 1.
    if (!list.empty() && list.back().is_object() && textMember(list.back(), "message") == entry.message &&
        textMember(list.back(), "type") == entry.type) {
      Json& last = list.back();
      // A repeat updates the count and the time; the stack of the first occurrence stays.
      last["fois"] = foisOf(last) + 1;
      last["quand"] = entry.quand;
    } else {
      list.push_back(toJson(entry));
      // Drops the oldest entries from the front: with 51 entries the first one goes, and a longer
      // stored list is brought down to the limit at once.
      if (list.size() > kJournalMaxEntries) list.erase(list.begin(), list.end() - kJournalMaxEntries);
    }
    store_.set(kJournalStorageKey, list.dump());
  } catch (...) {
    // Recording an error must never raise another.
  }
}

std::vector<JournalEntry> ErrorJournal::read() const {
  std::vector<JournalEntry> entries;
  try {
    for (const Json& item : readList(store_)) {
      if (!item.is_object()) continue;
      entries.push_back({textMember(item, "quand"), textMember(item, "type"), textMember(item, "message"),
                         textMember(item, "pile"), foisOf(item)});
    }
  } catch (...) {
    // A failure midway gives an empty list rather than part of one.
    entries.clear();
  }
  return entries;
}

void ErrorJournal::clear() noexcept {
  try {
    store_.remove(kJournalStorageKey);
  } catch (...) {
  }
}

void ErrorJournal::canvasWarning(std::string_view code, std::string_view message) noexcept {
  for (std::string_view ignored : kIgnoredCanvasCodes) {
    if (code == ignored) return;
  }
  // Building the strings can throw before append is entered, and an exception leaving this
  // noexcept function would end the program. Code "005" with message "x" is recorded as "[Canevas]
  // 005 : x".
  try {
    append({std::string(kJournalRender), std::string(kCanvasPrefix) + " " + std::string(code) + " : " + std::string(message),
            std::nullopt, std::nullopt});
  } catch (...) {
  }
}

void journalAppend(const JournalOccurrence& occurrence) noexcept { ErrorJournal::profile().append(occurrence); }
std::vector<JournalEntry> journalRead() { return ErrorJournal::profile().read(); }
void journalClear() noexcept { ErrorJournal::profile().clear(); }
void canvasWarning(std::string_view code, std::string_view message) noexcept {
  ErrorJournal::profile().canvasWarning(code, message);
}

// Counts of 2, 1 and 1 give 4, although there are three entries.
int journalCount(const std::vector<JournalEntry>& entries) {
  int count = 0;
  for (const JournalEntry& e : entries) count += e.fois;
  return count;
}

std::string journalText(const std::vector<JournalEntry>& entries, std::string_view version, std::string_view agent) {
  using i18n::translate;
  std::vector<std::string> lines;
  lines.push_back(translate("journal.titre", {{"version", version}}));
  if (!agent.empty()) lines.push_back(translate("journal.navigateur", {{"agent", agent}}));
  lines.push_back(translate("journal.perimetre1"));
  lines.push_back(translate("journal.perimetre2"));
  lines.emplace_back();
  if (entries.empty()) lines.push_back(translate("journal.vide"));
  for (const JournalEntry& e : entries) {
    // The multiplication sign and count appear only for repeats, as in "[time] erreur ×3".
    lines.push_back("[" + e.quand + "] " + e.type + (e.fois > 1 ? " \u00D7" + std::to_string(e.fois) : ""));
    lines.push_back(e.message);
    if (!e.pile.empty()) lines.push_back(e.pile);
    lines.push_back("---");
  }
  std::string text;
  // The newline goes before each line but the first, so the text does not end with an added one.
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
  return text;
}

std::string journalFileName(TimePoint now) { return "genogramme-journal-erreurs-" + utcDate(now) + ".txt"; }

}  // namespace geno::platform
