/*
 * Checks that JSON is read, written and hashed as JavaScript does it, since checksums are computed
 * on the compact text and depend on its every character. Tables from json_goldens.inc drive the
 * accepted and refused inputs. The other tests cover depth, order of members, and conversion to
 * and from nlohmann's ordered_json.
 */
#include "core/exchange/json_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace geno::exchange {
namespace {

// The checksum belongs to the compact text, not to the input, so differences in spacing do not
// affect it.
struct JsonGolden {
  const char* name;
  std::string_view input;
  const char* compact;
  const char* checksum;
  const char* pretty;
};

struct JsonRefusal {
  const char* name;
  std::string_view input;
};

#include "json_goldens.inc"

TEST(JsonText, ReadsAndWritesAsJavaScriptDoes) {
  for (const JsonGolden& golden : kJsonGoldens) {
    SCOPED_TRACE(golden.name);
    const auto document = parseJson(golden.input);
    ASSERT_TRUE(document);
    const std::string compact = compactText(document->root());
    EXPECT_EQ(compact, golden.compact);
    EXPECT_EQ(hex8(fnv1aUtf16(compact)), golden.checksum);
    EXPECT_EQ(prettyText(document->root()), golden.pretty);
  }
}

TEST(JsonText, RefusesWhatJavaScriptRefuses) {
  for (const JsonRefusal& refusal : kJsonRefusals) {
    EXPECT_FALSE(parseJson(refusal.input)) << refusal.name;
  }
}

TEST(JsonText, HashesUtf16CodeUnits) {
  EXPECT_EQ(hex8(fnv1aUtf16("abc")), "1a47e90b");
  // One UTF-16 unit, E9, although UTF-8 takes two bytes: 811c9dc5 xor e9, times 16777619, modulo
  // 2^32, is 6c0b6c44. The empty text below gives the starting value unchanged.
  EXPECT_EQ(hex8(fnv1aUtf16("é")), "6c0b6c44");
  EXPECT_EQ(hex8(fnv1aUtf16("")), "811c9dc5");
}

// Reading, writing, copying and destroying never recurse: nesting far beyond
// any call stack is handled like any other document.
TEST(JsonText, DeepNestingNeedsNoCallStack) {
  constexpr std::size_t kDepth = 1'000'000;
  const std::string arrays = std::string(kDepth, '[') + std::string(kDepth, ']');
  auto document = parseJson(arrays);
  ASSERT_TRUE(document);
  const JsonDocument copy = *document;
  // Destroys the original first, so the comparison also proves that the copy owns its data.
  document.reset();
  EXPECT_EQ(compactText(copy.root()), arrays);

  std::string objects;
  for (std::size_t i = 0; i < 300'000; ++i) objects += R"({"a":)";
  objects += "1" + std::string(300'000, '}');
  const auto nested = parseJson(objects);
  ASSERT_TRUE(nested);
  EXPECT_EQ(compactText(nested->root()), objects);
  EXPECT_EQ(toOrderedJson(nested->root()).size(), 1u);
}

TEST(JsonText, ManyMembersKeepTheirOrderAndLastValue) {
  std::string text = "{";
  for (int i = 0; i < 100'000; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  // The second k5 keeps the place of the first but replaces its value. The name 7 is an array
  // index and moves to the front, so k5 shifts from position 5 to 6, and 100,002 entries leave
  // 100,001 members.
  text += R"("k5":"last","7":0})";
  const auto document = parseJson(text);
  ASSERT_TRUE(document);
  const JsonValue root = document->root();
  ASSERT_EQ(root.size(), 100'001u);
  EXPECT_EQ(root.nameAt(0), "7");
  EXPECT_EQ(root.nameAt(6), "k5");
  EXPECT_EQ(root.valueAt(6).text(), "last");
  EXPECT_EQ(root.nameAt(100'000), "k99999");
}

TEST(JsonText, ConvertsToAndFromTheProgramsJson) {
  const auto document = parseJson(R"({"b":[1,2.5,-0,1e400,true,null],"1":"\ud800x","a":{"0":{}}})");
  ASSERT_TRUE(document);
  const nlohmann::ordered_json json = toOrderedJson(document->root());
  // Negative zero has to stay a double, as an integer would lose its sign. The infinite 1e400
  // prints as null, and the lone surrogate becomes U+FFFD.
  EXPECT_EQ(json.dump(), R"({"1":"�x","b":[1,2.5,-0.0,null,true,null],"a":{"0":{}}})");
  EXPECT_TRUE(json["b"][0].is_number_integer());

  // Names the program adds in any order come out in the file's order.
  nlohmann::ordered_json built = nlohmann::ordered_json::object();
  built["-1"] = 1;
  built["x"] = "é";
  built["3"] = 3.25;
  built["0"] = nlohmann::ordered_json::array({1, "a"});
  // Array indices come first in ascending order; -1 is not one, so it stays among the other names
  // in insertion order.
  EXPECT_EQ(compactText(fromOrderedJson(built).root()), R"({"0":[1,"a"],"3":3.25,"-1":1,"x":"é"})");
}

TEST(JsonText, ArrayIndexNames) {
  // The largest index is 2^32 - 2. Names must also be in plain decimal form, so 01 is refused
  // although its value would fit.
  for (const char* name : {"0", "7", "10", "4294967294"}) EXPECT_TRUE(isArrayIndex(name)) << name;
  for (const char* name : {"", "-1", "01", "1.5", "4294967295", "99999999999", "1a", " 1"}) {
    EXPECT_FALSE(isArrayIndex(name)) << name;
  }
}

}  // namespace
}  // namespace geno::exchange
