/*
 * Decides whether a release description holds something newer for this build.
 * readReleaseDescription parses the JSON, ranks its version against the running one through
 * compareVersions, and only for a newer release looks up the target's package and checks its
 * address and signature text. A description it cannot accept ends in failUpdate, which throws,
 * while an empty result means there is nothing newer. The version helpers work on views into the
 * caller's text and report bad input as an empty optional.
 */
#include "platform/host/update_release.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdint>
#include <vector>

#include "core/i18n/messages.h"

namespace geno::platform {
namespace {

// The preRelease parts are views into the text given to parseVersion, so that text must outlive
// the Version. An empty list marks a full release.
struct Version {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::vector<std::string_view> preRelease;
};

bool isDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

std::optional<std::uint64_t> number(std::string_view text) {
  // No leading zero, and short enough never to overflow.
  if (!isDigits(text) || text.size() > 18 || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) value = value * 10 + static_cast<std::uint64_t>(c - '0');
  return value;
}

// Keeps empty parts: "1..2" gives "1", "" and "2", and an empty text gives one empty part. Callers
// must therefore reject empty parts themselves.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

bool isIdentifier(std::string_view text) {
  return !text.empty() &&
         text.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-") == std::string_view::npos;
}

std::optional<Version> parseVersion(std::string_view text) {
  // Build metadata is cut off first because it may itself contain hyphens: in "1.0.0+a-b" the
  // hyphen must not start a pre-release.
  if (const std::size_t plus = text.find('+'); plus != std::string_view::npos) {
    for (std::string_view part : split(text.substr(plus + 1), '.'))
      if (!isIdentifier(part)) return std::nullopt;
    text = text.substr(0, plus);
  }
  Version version;
  // Only the first hyphen separates; later ones belong to the identifiers, so "1.0.0-rc-1.2"
  // yields "rc-1" and "2".
  if (const std::size_t dash = text.find('-'); dash != std::string_view::npos) {
    version.preRelease = split(text.substr(dash + 1), '.');
    // An all-digit identifier must also pass number(), because compareIdentifiers dereferences
    // that result without checking it.
    for (std::string_view part : version.preRelease)
      if (!isIdentifier(part) || (isDigits(part) && !number(part))) return std::nullopt;
    text = text.substr(0, dash);
  }
  const auto core = split(text, '.');
  if (core.size() != 3) return std::nullopt;
  const auto major = number(core[0]), minor = number(core[1]), patch = number(core[2]);
  if (!major || !minor || !patch) return std::nullopt;
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;
  return version;
}

// Numeric identifiers compare by value, so "9" comes before "10", which text order would reverse.
// A numeric one precedes an alphanumeric one, and two alphanumeric ones compare by character code,
// so "RC" precedes "beta".
int compareIdentifiers(std::string_view a, std::string_view b) {
  const bool numericA = isDigits(a), numericB = isDigits(b);
  if (numericA && numericB) return *number(a) < *number(b) ? -1 : (*number(a) > *number(b) ? 1 : 0);
  if (numericA != numericB) return numericA ? -1 : 1;
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

int compare(const Version& a, const Version& b) {
  const std::uint64_t first[] = {a.major, a.minor, a.patch};
  const std::uint64_t second[] = {b.major, b.minor, b.patch};
  for (std::size_t i = 0; i < 3; ++i) {
    if (first[i] != second[i]) return first[i] < second[i] ? -1 : 1;
  }
  // With equal cores, the side without a pre-release is the later one: 1.0.0 against 1.0.0-rc
  // gives 1.
  if (a.preRelease.empty() || b.preRelease.empty()) {
    return a.preRelease.empty() == b.preRelease.empty() ? 0 : (a.preRelease.empty() ? 1 : -1);
  }
  for (std::size_t i = 0; i < a.preRelease.size() && i < b.preRelease.size(); ++i) {
    if (const int order = compareIdentifiers(a.preRelease[i], b.preRelease[i])) return order;
  }
  // When all shared identifiers are equal, the longer list wins: "rc" comes before "rc.1".
  return a.preRelease.size() == b.preRelease.size() ? 0 : (a.preRelease.size() < b.preRelease.size() ? -1 : 1);
}

// The pointer refers into the JSON object and is valid only while that object lives unchanged.
const std::string* textMember(const nlohmann::json& object, const char* name) {
  const auto found = object.find(name);
  return found != object.end() && found->is_string() ? found->get_ptr<const std::string*>() : nullptr;
}

bool isHttpsAddress(std::string_view url) {
  constexpr std::string_view kScheme = "https://";
  // Requiring more than the scheme's eight characters also makes the read of the first host
  // character below valid.
  if (url.size() <= kScheme.size()) return false;
  for (std::size_t i = 0; i < kScheme.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) return false;
  }
  const char host = url[kScheme.size()];
  return host != '/' && host != '?' && host != '#';
}

}  // namespace

void failUpdate(std::string_view key) { throw UpdateFailure(i18n::translate(key)); }

std::string_view updateTarget() {
#if defined(__APPLE__)
// A macro rather than a constant, so that the compiler can join it with the literal that follows:
// "linux" and "-x86_64" become one static string, which the returned view can refer to
// indefinitely.
#define GENOGRAMME_UPDATE_OS "darwin"
#elif defined(_WIN32)
#define GENOGRAMME_UPDATE_OS "windows"
#else
#define GENOGRAMME_UPDATE_OS "linux"
#endif
#if defined(__x86_64__) || defined(_M_X64)
  return GENOGRAMME_UPDATE_OS "-x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
  return GENOGRAMME_UPDATE_OS "-aarch64";
#else
  return GENOGRAMME_UPDATE_OS "-other";
#endif
#undef GENOGRAMME_UPDATE_OS
}

std::optional<int> compareVersions(std::string_view a, std::string_view b) {
  const auto first = parseVersion(a), second = parseVersion(b);
  if (!first || !second) return std::nullopt;
  return compare(*first, *second);
}

std::optional<ReleaseOffer> readReleaseDescription(std::string_view text, std::string_view currentVersion,
                                                   std::string_view target) {
  if (text.size() > kMaxReleaseDescriptionBytes) failUpdate("maj.err.description");
  // With exceptions off, malformed text gives a discarded value, which the is_object test then
  // refuses.
  const nlohmann::json description = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!description.is_object()) failUpdate("maj.err.description");
  const std::string* version = textMember(description, "version");
  const auto platforms = description.find("platforms");
  if (!version || platforms == description.end() || !platforms->is_object()) failUpdate("maj.err.description");
  const auto order = compareVersions(*version, currentVersion);
  if (!order) failUpdate("maj.err.description");
  // Returning before the package lookup means a missing package for this target is a failure only
  // when the release is newer.
  if (*order <= 0) return std::nullopt;

  const auto package = platforms->find(std::string(target));
  if (package == platforms->end()) failUpdate("maj.err.systeme");
  if (!package->is_object()) failUpdate("maj.err.description");
  const std::string* url = textMember(*package, "url");
  const std::string* signature = textMember(*package, "signature");
  // An unsigned package, or one fetched over anything but https, is never offered.
  if (!url || !isHttpsAddress(*url) || !signature || signature->empty()) failUpdate("maj.err.description");
  // Copies the strings, since the pointers lead into the description, which is destroyed on
  // return.
  return ReleaseOffer{*version, *url, *signature};
}

}  // namespace geno::platform
