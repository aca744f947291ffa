#include "core/document/model_json.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace geno::doc {
namespace {

std::string readFixture(const std::string& name) {
  std::ifstream in(std::string(GENOGRAMME_FIXTURES) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(RecordJson, ReadAndWrittenBackIsTheSameText) {
  // Canvas bookkeeping, unknown members at every level, a negative generation
  // key after a positive one, a fractional coordinate.
  const std::string text = readFixture("dossier-canvas-bookkeeping.json");
  const auto record = recordFromJson(Json::parse(text));
  ASSERT_TRUE(record);
  EXPECT_EQ(toJson(*record).dump(2) + "\n", text);

  // The modelled fields are really read, not merely carried along.
  EXPECT_EQ(record->nodes.size(), 3u);
  EXPECT_EQ(record->nodes[1].position, (Position{-130.5, 0}));
  EXPECT_TRUE(isPinned(record->nodes[1]));
  EXPECT_EQ(identityOf(record->nodes[0]).clinical, std::vector<std::string>{"recovery"});
  EXPECT_EQ(record->nodes[0].extra.size(), 5u);  // width, height, selected, positionAbsolute, dragging
  EXPECT_EQ(filiationKindOf(record->edges[1].data), "adoption");
  EXPECT_EQ(record->nextId, 6);
  ASSERT_TRUE(record->ordreDisposition);
  EXPECT_EQ(record->ordreDisposition->at(1).generation, "-1");
}

TEST(RecordJson, MembersOfTheWrongTypeSurviveAtTheEnd) {
  const Json node = Json::parse(R"({
    "id": "node-1", "type": "genogram", "position": {"x": 1, "y": 2},
    "data": {"metadata": {"identity": {"firstName": 5, "lastName": "Roy", "isDeceased": "oui",
                                       "clinical": ["addiction", 3]},
                          "timeline": [null, {"date": "1990"}], "isPatient": 1}},
    "draggable": "yes"})");
  const auto read = nodeFromJson(node);
  ASSERT_TRUE(read);
  const Identity& identity = identityOf(*read);
  EXPECT_FALSE(identity.firstName);
  EXPECT_EQ(identity.lastName, "Roy");
  EXPECT_FALSE(identity.isDeceased);
  EXPECT_FALSE(identity.clinical);
  EXPECT_FALSE(metadataOf(*read).timeline);
  EXPECT_FALSE(read->draggable);

  const Json written = toJson(*read);
  EXPECT_EQ(written, Json::parse(R"({
    "id": "node-1", "type": "genogram", "position": {"x": 1, "y": 2},
    "data": {"metadata": {"identity": {"lastName": "Roy", "firstName": 5, "isDeceased": "oui",
                                       "clinical": ["addiction", 3]},
                          "timeline": [null, {"date": "1990"}], "isPatient": 1}},
    "draggable": "yes"})"));
}

TEST(RecordJson, OddShapesNeverThrow) {
  for (const char* text : {"null", "[]", "5", R"("x")"}) {
    const Json value = Json::parse(text);
    EXPECT_FALSE(nodeFromJson(value)) << text;
    EXPECT_FALSE(edgeFromJson(value)) << text;
    EXPECT_FALSE(recordFromJson(value)) << text;
  }
  // A list holding something other than objects cannot be opened.
  EXPECT_FALSE(recordFromJson(Json::parse(R"({"nodes": [null]})")));
  EXPECT_FALSE(recordFromJson(Json::parse(R"({"edges": {}})")));

  // Numbers where identifiers belong still name their node; other types are dropped.
  const auto edge = edgeFromJson(Json::parse(R"({"id": 12, "source": 3, "target": [1], "data": null})"));
  ASSERT_TRUE(edge);
  EXPECT_EQ(edge->id, "12");
  EXPECT_EQ(edge->source, "3");
  EXPECT_EQ(edge->target, "");
  EXPECT_EQ(edge->data, EdgeData{});

  const auto node = nodeFromJson(Json::parse(R"({"id": "n", "position": {"x": "1", "y": 2}, "data": []})"));
  ASSERT_TRUE(node);
  EXPECT_EQ(node->position, Position{});
  EXPECT_FALSE(node->data.metadata);

  // A counter that is not a whole number, and an order that is not lists of ids, stay raw.
  const auto record = recordFromJson(Json::parse(R"({"id": "p", "nextId": 2.5, "ordreDisposition": {"0": [1]}})"));
  ASSERT_TRUE(record);
  EXPECT_FALSE(record->nextId);
  EXPECT_FALSE(record->ordreDisposition);
  EXPECT_EQ(toJson(*record)["nextId"], 2.5);
  EXPECT_EQ(toJson(*record)["ordreDisposition"], Json::parse(R"({"0": [1]})"));
}

TEST(RecordJson, ASetFieldWinsOverTheRawValueLeftInExtra) {
  auto edge = edgeFromJson(Json::parse(R"({"id": "e", "data": {"direction": 7, "other": 1}})"));
  ASSERT_TRUE(edge);
  edge->data.direction = "aToB";
  EXPECT_EQ(toJson(edge->data), Json::parse(R"({"direction": "aToB", "other": 1})"));
}

}  // namespace
}  // namespace geno::doc
