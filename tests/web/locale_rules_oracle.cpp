// Answers a list of language-rule questions with whichever implementation it
// was built with: ICU in the native build, the browser's Intl in the
// WebAssembly build. The web tests run both on the same questions and
// compare the answers, so that the module sorts, dates, pluralises, folds
// and decomposes texts as the desktop does.
//
//   locale_rules_oracle CASES.json   ->   one JSON array of answers
//
// A case: {"op": "plural", "lang": "fr", "n": 1.5} | {"op": "compare", "lang", "a", "b", "numeric"}
// | {"op": "longDate", "lang", "y", "m", "d"} | {"op": "lower" | "upper" | "nfd", "a"}
// | {"op": "fold", "c": code point}. Texts are hexadecimal bytes, so that
// ill-formed UTF-8 can be asked about; texts in answers are hexadecimal too.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/i18n/locale_rules.h"

namespace {

std::string fromHex(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

std::string toHex(const std::string& bytes) {
  std::string out;
  char pair[3];
  for (unsigned char c : bytes) {
    std::snprintf(pair, sizeof pair, "%02x", c);
    out += pair;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: locale_rules_oracle CASES.json\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  std::stringstream text;
  text << in.rdbuf();
  const nlohmann::json cases = nlohmann::json::parse(text.str());
  nlohmann::json answers = nlohmann::json::array();
  using namespace geno::i18n;
  for (const nlohmann::json& c : cases) {
    const std::string op = c.at("op");
    const std::string lang = c.value("lang", "fr");
    if (op == "plural") {
      answers.push_back(pluralCategory(lang, c.at("n").get<double>()));
    } else if (op == "compare") {
      answers.push_back(compareText(lang, fromHex(c.at("a")), fromHex(c.at("b")), {.numeric = c.value("numeric", false)}));
    } else if (op == "longDate") {
      answers.push_back(longDate(lang, c.at("y").get<int>(), c.at("m").get<unsigned>(), c.at("d").get<unsigned>()));
    } else if (op == "lower") {
      answers.push_back(toHex(lowerCase(fromHex(c.at("a")))));
    } else if (op == "upper") {
      answers.push_back(toHex(upperCase(fromHex(c.at("a")))));
    } else if (op == "nfd") {
      answers.push_back(toHex(canonicalDecomposition(fromHex(c.at("a")))));
    } else if (op == "fold") {
      answers.push_back(static_cast<std::uint32_t>(simpleCaseFold(c.at("c").get<char32_t>())));
    } else {
      answers.push_back(nullptr);
    }
  }
  std::cout << answers.dump() << "\n";
  return 0;
}
