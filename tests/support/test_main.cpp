// Test entry point: every test run gets its own empty profile folder, so no
// test ever touches the user's data or sees another run's.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv) {
  char folder[] = "/tmp/genogramme-test-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  setenv("GENOGRAMME_PROFILE", folder, 1);
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return result;
}
