#pragma once

// How the platform layer fails. Store, vault and host operations either give
// their result or throw a Failure; the caller turns it into what the user
// sees and what the error journal records. When the program raises a failure
// itself its message is a catalogue text and `key()` names it, so that
// screens and tests can tell the cases apart without comparing texts; a
// failure of the database or of the operating system carries their own
// description and no key.
//
// A wrong password or recovery code is never a Failure: those operations
// answer false or nothing.

#include <stdexcept>
#include <string>
#include <string_view>

#include "core/i18n/messages.h"

namespace geno::platform {

class Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& message) : std::runtime_error(message) {}

  // A failure the program raises itself, described by a catalogue key.
  static Failure fromKey(std::string_view key) { return Failure(i18n::translate(key), std::string(key)); }

  // The catalogue key, or the empty text for a failure of the system.
  const std::string& key() const { return key_; }

 private:
  Failure(const std::string& message, std::string key) : std::runtime_error(message), key_(std::move(key)) {}
  std::string key_;
};

}  // namespace geno::platform
