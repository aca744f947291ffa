// Where the profile lives, and the move of a profile left in the folder of
// earlier versions.

#include "platform/profile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/host/atomic_file.h"
#include "support/temp_folder.h"

namespace geno::platform {
namespace {

// Sets an environment variable for one scope and puts the old value back.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? setenv(name, value->c_str(), 1) : unsetenv(name);
  }
  ~ScopedVariable() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(Profile, TakesTheIdentifierAndMovesAnEarlierProfileOnce) {
  test::TempFolder home;
  const ScopedVariable data("XDG_DATA_HOME", home.path().string());
  const ScopedVariable profile("GENOGRAMME_PROFILE", std::nullopt);
  const auto current = home / "fr.vardelune.Genogramme";
  const auto legacy = home / "genogramme";

  // An earlier profile moves whole, with what it holds.
  std::filesystem::create_directories(legacy);
  ASSERT_FALSE(writeFileAtomically(legacy / "local-storage.json", R"({"genogramme-langue":"en"})"));
  EXPECT_EQ(profileFolder(), current);
  EXPECT_EQ(readWholeFile(current / "local-storage.json"), R"({"genogramme-langue":"en"})");
  EXPECT_FALSE(std::filesystem::exists(legacy));

  // Once the new folder exists, a folder of the old name is left alone.
  std::filesystem::create_directories(legacy);
  ASSERT_FALSE(writeFileAtomically(legacy / "local-storage.json", "{}"));
  EXPECT_EQ(profileFolder(), current);
  EXPECT_EQ(readWholeFile(current / "local-storage.json"), R"({"genogramme-langue":"en"})");
  EXPECT_TRUE(std::filesystem::exists(legacy / "local-storage.json"));
}

TEST(Profile, StartsEmptyWithoutAnEarlierProfileAndFollowsTheOverride) {
  test::TempFolder home;
  const ScopedVariable data("XDG_DATA_HOME", home.path().string());
  {
    const ScopedVariable profile("GENOGRAMME_PROFILE", std::nullopt);
    EXPECT_EQ(profileFolder(), home / "fr.vardelune.Genogramme");
    EXPECT_TRUE(std::filesystem::is_directory(home / "fr.vardelune.Genogramme"));
  }
  const ScopedVariable profile("GENOGRAMME_PROFILE", (home / "ailleurs").string());
  EXPECT_EQ(profileFolder(), home / "ailleurs");
}

}  // namespace
}  // namespace geno::platform
