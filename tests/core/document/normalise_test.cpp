/*
 * Checks how loaded records are brought into the complete form used for editing: edges repaired or
 * converted from the older single kind, persons given full metadata, and the whole document pruned
 * with a corrected counter. Inputs are written as JSON and pass through the reader first, so
 * malformed and unknown members arrive as they would from a file. Each normaliser returns a value
 * and a changed flag, and input that is already in order must come back equal with the flag unset.
 */
#include "core/document/normalise.h"

#include <gtest/gtest.h>

#include "core/document/model_json.h"

namespace geno::doc {
namespace {

// Only the data member varies. The result is dereferenced without a check, which holds because the
// reader accepts any object, even when members inside it have the wrong type.
Edge edgeOf(const char* dataJson) {
  Json edge = {{"id", "e"}, {"source", "a"}, {"target", "b"}, {"type", "relation"}};
  edge["data"] = Json::parse(dataJson);
  return *edgeFromJson(edge);
}

Node personOf(const char* dataJson) {
  Json node = {{"id", "p"}, {"type", "genogram"}, {"position", {{"x", 0}, {"y", 0}}}};
  node["data"] = Json::parse(dataJson);
  return *nodeFromJson(node);
}

// Once one member gives a reason to rewrite, the missing ones are filled in as well: "atob" is not
// an accepted direction, so it becomes empty and consanguinity "auto" appears beside it. incest,
// marqueCouple and consanguineous are dropped, while an unknown member such as note is kept.
TEST(NormaliseEdge, RepairsCurrentEdges) {
  const struct {
    const char* data;
    const char* expected;  // nullptr: returned unchanged
  } cases[] = {
      {R"({"structuralType": "normal", "direction": "atob"})",
       R"({"structuralType": "normal", "direction": "", "consanguinity": "auto"})"},
      {R"({"structuralType": "mariage", "consanguinity": "oui", "direction": "mutuelle"})",
       R"({"structuralType": "mariage", "direction": "mutuelle", "consanguinity": "auto"})"},
      {R"({"structuralType": "normal", "direction": null})",
       R"({"structuralType": "normal", "direction": "", "consanguinity": "auto"})"},
      {R"({"structuralType": "mariage", "incest": false})",
       R"({"structuralType": "mariage", "direction": "", "consanguinity": "auto"})"},
      {R"({"structuralType": "mariage", "consanguinity": "force", "marqueCouple": "", "consanguineous": true,
           "note": 1})",
       R"({"structuralType": "mariage", "direction": "", "consanguinity": "force", "note": 1})"},
      // Absent direction and consanguinity alone are no reason to rewrite.
      {R"({"structuralType": "normal", "emotionalType": "proche", "autre": 1})", nullptr},
      {R"({"structuralType": "normal", "direction": "bToA", "consanguinity": "off"})", nullptr},
  };
  for (const auto& c : cases) {
    const Edge edge = edgeOf(c.data);
    const Normalised<Edge> out = normaliseEdge(edge);
    if (!c.expected) {
      EXPECT_FALSE(out.changed) << c.data;
      // The whole edge is compared, so the unknown member "autre" has to survive and no default
      // may slip in.
      EXPECT_EQ(out.value, edge) << c.data;
    } else {
      EXPECT_TRUE(out.changed) << c.data;
      // Comparing the written JSON also catches a raw value still carried in the extra members,
      // which a check of single fields would miss.
      EXPECT_EQ(toJson(out.value.data), Json::parse(c.expected)) << c.data;
      EXPECT_EQ(out.value.id, "e");
    }
  }
}

// The old kind goes to one of two fields and the other gets its default: "divorce" is structural
// and leaves the quality "normale", while "proche" is a quality and leaves the structure "normal".
// Unknown names and non-strings give both defaults. An empty or absent structuralType is what
// marks a record as old, so even {} is converted.
TEST(NormaliseEdge, ConvertsTheSingleKindOfOlderRecords) {
  const struct {
    const char* data;
    const char* structural;
    const char* quality;
  } cases[] = {
      {R"({"relationType": "fusionnelle-conflictuelle", "eventLabel": "m 87"})", "normal", "fusionnelle-conflictuelle"},
      {R"({"relationType": "divorce"})", "divorce", "normale"},
      {R"({"relationType": "proche", "structuralType": ""})", "normal", "proche"},
      {R"({"relationType": "toString"})", "normal", "normale"},
      {R"({"relationType": "constructor"})", "normal", "normale"},
      {R"({"relationType": "inconnu"})", "normal", "normale"},
      {R"({"relationType": 3})", "normal", "normale"},
      {R"({})", "normal", "normale"},
  };
  for (const auto& c : cases) {
    const Normalised<Edge> out = normaliseEdge(edgeOf(c.data));
    EXPECT_TRUE(out.changed);
    const EdgeData& d = out.value.data;
    EXPECT_EQ(d.structuralType, c.structural) << c.data;
    EXPECT_EQ(d.emotionalType, c.quality) << c.data;
    EXPECT_FALSE(d.relationType) << c.data;
  }
  // Exactly these fields, the old label and notes kept, everything else dropped.
  const Normalised<Edge> out = normaliseEdge(edgeOf(
      R"({"relationType": "fusionnelle-conflictuelle", "eventLabel": "m 87", "clinicalNotes": 0, "x": 1,
          "timeline": [{"date": "1987", "description": "mariage"}]})"));
  EXPECT_EQ(toJson(out.value.data), Json::parse(R"({
      "structuralType": "normal", "emotionalType": "fusionnelle-conflictuelle", "direction": "",
      "eventLabel": "m 87", "clinicalNotes": "", "timeline": [{"date": "1987", "description": "mariage"}],
      "consanguinity": "auto"})"));
}

TEST(NormaliseNode, GivesEveryPersonTheCompleteMetadata) {
  // label sits beside metadata and not inside it, so it is kept while the full set of defaults is
  // added.
  const Normalised<Node> bare = normaliseNode(personOf(R"({"label": "x"})"));
  EXPECT_TRUE(bare.changed);
  EXPECT_EQ(toJson(bare.value.data), Json::parse(R"({
      "metadata": {
        "identity": {"firstName": "", "lastName": "", "birthDate": "", "deathDate": "", "manualAge": "",
                     "gender": "", "genderHistory": "", "isDeceased": false, "lifeSymbol": "", "clinical": []},
        "isPatient": false, "pinned": false, "household": "", "clinicalNotes": "", "timeline": []},
      "label": "x"})"));

  // Values are coerced by whether they count as empty: the number 1985 becomes "1985" but 0
  // becomes "", the non-empty text "non" makes isDeceased true, 1 makes isPatient true and null
  // makes pinned false. A list where text belongs gives "". Unknown members inside identity and
  // metadata, such as nickname and couleur, are dropped.
  const Normalised<Node> odd = normaliseNode(personOf(R"({"metadata": {
      "identity": {"firstName": "Zoé", "lastName": 0, "birthDate": 1985, "gender": ["homme"], "isDeceased": "non",
                   "clinical": ["recovery", "addiction", "recovery", "cancer"], "nickname": "Zo"},
      "isPatient": 1, "pinned": null, "household": false, "couleur": "red",
      "timeline": [{"date": "2001", "type": "constructor", "lieu": "Lyon"}, null, {"type": "deuil"}]}})"));
  const Identity& identity = identityOf(odd.value);
  EXPECT_EQ(identity.firstName, "Zoé");
  EXPECT_EQ(identity.lastName, "");
  EXPECT_EQ(identity.birthDate, "1985");
  EXPECT_EQ(identity.gender, "");
  EXPECT_EQ(identity.isDeceased, true);
  EXPECT_EQ(identity.clinical, (std::vector<std::string>{"addiction", "recovery"}));
  EXPECT_TRUE(identity.extra.empty());
  const PersonMetadata& metadata = metadataOf(odd.value);
  EXPECT_EQ(metadata.isPatient, true);
  EXPECT_EQ(metadata.pinned, false);
  EXPECT_EQ(metadata.household, "");
  EXPECT_TRUE(metadata.extra.empty());
  // Entries are completed and not removed: null turns into a blank event of type "autre", so the
  // list keeps its length. lieu is dropped, and the unknown type "constructor" falls back to
  // "autre".
  EXPECT_EQ(toJson(metadata)["timeline"], Json::parse(R"([
      {"date": "2001", "description": "", "type": "autre"},
      {"date": "", "description": "", "type": "autre"},
      {"date": "", "description": "", "type": "deuil"}])"));

  // Already complete: the same value, reported unchanged.
  const Normalised<Node> again = normaliseNode(bare.value);
  EXPECT_FALSE(again.changed);
  EXPECT_EQ(again.value, bare.value);
}

TEST(NormaliseNode, LeavesUnionsAlone) {
  // The metadata of this union is a number, which would be rewritten on a person but must pass
  // through untouched here.
  const Node node = *nodeFromJson(Json::parse(R"({"id": "u", "type": "union", "data": {"metadata": 3, "a": []}})"));
  const Normalised<Node> out = normaliseNode(node);
  EXPECT_FALSE(out.changed);
  EXPECT_EQ(out.value, node);
}

TEST(DocumentForEditing, NormalisesPrunesAndFixesTheCounter) {
  const auto record = recordFromJson(Json::parse(R"({
      "id": "patient-1", "nextId": 0,
      "nodes": [{"id": "patient", "type": "genogram", "data": {}},
                {"id": "union-1", "type": "union", "data": {}}],
      "edges": [{"id": "edge-1", "source": "patient", "sourceHandle": "right", "target": "union-1",
                 "targetHandle": "union-left", "data": {"relationType": "mariage"}}],
      "ordreDisposition": {"0": ["patient"]}})"));
  ASSERT_TRUE(record);
  // union-1 has one partner and no child, so it is pruned together with edge-1 and only the
  // patient remains. The counter still ends at 2, one past the number those two ids carried.
  const Document document = documentForEditing(*record);
  ASSERT_EQ(document.nodes.size(), 1u);
  EXPECT_TRUE(metadataOf(document.nodes[0]).identity);
  EXPECT_TRUE(document.edges.empty());
  EXPECT_EQ(document.nextId, 2);
  EXPECT_EQ(document.ordreDisposition, record->ordreDisposition);
}

}  // namespace
}  // namespace geno::doc
