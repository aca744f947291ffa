#pragma once

// Every text the user sees comes through here: the compiled-in French and
// English catalogues, the derived pseudo-language, the current language and
// its listeners, and the lookup with plural choice and placeholders.

#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/i18n/catalogue_rules.h"

namespace geno::i18n {

inline constexpr std::string_view kFrench = "fr";
inline constexpr std::string_view kEnglish = "en";
inline constexpr std::string_view kPseudo = "pseudo";

// Storage key of the chosen language in the local store.
inline constexpr std::string_view kLanguageStorageKey = "genogramme-langue";

// A language the user can choose, with its own name.
struct LanguageChoice {
  std::string cle;
  std::string nom;
};

// The selector's list: French, then English. The pseudo-language is not offered.
const std::vector<LanguageChoice>& languageList();

// A parameter of a message: a number or a text.
class Param {
 public:
  template <typename T>
    requires std::is_arithmetic_v<T>
  Param(T number) : isNumber_(true), number_(static_cast<double>(number)) {}
  Param(std::string text) : text_(std::move(text)) {}
  Param(std::string_view text) : text_(text) {}
  Param(const char* text) : text_(text) {}

  bool isNumber() const { return isNumber_; }
  double number() const { return number_; }
  // Numbers as plain digits, never grouped or localised: 12345 → "12345".
  std::string text() const;

 private:
  bool isNumber_ = false;
  double number_ = 0;
  std::string text_;
};

using Params = std::map<std::string, Param, std::less<>>;

// The catalogues of one run and the language in force. The program has one
// (see `messages()`); tests build their own from small catalogues.
class Messages {
 public:
  Messages(FlatCatalogue fr, FlatCatalogue en);

  const std::string& language() const { return language_; }
  // False when the code names no catalogue or is already in force.
  bool setLanguage(std::string_view code);
  bool hasLanguage(std::string_view code) const;

  std::string translate(std::string_view key) const;
  std::string translate(std::string_view key, const Params& params) const;
  // The distinct non-empty French then English texts of a key.
  std::vector<std::string> textsInAllLanguages(std::string_view key) const;
  // Texts of prefix.1, prefix.2 … up to the first missing number.
  std::vector<std::string> numberedTexts(std::string_view prefix) const;

 private:
  const FlatCatalogue& current() const;
  const FlatCatalogue* catalogue(std::string_view code) const;

  FlatCatalogue fr_;
  FlatCatalogue en_;
  FlatCatalogue pseudo_;
  std::string language_{kFrench};
};

// The process-wide catalogues, built once on first use from the compiled-in
// tables (the pseudo-language included).
Messages& messages();

// Picks the language at start: a stored known code, else the first two
// letters of the system's preferred language when they name a catalogue,
// else French.
std::string initialLanguage(const std::optional<std::string>& stored, std::string_view preferredLocale);

std::string currentLanguage();
// Changes the language and calls every listener; does nothing when the code
// has no catalogue or is already in force.
void setLanguage(std::string_view code);

// Registration of a language-change listener; unregisters when destroyed.
class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
  Subscription& operator=(Subscription&& other) noexcept;
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription();
  void cancel();

 private:
  std::function<void()> cancel_;
};

[[nodiscard]] Subscription onLanguageChange(std::function<void()> listener);

std::string translate(std::string_view key);
std::string translate(std::string_view key, const Params& params);
std::vector<std::string> textsInAllLanguages(std::string_view key);
std::vector<std::string> numberedTexts(std::string_view prefix);

// "Anne, Paul et Marie": the accessible enumeration form.
std::string joinList(const std::vector<std::string>& items);
// "Anne et Paul et Marie": items glued with the list word alone.
std::string joinWithAnd(const std::vector<std::string>& items);

}  // namespace geno::i18n
