#pragma once

// A rule's "no": a catalogue key and its parameters, handed back as a value.
// The caller shows translate(key, params) inside its own sentence.

#include <string>
#include <utility>
#include <variant>

#include "core/i18n/messages.h"

namespace geno::doc {

struct Refusal {
  std::string key;
  i18n::Params params = {};

  std::string text() const { return params.empty() ? i18n::translate(key) : i18n::translate(key, params); }
};

// Either the value of an operation or its refusal.
template <typename T>
class Outcome {
 public:
  Outcome(T value) : state_(std::move(value)) {}
  Outcome(Refusal refusal) : state_(std::move(refusal)) {}

  bool ok() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return ok(); }

  const T& value() const& { return std::get<T>(state_); }
  T&& value() && { return std::get<T>(std::move(state_)); }
  const T* operator->() const { return &std::get<T>(state_); }
  const Refusal& refusal() const { return std::get<Refusal>(state_); }

 private:
  std::variant<T, Refusal> state_;
};

}  // namespace geno::doc
