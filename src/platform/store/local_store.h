#pragma once

// The small key-value store for preferences that must be readable before the
// database is open (language, accepted terms, error journal …): one JSON
// object of texts in `local-storage.json` in the profile folder.
//
// Each call reads the file afresh and each change replaces it atomically, so
// a second instance of the program sees the latest values and a crash never
// leaves half a file. A file that cannot be read, or is not a JSON object,
// reads as empty and is replaced at the next change; a change that cannot be
// written is dropped and reported by the return value only.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace geno::platform {

class LocalStore {
 public:
  explicit LocalStore(std::filesystem::path file);

  // The store of the profile folder, opened on first use.
  static LocalStore& profile();

  std::optional<std::string> get(std::string_view key) const;
  bool set(std::string_view key, std::string_view value);
  bool remove(std::string_view key);

  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
};

}  // namespace geno::platform
