#pragma once

// The error journal: the last technical errors kept on the device, never any
// dossier data, so that the practitioner can attach them to a support
// request. Repeats in a row are counted, not stored again; at most 50
// entries. Recording an error never raises another.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/iso_time.h"
#include "platform/store/local_store.h"

namespace geno::platform {

inline constexpr std::string_view kJournalStorageKey = "genogramme-journal-erreurs";
inline constexpr std::size_t kJournalMaxEntries = 50;
inline constexpr std::size_t kJournalMaxMessage = 300;
inline constexpr std::size_t kJournalMaxStack = 2000;

// Entry types.
inline constexpr std::string_view kJournalError = "erreur";
inline constexpr std::string_view kJournalPromise = "promesse";
inline constexpr std::string_view kJournalRender = "rendu";
inline constexpr std::string_view kJournalUpdate = "mise-a-jour";

struct JournalEntry {
  std::string quand;
  std::string type;
  std::string message;
  std::string pile;
  int fois = 1;

  friend bool operator==(const JournalEntry&, const JournalEntry&) = default;
};

// One occurrence as reported; absent fields take their defaults.
struct JournalOccurrence {
  std::optional<std::string> type;
  std::optional<std::string> message;
  std::optional<std::string> pile;
  std::optional<std::string> quand;
};

class ErrorJournal {
 public:
  explicit ErrorJournal(LocalStore& store, Clock clock = systemNow);

  // The journal of the profile's local store.
  static ErrorJournal& profile();

  void append(const JournalOccurrence& occurrence) noexcept;
  std::vector<JournalEntry> read() const;
  void clear() noexcept;
  // The canvas's warning callback: a "rendu" entry unless the code is ignored.
  void canvasWarning(std::string_view code, std::string_view message) noexcept;

 private:
  LocalStore& store_;
  Clock clock_;
};

// The profile journal, under the names the rest of the program uses.
void journalAppend(const JournalOccurrence& occurrence) noexcept;
std::vector<JournalEntry> journalRead();
void journalClear() noexcept;
void canvasWarning(std::string_view code, std::string_view message) noexcept;

// Number of recorded errors: the sum of the repeat counts.
int journalCount(const std::vector<JournalEntry>& entries);

// The text of the downloadable journal file, in the current language.
std::string journalText(const std::vector<JournalEntry>& entries, std::string_view version, std::string_view agent);
// "genogramme-journal-erreurs-2026-03-05.txt"
std::string journalFileName(TimePoint now);

}  // namespace geno::platform
