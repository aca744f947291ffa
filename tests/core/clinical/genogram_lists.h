#pragma once

// Genograms for the clinical tests: written as JSON in the test itself or read
// from a fixture file, and the language switched for one test.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/document/model_json.h"
#include "core/i18n/messages.h"

namespace geno::testing {

struct Lists {
  std::vector<doc::Node> nodes;
  std::vector<doc::Edge> edges;
};

inline Lists listsFromJson(const doc::Json& record) {
  Lists lists;
  if (record.contains("nodes")) lists.nodes = doc::nodesFromJson(record["nodes"]).value_or(std::vector<doc::Node>{});
  if (record.contains("edges")) lists.edges = doc::edgesFromJson(record["edges"]).value_or(std::vector<doc::Edge>{});
  return lists;
}

inline Lists listsFromText(const std::string& text) { return listsFromJson(doc::Json::parse(text)); }

inline std::string fixtureText(const std::string& name) {
  std::ifstream in(std::string(GENOGRAMME_FIXTURES) + "/" + name, std::ios::binary);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

inline Lists fixtureLists(const std::string& name) { return listsFromText(fixtureText(name)); }

// Sets a language for the life of the object, then puts French back.
class InLanguage {
 public:
  explicit InLanguage(std::string_view language) { i18n::setLanguage(language); }
  ~InLanguage() { i18n::setLanguage(i18n::kFrench); }
  InLanguage(const InLanguage&) = delete;
  InLanguage& operator=(const InLanguage&) = delete;
};

}  // namespace geno::testing
