/*
 * Checks how an edge's data becomes something visible or readable: its style signature, its label,
 * the drawn strokes and its spoken name. Signature and label tests feed edge data straight to the
 * function under test, while drawing tests look up a style by quality name, lay it on a segment
 * and compare the resulting paths point by point. The tests that expect French wording select that
 * language first, as the text functions take no language argument.
 */
#include <gtest/gtest.h>

#include "core/document/graph.h"
#include "core/i18n/messages.h"
#include "core/document/model_json.h"
#include "core/notation/line_description.h"
#include "core/notation/line_style.h"

namespace geno::notation {
namespace {

// An empty direction leaves the field as a new EdgeData has it, so a case without an arrow differs
// from one that sets the field to an empty string.
doc::EdgeData data(std::string type, std::string quality, std::string direction = "") {
  doc::EdgeData d;
  d.structuralType = std::move(type);
  d.emotionalType = std::move(quality);
  if (!direction.empty()) d.direction = std::move(direction);
  return d;
}

// The signature is a list of slots split by slashes: colour, width, dash, stroke count, zigzag,
// cut, bridge and arrow, with a slot left empty when it does not apply. Thus
// "vert/2//1//coupure/passerelle/" is one solid green stroke of width 2, cut and bridged, without
// an arrow. On a marriage "proche" drops from two strokes to one, and the quality counts as muted;
// a "germain" line keeps all three strokes of "fusionnelle" and is not muted.
TEST(LineStyle, SignatureTellsWhatTheLineShows) {
  struct Case {
    doc::EdgeData data;
    std::string signature;
    bool muted;
  };
  const Case cases[] = {
      {data("normal", "normale"), "encre/2//1////", false},
      {data("normal", "proche"), "vert/2//2////", false},
      {data("mariage", "proche"), "vert/2//1////", true},
      {data("normal", "distante-conflictuelle"), "rouge/2/3,4/1/zig-sur///", false},
      {data("normal", "conflictuelle"), "rouge/2//1/zig-seul///", false},
      {data("normal", "rompue-reparee"), "vert/2//1//coupure/passerelle/", false},
      {data("normal", "violence-physique", "mutuelle"), "abus/2.5//1/zig-seul///fleche:mutuelle", false},
      {data("union-libre", "violence-sexuelle", "aToB"), "abus/3/5,4/1////fleche:aToB", true},
      {data("germain", "fusionnelle"), "vert/2//3////", false},
      {data("xyz", "inconnue"), "encre/2//1////", false},  // unknown: plain
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lineSignature(c.data), c.signature) << c.signature;
    EXPECT_EQ(isMutedQuality(c.data), c.muted) << c.signature;
  }
}

TEST(LineStyle, LookAlikesOnACoupleLine) {
  // On a marriage only colour and width show: "proche" and "fusionnelle" look
  // the same; "distante" (grey 1.5) does not.
  const std::vector<std::string> alike = lookAlikeQualities(data("mariage", "proche"), doc::kQualities);
  // "rompue-reparee" is here because a marriage line shows neither its cut nor its bridge, which
  // leaves the same green at width 2. The quality asked about is not in its own list.
  EXPECT_EQ(alike, (std::vector<std::string>{"fusionnelle", "rompue-reparee"}));
  EXPECT_TRUE(lookAlikeQualities(data("normal", "proche"), doc::kQualities).empty());
}

TEST(LineStyle, LabelText) {
  i18n::setLanguage("fr");
  struct Case {
    doc::EdgeData data;
    std::string label;
  };
  doc::EdgeData divorced = data("divorce", "normale");
  divorced.dateUnion = "1990";
  divorced.dateDivorce = "2005";
  doc::EdgeData libre = data("union-libre", "normale");
  libre.dateUnion = "2001";
  doc::EdgeData until = data("normal", "proche");
  until.dateFin = "2010";
  // A start date alone gives way to the event label, but a start and an end together win over it,
  // so the next case's "ignored" must not appear.
  doc::EdgeData sibling = data("germain", "normale");
  sibling.dateDebut = "2000";
  sibling.eventLabel = "libellé";
  doc::EdgeData period = data("normal", "proche");
  period.dateDebut = "1990";
  period.dateFin = "2000";
  period.eventLabel = "ignored";
  const Case cases[] = {
      {divorced, "m 1990 — d 2005"}, {libre, "u.l. 2001"},        {until, "jusqu’en 2010"},
      {sibling, "libellé"},          {period, "1990\u20132000"},
  };
  for (const Case& c : cases) EXPECT_EQ(lineLabelText(c.data), c.label);
}

// Widths add up DejaVu Sans's advances (a wide "m" counts for what it is,
// not for an average letter); what the table lacks counts one em, a pair of
// UTF-16 units once.
TEST(LineStyle, RenderedTextWidthsFollowDejaVuSans) {
  struct Case {
    std::string text;
    double size;
    double width;
  };
  // Advances are counted in units of 2048 to the em: "Homme" adds up to 8043 units, so at size 12
  // it is 8043 × 12 / 2048, about 47.13 wide. The two ideographs count one em each, 20 at size 10.
  const Case cases[] = {
      {"", 12, 0},
      {"Homme", 12, 8043 * 12 / 2048.0},
      {"mmmm", 11, 4 * 1995 * 11 / 2048.0},
      {"Événement — Deuil, perte d’un proche", 12, 234.36328125},
      {"漢字", 10, 20},
      {"\U0001F600", 10, 10},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(renderedTextWidth(c.text, c.size), c.width) << c.text;
}

TEST(LineStyle, CoupleLabelWrapsAtDashesThenWords) {
  EXPECT_EQ(wrapCoupleLabel("m 1990 — d 2005", 200), (std::vector<std::string>{"m 1990 — d 2005"}));
  // The dash is used up by the break and starts no line. At 30 even the parts between dashes are
  // too wide and are split again at spaces.
  EXPECT_EQ(wrapCoupleLabel("m 1990 — d 2005", 60), (std::vector<std::string>{"m 1990", "d 2005"}));
  EXPECT_EQ(wrapCoupleLabel("m vers 1990 — d 2005", 30), (std::vector<std::string>{"m", "vers", "1990", "d", "2005"}));
}

// std::get throws when an element holds another shape, so this also checks that only paths were
// drawn. The order is kept, since the tests pick strokes by drawing position.
std::vector<Path> paths(const std::vector<Element>& elements) {
  std::vector<Path> out;
  for (const Element& e : elements) out.push_back(std::get<Path>(e.shape));
  return out;
}

TEST(LineStyle, CutLeavesAGapOfFiveWithTwoBars) {
  const auto drawn = paths(qualityOnSegment({0, 0}, {100, 0}, qualityStyle("rompue"), {}, "a"));
  // The two halves of the line come first, then the bars at the edges of the gap, then the arch if
  // the quality has one. On a line of 100 the gap is centred on 50, so it runs from 47.5 to 52.5.
  ASSERT_EQ(drawn.size(), 4u);
  EXPECT_EQ(drawn[0].steps.back().to, (Point{47.5, 0}));
  EXPECT_EQ(drawn[1].steps.front().to, (Point{52.5, 0}));
  EXPECT_EQ(drawn[2].steps.front().to, (Point{47.5, -4.5}));
  EXPECT_EQ(drawn[2].steps.back().to, (Point{47.5, 4.5}));
  EXPECT_EQ(drawn[3].stroke->width, 2);

  const auto repaired = paths(qualityOnSegment({0, 0}, {100, 0}, qualityStyle("rompue-reparee"), {}, "a"));
  ASSERT_EQ(repaired.size(), 5u);
  EXPECT_EQ(repaired[4].steps[1].control, (Point{50, -18}));  // the arch stands above a left-to-right line
}

TEST(LineStyle, StrokesZigzagAndArrows) {
  const auto close = paths(qualityOnSegment({0, 0}, {100, 0}, qualityStyle("fusionnelle"), {}, "a"));
  ASSERT_EQ(close.size(), 3u);
  EXPECT_EQ(close[0].steps[0].to.y, -4);
  EXPECT_EQ(close[2].steps[0].to.y, 4);

  const QualityStyle physical = qualityStyle("violence-physique");
  const auto both = paths(qualityOnSegment({0, 0}, {120, 0}, physical, arrowEnds(physical, "mutuelle"), "a"));
  ASSERT_EQ(both.size(), 1u);  // the zigzag alone, carrying both arrows
  // The zigzag turns every 10 units, so a length of 120 gives 12 pieces and 13 points, both ends
  // included.
  EXPECT_EQ(both[0].steps.size(), 13u);
  EXPECT_EQ(both[0].steps[1].to, (Point{10, -7}));
  EXPECT_EQ(both[0].steps[2].to, (Point{20, 7}));
  EXPECT_EQ(both[0].markerStart, "a");
  EXPECT_EQ(both[0].markerEnd, "a");
  EXPECT_TRUE(paths(qualityOnSegment({0, 0}, {120, 0}, physical, arrowEnds(physical, ""), "a"))[0].markerEnd.empty());

  // A dashed quality that zigzags: the dashed line under the zigzag.
  const auto distant = paths(qualityOnSegment({0, 0}, {0, 120}, qualityStyle("distante-conflictuelle"), {}, "a"));
  // The dashed line comes first, so the zigzag is painted over it. The first tooth again goes to
  // −7, now on x; merely turning the horizontal pattern to point downward would put it at +7.
  ASSERT_EQ(distant.size(), 2u);
  EXPECT_EQ(distant[0].stroke->dash, (std::vector<double>{3, 4}));
  EXPECT_EQ(distant[1].steps[1].to, (Point{-7, 10}));  // a vertical line zigzags along x
}

TEST(LineStyle, CoupleSlashes) {
  EXPECT_EQ(coupleSlashes({100, 50}, "separation").size(), 1u);
  const auto divorce = paths(coupleSlashes({100, 50}, "divorce"));
  ASSERT_EQ(divorce.size(), 2u);
  // The start of the first slash and the end of the second mirror each other about the given
  // centre: 9.5 across and 8 down on either side of (100, 50).
  EXPECT_EQ(divorce[0].steps[0].to, (Point{90.5, 42}));
  EXPECT_EQ(divorce[1].steps[1].to, (Point{109.5, 58}));
  EXPECT_TRUE(coupleSlashes({0, 0}, "mariage").empty());
}

TEST(LineDescription, AccessibleNames) {
  i18n::setLanguage("fr");
  const auto nodes = *doc::nodesFromJson(doc::Json::parse(R"([
    {"id":"a","type":"genogram","position":{"x":0,"y":0},"data":{"metadata":{"identity":{"firstName":"Anne"}}}},
    {"id":"b","type":"genogram","position":{"x":0,"y":0},"data":{"metadata":{"identity":{"firstName":"Paul","lastName":"Roy"}}}},
    {"id":"c","type":"genogram","position":{"x":0,"y":0},"data":{"metadata":{"identity":{}}}},
    {"id":"u","type":"union","position":{"x":0,"y":0},"data":{}},
    {"id":"v","type":"union","position":{"x":0,"y":0},"data":{}}])"));
  // Couple lines end at a union, so the partner's name has to come from the other edge that
  // reaches the same union. Union "v" has just one partner, which tests the wording for a couple
  // with one known side. Edge "g" points to an id that no node has, and must read differently from
  // "c", a person who exists but has no name.
  const auto edges = *doc::edgesFromJson(doc::Json::parse(R"([
    {"id":"l","source":"a","target":"u","targetHandle":"union-left","data":{"structuralType":"mariage"}},
    {"id":"r","source":"b","target":"u","targetHandle":"union-right","data":{"structuralType":"mariage","dateUnion":"1990"}},
    {"id":"s","source":"c","target":"v","targetHandle":"union-left","data":{}},
    {"id":"f","source":"u","target":"c","data":{"structuralType":"filiation"}},
    {"id":"g","source":"v","target":"x","data":{"structuralType":"filiation"}},
    {"id":"h","source":"a","target":"c","data":{"emotionalType":"proche"}}])"));
  const std::pair<std::string, std::string> cases[] = {
      {"l", "Lien de couple entre Anne et Paul Roy"},
      {"r", "Lien de couple entre Anne et Paul Roy, m 1990"},
      {"s", "Lien de couple de Sans nom"},
      {"f", "Filiation : Sans nom, enfant d’Anne et Paul Roy"},
      {"g", "Filiation : une personne sans nom, enfant de Sans nom"},
      {"h", "Lien entre Anne et Sans nom"},
  };
  for (const auto& [id, name] : cases) EXPECT_EQ(lineAccessibleName(*doc::findEdge(edges, id), nodes, edges), name) << id;
  // Every line at once names them the same way.
  const std::vector<std::string> all = lineAccessibleNames(nodes, edges);
  // Sizes must match before the loop indexes both lists by the same position.
  ASSERT_EQ(all.size(), edges.size());
  for (std::size_t i = 0; i < edges.size(); ++i) EXPECT_EQ(all[i], lineAccessibleName(edges[i], nodes, edges)) << i;
  EXPECT_EQ(enumerateNames({"A", "B", "C"}), "A, B et C");
}

}  // namespace
}  // namespace geno::notation
