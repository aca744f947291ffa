/*
 * Checks the error journal through what it leaves in a local store, and the support text made from
 * its entries. Errors go in by append() or canvasWarning() and come back by read(), where folding
 * of repeats, length limits and default values show. Time comes from a clock the fixture holds
 * still until a test moves it. The text tests need no store and pass entries directly. Default
 * messages and headings depend on the language, so it is set to French first.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "core/i18n/messages.h"
#include "platform/journal/error_journal.h"
#include "support/temp_folder.h"

namespace geno::platform {
namespace {

using namespace std::chrono;

// The order of the members matters: the store lies in the folder and the journal writes to the
// store, so each is made after what it uses and destroyed before it. The clock reads now at each
// call, so adding to now moves the journal's time.
class ErrorJournalTest : public ::testing::Test {
 protected:
  void SetUp() override { i18n::setLanguage("fr"); }

  test::TempFolder folder;
  LocalStore store{folder / "local-storage.json"};
  TimePoint now = sys_days{2026y / March / 5} + 10h;
  ErrorJournal journal{store, [this] { return now; }};

  // Appends without a stack or a time, so the entry takes the time of the fixture's clock.
  void occur(std::optional<std::string> type, std::optional<std::string> message) {
    journal.append({std::move(type), std::move(message), std::nullopt, std::nullopt});
  }
};

// Three appends at 10:00:00, :01 and :02 give one entry with count 3, the last time and the first
// stack: type and message decide what is a repeat, the stack does not.
TEST_F(ErrorJournalTest, RepeatsInARowAreCountedWithTheLastTime) {
  journal.append({"erreur", "boom", "at f()", std::nullopt});
  now += 1s;
  journal.append({"erreur", "boom", "at g()", std::nullopt});
  now += 1s;
  journal.append({"erreur", "boom", std::nullopt, std::nullopt});
  const auto entries = journal.read();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0], (JournalEntry{"2026-03-05T10:00:02.000Z", "erreur", "boom", "at f()", 3}));
  occur("rendu", "boom");  // same message, other type: a new entry
  EXPECT_EQ(journal.read().size(), 2u);
}

TEST_F(ErrorJournalTest, AlternatingErrorsKeepTheLastFifty) {
  // Neighbours differ, so nothing is folded: 60 appends make 60 entries and the first ten drop
  // out. The last i is 59, odd, hence "un".
  for (int i = 0; i < 60; ++i) occur("erreur", i % 2 ? "un" : "deux");
  const auto entries = journal.read();
  ASSERT_EQ(entries.size(), 50u);
  EXPECT_EQ(entries.back().message, "un");
  EXPECT_EQ(journalCount(entries), 50);
}

TEST_F(ErrorJournalTest, NormalisesTypeMessageAndStack) {
  std::string accented;
  // "é" takes two bytes in UTF-8: 500 of them are 1,000 bytes, and the limit of 300 characters
  // leaves 600. A cut counted in bytes could split a letter.
  for (int i = 0; i < 500; ++i) accented += "é";
  occur("autre", std::nullopt);
  occur("promesse", "");
  occur("mise-a-jour", accented);
  journal.append({"rendu", "x", std::string(2500, 's'), "2020-01-01T00:00:00.000Z"});
  const auto entries = journal.read();
  ASSERT_EQ(entries.size(), 4u);
  // An unknown type falls back to "erreur", and an empty message is treated like a missing one.
  EXPECT_EQ(entries[0].type, "erreur");
  EXPECT_EQ(entries[0].message, "Erreur sans message");
  EXPECT_EQ(entries[1].message, "Erreur sans message");
  EXPECT_EQ(entries[2].message, accented.substr(0, 600));  // 300 characters, not bytes
  EXPECT_EQ(entries[3].pile.size(), 2000u);
  EXPECT_EQ(entries[3].quand, "2020-01-01T00:00:00.000Z");
}

TEST_F(ErrorJournalTest, UnreadableStoredListIsReplacedAtTheNextAppend) {
  // Text that is not JSON, an object and a number: each reads as an empty journal, and the next
  // append writes a proper list over it.
  for (const char* stored : {"not json", "{\"a\":1}", "42"}) {
    store.set(kJournalStorageKey, stored);
    EXPECT_TRUE(journal.read().empty()) << stored;
    occur("erreur", "après");
    ASSERT_EQ(journal.read().size(), 1u);
  }
  // An entry stored without a count counts once, and its repeat makes two.
  store.set(kJournalStorageKey, R"([{"quand":"t","type":"erreur","message":"m"}])");
  occur("erreur", "m");
  EXPECT_EQ(journal.read().at(0).fois, 2);
}

// Code 002 leaves no trace; another code becomes an entry of type "rendu" with the code in its
// message.
TEST_F(ErrorJournalTest, CanvasWarningsExceptTheIgnoredCode) {
  journal.canvasWarning("002", "ignored");
  EXPECT_TRUE(journal.read().empty());
  journal.canvasWarning("015", "node not found");
  const auto entries = journal.read();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].type, "rendu");
  EXPECT_EQ(entries[0].message, "[Canevas] 015 : node not found");
}

TEST_F(ErrorJournalTest, ClearRemovesEverything) {
  occur("erreur", "m");
  journal.clear();
  EXPECT_TRUE(journal.read().empty());
  // The key itself is removed; an empty list is not left in its place.
  EXPECT_FALSE(store.get(kJournalStorageKey));
}

// With an empty third argument the "Navigateur" line is left out altogether.
TEST(JournalText, EmptyJournal) {
  i18n::setLanguage("fr");
  EXPECT_EQ(journalText({}, "0.14.1", ""),
            "Journal d’erreurs — Génogramme v0.14.1\n"
            "Ce fichier ne contient aucune donnée de dossier : uniquement des messages\n"
            "techniques d’erreur, à joindre si besoin à une demande de support.\n"
            "\n"
            "(journal vide)");
}

TEST(JournalText, OneBlockPerEntry) {
  i18n::setLanguage("fr");
  const std::vector<JournalEntry> entries = {
      {"2026-03-05T10:00:02.000Z", "erreur", "boom", "at f()", 3},
      {"2026-03-05T10:00:03.000Z", "rendu", "cassé", "", 1},
  };
  // The count is written from the second occurrence on, an empty stack takes no line, and the last
  // separator has no line break after it.
  EXPECT_EQ(journalText(entries, "0.14.1", "Qt 6"),
            "Journal d’erreurs — Génogramme v0.14.1\n"
            "Navigateur : Qt 6\n"
            "Ce fichier ne contient aucune donnée de dossier : uniquement des messages\n"
            "techniques d’erreur, à joindre si besoin à une demande de support.\n"
            "\n"
            "[2026-03-05T10:00:02.000Z] erreur ×3\n"
            "boom\n"
            "at f()\n"
            "---\n"
            "[2026-03-05T10:00:03.000Z] rendu\n"
            "cassé\n"
            "---");
  // At 23:00 UTC the file name still carries the 15th.
  EXPECT_EQ(journalFileName(sys_days{2026y / December / 15} + 23h), "genogramme-journal-erreurs-2026-12-15.txt");
}

}  // namespace
}  // namespace geno::platform
