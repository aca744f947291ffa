/*
 * Runs the name search over small hand-made node lists. Text is folded to a lower-case form
 * without accents, then matched anywhere inside a person's displayed name. Results are compared by
 * id, so their order, which follows the order of the nodes given, is part of what is checked.
 */
#include "core/clinical/search.h"

#include <gtest/gtest.h>

#include "core/document/graph.h"

namespace geno::clinical {
namespace {

doc::Node named(const std::string& id, const std::string& first, const std::string& last = "") {
  return doc::makePersonNode(id, {.firstName = first, .lastName = last});
}

std::vector<std::string> ids(const std::vector<SearchResult>& results) {
  std::vector<std::string> out;
  for (const SearchResult& r : results) out.push_back(r.id);
  return out;
}

TEST(Search, FoldsAccentsAndCase) {
  // Folding strips accents and the cedilla but only lower-cases Ø: "Zoë Ørsted" becomes "zoe
  // ørsted", with ø kept.
  const std::pair<const char*, const char*> cases[] = {
      {"Hélène", "helene"}, {"ÉLODIE", "elodie"}, {"Zoë Ørsted", "zoe ørsted"}, {"Çà", "ca"}, {"", ""}};
  for (const auto& [text, folded] : cases) EXPECT_EQ(foldForSearch(text), folded) << text;
}

TEST(Search, FindsPersonsByAnyPartOfTheirName) {
  const std::vector<doc::Node> nodes = {named("h", "Hélène", "Martin"), doc::makeUnionNode("u"), named("x", ""),
                                        named("p", "Paul", "Marty")};
  struct Case {
    const char* query;
    std::vector<std::string> found;
  };
  // "ÈNE MAR" matches across the space between first and last name, "sans" matches the fallback
  // label of the unnamed x, and a blank query finds nobody instead of everybody.
  const Case cases[] = {
      {"helene", {"h"}}, {"  MART  ", {"h", "p"}}, {"sans", {"x"}}, {"ÈNE MAR", {"h"}}, {"", {}}, {"   ", {}},
      {"zz", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ids(searchPersons(nodes, c.query)), c.found) << c.query;
  EXPECT_EQ(searchPersons(nodes, "sans")[0].label, "Sans nom");
  EXPECT_EQ(searchPersons(nodes, "hel")[0].label, "Hélène Martin");
}

TEST(Search, KeepsTheFirstEightInNodeOrder) {
  std::vector<doc::Node> nodes;
  // Twelve persons match, so the cut after n7 comes from the limit and not from a lack of matches.
  for (int i = 0; i < 12; ++i) nodes.push_back(named("n" + std::to_string(i), "Anne", std::to_string(i)));
  EXPECT_EQ(ids(searchPersons(nodes, "anne")),
            (std::vector<std::string>{"n0", "n1", "n2", "n3", "n4", "n5", "n6", "n7"}));
}

}  // namespace
}  // namespace geno::clinical
