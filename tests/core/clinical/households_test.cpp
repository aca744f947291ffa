/*
 * Checks how persons are grouped into households by the label in their metadata. Grouping uses a
 * key, the label without its surrounding spaces, while the label itself stays as typed; an empty
 * key stands for no household. The tests build nodes with resident, call one operation and read
 * the labels back with households. Rename, remove and dissolve return new lists, so one constant
 * input serves several calls.
 */
#include "core/clinical/households.h"

#include <gtest/gtest.h>

#include "core/document/graph.h"

namespace geno::clinical {
namespace {

// The id doubles as the first name. A null household sets no label at all, which differs from a
// label made of spaces.
doc::Node resident(const std::string& id, const char* household, double x = 0, double y = 0) {
  doc::Node node = doc::makePersonNode(id, {.firstName = id});
  node.position = {x, y};
  if (household) doc::metadataFor(node).household = std::string(household);
  return node;
}

std::vector<std::string> households(const std::vector<doc::Node>& nodes) {
  std::vector<std::string> out;
  for (const doc::Node& node : nodes) out.push_back(doc::textOf(doc::metadataOf(node).household));
  return out;
}

TEST(Households, KeysIgnoreSurroundingSpaceAndSortByCollation) {
  doc::Node bare;  // a person without metadata
  bare.id = "bare";
  bare.type = doc::kPersonType;
  const std::vector<doc::Node> nodes = {resident("a", "Maison "),     resident("b", " Maison"), resident("c", "école"),
                                        resident("d", "appartement"), resident("e", "   "),     bare,
                                        doc::makeUnionNode("u")};
  EXPECT_EQ(householdKey(nodes[0]), "Maison");
  EXPECT_EQ(householdKey(nodes[4]), "");
  EXPECT_EQ(householdKey(nodes[5]), "");
  // The sort follows the language and not the bytes: by bytes "Maison" would come first for its
  // capital and "école" last for its accent.
  EXPECT_EQ(householdLabelsInUse(nodes), (std::vector<std::string>{"appartement", "école", "Maison"}));
  ASSERT_EQ(householdMembers(nodes, "Maison").size(), 2u);
  // Persons with an empty key exist in this list, yet asking for that key returns nobody.
  EXPECT_TRUE(householdMembers(nodes, "").empty());
}

TEST(Households, FramesSurroundTheirMembersInOrderOfFirstAppearance) {
  const std::vector<doc::Node> nodes = {resident("a", "Sud", 200, 0), resident("b", "Nord", 0, 0),
                                        resident("c", "Sud ", 100, 50), resident("d", nullptr, 900, 900)};
  const std::vector<HouseholdFrame> frames = householdFrames(nodes);
  ASSERT_EQ(frames.size(), 2u);
  // A frame leaves 30 on each side and an unmeasured person counts as 80 by 95. Sud spans x from
  // 100 to 280 and y from 0 to 145, so it starts at 70, -30 and measures 240 by 205. It comes
  // first because person a does.
  EXPECT_EQ(frames[0], (HouseholdFrame{"foyer:Sud", "Sud", {70, -30}, {240, 205}}));
  EXPECT_EQ(frames[1], (HouseholdFrame{"foyer:Nord", "Nord", {-30, -30}, {140, 155}}));

  // A measured person counts with its own size.
  const std::vector<HouseholdFrame> measured = householdFrames(nodes, {{"a", {60, 200}}});
  // With a at 60 by 200, the right edge is 260 and the bottom 200: 160 + 60 gives 220 and 200 + 60
  // gives 260.
  EXPECT_EQ(measured[0].size, (Size{220, 260}));
}

TEST(Households, RenameRelabelsMergesAndClears) {
  const std::vector<doc::Node> nodes = {resident("a", "Nord"), resident("b", "Nord "), resident("c", "Sud")};
  struct Case {
    const char* oldKey;
    const char* typed;
    std::vector<std::string> expected;
    std::optional<std::string> selected;
  };
  // Members are matched by key, so "Nord " is renamed along with "Nord". The new label is stored
  // as typed, spaces included, while the selection gets the trimmed key, or nothing when that key
  // is empty.
  const Case cases[] = {
      {"Nord", "Nord-Est ", {"Nord-Est ", "Nord-Est ", "Sud"}, "Nord-Est"},
      {"Nord", "Sud", {"Sud", "Sud", "Sud"}, "Sud"},  // merges with the other household
      {"Nord", "  ", {"  ", "  ", "Sud"}, std::nullopt},
      {"", "Est", {"Nord", "Nord ", "Sud"}, "Est"},  // no household has an empty key
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.oldKey) + " -> " + c.typed);
    const HouseholdRename renamed = renameHousehold(nodes, c.oldKey, c.typed);
    EXPECT_EQ(households(renamed.nodes), c.expected);
    EXPECT_EQ(renamed.selected, c.selected);
  }
  EXPECT_EQ(renameCoalescingKey("Nord"), "household:rename:Nord");
}

TEST(Households, RemoveAndDissolveEmptyTheHouseholdAndKeepThePersons) {
  const std::vector<doc::Node> nodes = {resident("a", "Nord"), resident("b", " Nord"), resident("c", "Sud")};
  // Only b loses its label; a stays in Nord although both share the key.
  EXPECT_EQ(households(removeFromHousehold(nodes, "b")), (std::vector<std::string>{"Nord", "", "Sud"}));
  const std::vector<doc::Node> dissolved = dissolveHousehold(nodes, "Nord");
  EXPECT_EQ(households(dissolved), (std::vector<std::string>{"", "", "Sud"}));
  EXPECT_EQ(dissolved.size(), nodes.size());
}

}  // namespace
}  // namespace geno::clinical
