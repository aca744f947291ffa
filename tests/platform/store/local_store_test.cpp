/*
 * Checks atomic file replacement and the text store built on a JSON file, using real files in
 * temporary folders. The two report in opposite senses: writeFileAtomically gives back an error
 * text, so a false result is success, while the store's set and remove return true on success.
 * Storage that cannot be read or written must look empty to the caller and raise nothing.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "platform/host/atomic_file.h"
#include "platform/store/local_store.h"
#include "support/temp_folder.h"

namespace geno::platform {
namespace {

TEST(AtomicFile, ReplacesWholeContentAndLeavesNoTemporary) {
  test::TempFolder folder;
  const auto file = folder / "a.json";
  EXPECT_FALSE(writeFileAtomically(file, "first, longer content"));
  EXPECT_FALSE(writeFileAtomically(file, "second"));
  EXPECT_EQ(readWholeFile(file), "second");
  // A single entry in the folder means that no temporary file stayed beside the target.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST(AtomicFile, MissingFolderFailsWithTheSystemTextAndCreatesNothing) {
  test::TempFolder folder;
  const auto error = writeFileAtomically(folder / "absent" / "a.txt", "x");
  ASSERT_TRUE(error);
  EXPECT_EQ(*error, "No such file or directory");
  EXPECT_FALSE(std::filesystem::exists(folder / "absent"));
}

TEST(LocalStore, KeepsTextsAcrossInstances) {
  test::TempFolder folder;
  LocalStore store(folder / "local-storage.json");
  EXPECT_FALSE(store.get("genogramme-langue"));
  EXPECT_TRUE(store.set("genogramme-langue", "en"));
  EXPECT_TRUE(store.set("genogramme-cgv-acceptees", "3"));
  // A second instance reads the file while the first is still alive, so set must have written it
  // before returning.
  EXPECT_EQ(LocalStore(folder / "local-storage.json").get("genogramme-langue"), "en");
  EXPECT_TRUE(store.remove("genogramme-langue"));
  EXPECT_FALSE(store.get("genogramme-langue"));
  EXPECT_EQ(store.get("genogramme-cgv-acceptees"), "3");
}

TEST(LocalStore, CorruptFileReadsEmptyAndIsReplacedAtTheNextWrite) {
  test::TempFolder folder;
  for (const char* content : {"{not json", "[1, 2]", "\"text\"", "{\"k\": 5}"}) {
    // The stream is a temporary that closes at the end of the statement, so the content is on disk
    // before the store opens it.
    std::ofstream(folder / "s.json") << content;
    LocalStore store(folder / "s.json");
    EXPECT_FALSE(store.get("k")) << content;
    EXPECT_TRUE(store.set("other", "v"));
    EXPECT_EQ(store.get("other"), "v");
  }
}

TEST(LocalStore, UnwritableFolderDropsWritesQuietly) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
  test::TempFolder folder;
  // Mode 0500 lets the folder be listed and entered, but no file can be created in it.
  chmod(folder.path().c_str(), 0500);
  LocalStore store(folder / "s.json");
  EXPECT_FALSE(store.set("k", "v"));
  // A refused write must not linger in memory either.
  EXPECT_FALSE(store.get("k"));
  chmod(folder.path().c_str(), 0700);
}

TEST(LocalStore, MissingFolderBehavesAsUnavailableStorage) {
  test::TempFolder folder;
  LocalStore store(folder / "absent" / "s.json");
  EXPECT_FALSE(store.set("k", "v"));
  EXPECT_FALSE(store.get("k"));
  EXPECT_FALSE(store.set("k", "\xff"));  // not UTF-8: refused, not thrown
}

}  // namespace
}  // namespace geno::platform
