#pragma once

// The terms gate: whether this device has accepted the current terms.

#include <optional>
#include <string>
#include <string_view>

#include "core/base/iso_time.h"

namespace geno::app {

inline constexpr std::string_view kTermsStorageKey = "genogramme-cgv-acceptees";
inline constexpr int kTermsVersion = 2;

// True unless `stored` is a JSON object whose `version`, read as a number
// (the text "3" counts), is a whole number of at least the current version.
bool termsPending(const std::optional<std::string>& stored);

// The record stored on acceptance: {"version": 2, "le": "<ISO time>"}.
std::string termsAcceptance(TimePoint now);

}  // namespace geno::app
