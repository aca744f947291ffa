/*
 * Keeps text values in one JSON file by reading the whole object, altering it and writing it back.
 * Lookups and changes alike start from readObject, and both kinds of change finish in writeObject.
 * The path is the only state, so nothing is cached between calls.
 */
#include "platform/store/local_store.h"

#include <nlohmann/json.hpp>

#include "platform/host/atomic_file.h"
#include "platform/profile.h"
#include "platform/store/stored_json.h"

namespace geno::platform {
namespace {

using Json = nlohmann::ordered_json;

// The stored object; anything unreadable counts as empty.
Json readObject(const std::filesystem::path& file) {
  const auto text = readWholeFile(file);
  if (!text) return Json::object();
  auto parsed = parseStoredJson(*text);
  return parsed && parsed->is_object() ? std::move(*parsed) : Json::object();
}

bool writeObject(const std::filesystem::path& file, const Json& object) {
  try {
    // The optional returned carries a failure, so an empty one means success. The dump runs first,
    // so when it throws the file has not been touched.
    return !writeFileAtomically(file, object.dump(2)).has_value();
  } catch (const Json::exception&) {
    return false;  // a value that is not valid UTF-8 cannot be stored
  }
}

}  // namespace

LocalStore::LocalStore(std::filesystem::path file) : file_(std::move(file)) {}

LocalStore& LocalStore::profile() {
  // The language initialises this static once, even when threads race here, so the sweep runs
  // once, before the store is first used.
  static LocalStore store = [] {
    const std::filesystem::path folder = profileFolder();
    // Writes killed in an earlier run (the error journal writes here most).
    sweepStaleTemporaryFiles(folder, "local-storage.json.");
    return LocalStore(folder / "local-storage.json");
  }();
  return store;
}

std::optional<std::string> LocalStore::get(std::string_view key) const {
  const Json object = readObject(file_);
  const auto found = object.find(std::string(key));
  // A value of another JSON type reads as absent.
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

bool LocalStore::set(std::string_view key, std::string_view value) {
  Json object = readObject(file_);
  object[std::string(key)] = std::string(value);
  return writeObject(file_, object);
}

bool LocalStore::remove(std::string_view key) {
  Json object = readObject(file_);
  // An absent key is already the wanted result, so the file is not rewritten.
  if (!object.contains(std::string(key))) return true;
  object.erase(std::string(key));
  return writeObject(file_, object);
}

}  // namespace geno::platform
