/*
 * Looks up interface texts by key in the current language, fills in their parameters and tells
 * listeners when the language changes. Messages holds the French and English tables plus a pseudo
 * table derived from the French one; the free functions forward to one process-wide instance built
 * from the compiled-in catalogue on first use. A language change goes through the free
 * setLanguage, which calls the listeners only if the language really changed. Each listener stays
 * registered until its Subscription is cancelled or destroyed.
 */
#include "core/i18n/messages.h"

#include <algorithm>
#include <cctype>
#include <list>
#include <mutex>

#include "core/base/number_text.h"
#include "core/i18n/catalogue.h"
#include "core/i18n/locale_rules.h"
#include "core/i18n/pseudo.h"

namespace geno::i18n {
namespace {

// The cast matters because isalnum is undefined for negative values, which the bytes of accented
// letters can be where char is signed.
bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Whether a French word starting with this text takes « d’ » instead of
// « de »: it starts with a vowel (a name typed « élodie » included). An h is
// left alone, since aspirated ones keep « de ».
bool startsWithVowel(std::string_view text) {
  // Accented letters take several bytes in UTF-8, so whole prefixes are compared rather than
  // single chars. A decomposed é matches as well, since it begins with a plain e.
  static constexpr std::string_view kVowels[] = {"a", "e", "i", "o", "u", "y", "A", "E", "I", "O", "U", "Y",
                                                 "à", "â", "ä", "é", "è", "ê", "ë", "î", "ï", "ô", "ö", "û",
                                                 "ù", "ü", "œ", "æ", "À", "Â", "Ä", "É", "È", "Ê", "Ë", "Î",
                                                 "Ï", "Ô", "Ö", "Û", "Ù", "Ü", "Œ", "Æ"};
  for (std::string_view vowel : kVowels) {
    if (text.starts_with(vowel)) return true;
  }
  return false;
}

// « de » written just before a value that starts with a vowel becomes « d’ ».
void elideBefore(std::string& out, std::string_view value) {
  if (!startsWithVowel(value)) return;
  for (std::string_view word : {"de ", "De "}) {
    if (!out.ends_with(word)) continue;
    const std::size_t start = out.size() - word.size();
    // The word must stand alone: in "monde " the "de " follows an n, so nothing changes. After "la
    // fiche de ", the value "Élodie" turns the end of the output into "la fiche d’".
    if (start > 0 && out[start - 1] != ' ' && out[start - 1] != '(' && out[start - 1] != '\n') return;
    out.replace(start, word.size(), word.front() == 'd' ? "d’" : "D’");
    return;
  }
}

// Replaces each {name} whose name is a parameter; other braces stay as written.
// In French, « de » before a value that starts with a vowel is elided.
std::string substitute(std::string_view text, const Params& params, bool french) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t open = text.find('{', pos);
    if (open == std::string_view::npos) break;
    std::size_t end = open + 1;
    while (end < text.size() && isNameChar(text[end])) ++end;
    // The text before the brace has to be written first, because elideBefore inspects and rewrites
    // the end of the output.
    out.append(text.substr(pos, open - pos));
    if (end > open + 1 && end < text.size() && text[end] == '}') {
      const auto param = params.find(text.substr(open + 1, end - open - 1));
      if (param != params.end()) {
        const std::string value = param->second.text();
        if (french) elideBefore(out, value);
        // The value goes straight to the output and is not scanned again, so braces inside a value
        // stay literal.
        out += value;
        pos = end + 1;
        continue;
      }
    }
    // Only the brace is consumed here, so a parameter right behind it is still found: "{{n}" gives
    // a brace followed by the value of n.
    out.push_back('{');
    pos = open + 1;
  }
  out.append(text.substr(pos));
  return out;
}

// Null means the key is absent, which callers can tell from an empty text. The pointer refers into
// the catalogue and lives only as long as its entry.
const std::string* lookup(const FlatCatalogue& catalogue, std::string_view key) {
  const auto found = catalogue.find(key);
  return found == catalogue.end() ? nullptr : &found->second;
}

}  // namespace

const std::vector<LanguageChoice>& languageList() {
  static const std::vector<LanguageChoice> list = {{"fr", "Français"}, {"en", "English"}};
  return list;
}

std::string Param::text() const { return isNumber_ ? jsNumberText(number_) : text_; }

Messages::Messages(FlatCatalogue fr, FlatCatalogue en) : fr_(std::move(fr)), en_(std::move(en)) {
  // Reads the member fr_, since the parameter has already been moved from. The pseudo table thus
  // has exactly the French keys.
  for (const auto& [key, text] : fr_) pseudo_.emplace(key, pseudoLocalise(text));
}

const FlatCatalogue* Messages::catalogue(std::string_view code) const {
  if (code == kFrench) return &fr_;
  if (code == kEnglish) return &en_;
  if (code == kPseudo) return &pseudo_;
  return nullptr;
}

const FlatCatalogue& Messages::current() const {
  const FlatCatalogue* found = catalogue(language_);
  return found ? *found : fr_;
}

bool Messages::hasLanguage(std::string_view code) const { return catalogue(code) != nullptr; }

bool Messages::setLanguage(std::string_view code) {
  // False covers both an unknown code and the language already in use; in either case there is
  // nothing to tell the listeners.
  if (!hasLanguage(code) || code == language_) return false;
  language_ = std::string(code);
  return true;
}

std::string Messages::translate(std::string_view key) const {
  const std::string* text = lookup(current(), key);
  return text ? *text : std::string(key);
}

std::string Messages::translate(std::string_view key, const Params& params) const {
  const FlatCatalogue& table = current();
  const std::string* text = nullptr;
  // A numeric parameter named "n" selects the plural variant: "foyer.compte" with a category of
  // "one" looks up "foyer.compte_one". If that variant is absent the bare key is tried, and
  // failing that the key itself is returned.
  if (const auto n = params.find("n"); n != params.end() && n->second.isNumber()) {
    text = lookup(table, std::string(key) + "_" + pluralCategory(language_, n->second.number()));
  }
  if (!text) text = lookup(table, key);
  if (!text) return std::string(key);
  return substitute(*text, params, language_ == "fr");
}

std::vector<std::string> Messages::textsInAllLanguages(std::string_view key) const {
  std::vector<std::string> texts;
  for (const FlatCatalogue* table : {&fr_, &en_}) {
    const std::string* text = lookup(*table, key);
    // A wording shared by both languages is listed once, and the pseudo table is left out.
    if (text && !text->empty() && std::find(texts.begin(), texts.end(), *text) == texts.end()) {
      texts.push_back(*text);
    }
  }
  return texts;
}

std::vector<std::string> Messages::numberedTexts(std::string_view prefix) const {
  std::vector<std::string> texts;
  // Numbering starts at 1 and ends at the first gap: with .1, .2 and .4 present, two texts are
  // returned.
  for (int i = 1;; ++i) {
    const std::string* text = lookup(current(), std::string(prefix) + "." + std::to_string(i));
    if (!text) return texts;
    texts.push_back(*text);
  }
}

// ---------------------------------------------------------------------------
// The process-wide language and its listeners.

namespace {

struct Listeners {
  std::mutex mutex;
  std::list<std::pair<int, std::function<void()>>> entries;
  int nextId = 0;
};

Listeners& listeners() {
  static Listeners instance;
  return instance;
}

FlatCatalogue builtIn(bool english) {
  FlatCatalogue table;
  for (const CatalogueEntry& entry : builtInCatalogue()) table.emplace(entry.key, english ? entry.en : entry.fr);
  return table;
}

}  // namespace

Messages& messages() {
  static Messages instance(builtIn(false), builtIn(true));
  return instance;
}

std::string initialLanguage(const std::optional<std::string>& stored, std::string_view preferredLocale) {
  // The pseudo-language can only come from a stored choice, as languageList does not offer it.
  if (stored && (*stored == kFrench || *stored == kEnglish || *stored == kPseudo)) return *stored;
  std::string prefix;
  // Only the first two characters count, in lower case, so "en-GB" and "EN" both give "en". An
  // empty locale matches no choice and ends in French.
  for (char c : preferredLocale.substr(0, 2)) prefix.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  for (const LanguageChoice& choice : languageList()) {
    if (choice.cle == prefix) return prefix;
  }
  return std::string(kFrench);
}

std::string currentLanguage() { return messages().language(); }

void setLanguage(std::string_view code) {
  if (!messages().setLanguage(code)) return;
  std::vector<std::function<void()>> toCall;
  {
    std::lock_guard lock(listeners().mutex);
    // The copy settles who is called in this round: a listener cancelled by an earlier one is
    // still called this time.
    for (const auto& entry : listeners().entries) toCall.push_back(entry.second);
  }
  // Called outside the lock, so a listener may register or cancel others.
  for (const auto& listener : toCall) listener();
}

Subscription& Subscription::operator=(Subscription&& other) noexcept {
  if (this != &other) {
    // The registration held so far is cancelled first; overwriting it would leave its listener
    // registered with nothing able to remove it.
    cancel();
    cancel_ = std::move(other.cancel_);
    // A moved-from std::function may still hold its target, so it is cleared to keep the other
    // object from cancelling the registration it gave away.
    other.cancel_ = nullptr;
  }
  return *this;
}

Subscription::~Subscription() { cancel(); }

void Subscription::cancel() {
  if (cancel_) {
    // The function is moved out and the member cleared before the call, so a repeated or nested
    // cancel does nothing.
    auto cancel = std::move(cancel_);
    cancel_ = nullptr;
    cancel();
  }
}

Subscription onLanguageChange(std::function<void()> listener) {
  Listeners& all = listeners();
  std::lock_guard lock(all.mutex);
  const int id = all.nextId++;
  all.entries.emplace_back(id, std::move(listener));
  // Holds only the id, so cancelling is harmless if the entry is already gone. It takes the
  // listeners' mutex, which is not recursive, so it must not run while the caller holds that lock.
  return Subscription([id] {
    Listeners& registered = listeners();
    std::lock_guard inner(registered.mutex);
    registered.entries.remove_if([id](const auto& entry) { return entry.first == id; });
  });
}

std::string translate(std::string_view key) { return messages().translate(key); }
std::string translate(std::string_view key, const Params& params) { return messages().translate(key, params); }
std::vector<std::string> textsInAllLanguages(std::string_view key) { return messages().textsInAllLanguages(key); }
std::vector<std::string> numberedTexts(std::string_view prefix) { return messages().numberedTexts(prefix); }

std::string joinList(const std::vector<std::string>& items) {
  if (items.empty()) return {};
  if (items.size() == 1) return items.front();
  std::string head;
  // Stops before the last item, which the catalogue text places itself: "a", "b", "c" gives the
  // head "a, b" and the last item "c".
  for (std::size_t i = 0; i + 1 < items.size(); ++i) head += (i ? ", " : "") + items[i];
  return translate("aria.liste.enumeration", {{"debut", head}, {"dernier", items.back()}});
}

std::string joinWithAnd(const std::vector<std::string>& items) {
  const std::string glue = translate("commun.et");
  std::string out;
  // The glue is inserted exactly as translated, so any spaces around the word must be part of the
  // catalogue text.
  for (std::size_t i = 0; i < items.size(); ++i) out += (i ? glue : "") + items[i];
  return out;
}

}  // namespace geno::i18n
