/*
 * Runs the standalone export from node and edge lists to finished markup, and checks the line
 * pieces and the text overlap count behind it. Lists come from JSON through parseLists, go into
 * standaloneSvg or standaloneDrawing, and the markup is read back with parseXml so that structure
 * is checked rather than substrings. The family fixture feeds the golden comparison and the line
 * tests; small inline records cover sizes and damaged input. The expected words are French, so
 * tests that look for them set the language before drawing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "core/document/graph.h"
#include "core/document/model_json.h"
#include "core/document/normalise.h"
#include "core/i18n/messages.h"
#include "core/notation/line_style.h"
#include "core/notation/text_overlaps.h"
#include "core/notation/canvas_pieces.h"
#include "core/notation/standalone.h"
#include "xml_check.h"

namespace geno::notation {
namespace {

using geno::testing::parseXml;
using geno::testing::XmlDocument;

struct Lists {
  // Order matters here: tests pick nodes by index, such as nodes[1] for p2 in the family fixture.
  std::vector<doc::Node> nodes;
  std::vector<doc::Edge> edges;
};

// Takes the same steps for fixtures and inline records: parse, read the lists, normalise, keep the
// value. The reader results are dereferenced without a check, so a record needs "nodes" and
// "edges" lists that the readers accept, even when they are empty.
Lists parseLists(const std::string& json) {
  const doc::Json record = doc::Json::parse(json);
  return {doc::normaliseNodes(*doc::nodesFromJson(record["nodes"])).value,
          doc::normaliseEdges(*doc::edgesFromJson(record["edges"])).value};
}

// Reads bytes unchanged, so line endings count in a golden comparison. A file that can't be opened
// gives an empty string and no error; a missing golden then shows up as a mismatch in
// expectGolden.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

Lists family() { return parseLists(readFile(std::string(GENOGRAMME_FIXTURES) + "/notation/family.json")); }

// Uses EXPECT because ASSERT can't return from a function that has a result. Ill-formed markup
// gives an empty document, so a caller must check that elements isn't empty before it reads the
// root at index 0.
XmlDocument parsed(const std::string& markup) {
  auto result = parseXml(markup);
  EXPECT_TRUE(result.document) << result.error;
  return result.document ? *result.document : XmlDocument{};
}

// Compares with the golden file; GENOGRAMME_UPDATE_GOLDENS=1 rewrites it.
void expectGolden(const std::string& markup, const std::string& name) {
  const std::string path = std::string(GENOGRAMME_FIXTURES) + "/notation/" + name;
  // Setting the variable is enough, whatever its value. The temporary stream is destroyed at the
  // end of this statement, which flushes and closes the file before the next line reads it back,
  // so an update run compares the markup with itself.
  if (std::getenv("GENOGRAMME_UPDATE_GOLDENS")) std::ofstream(path, std::ios::binary) << markup;
  EXPECT_EQ(markup, readFile(path)) << name;
}

TEST(Standalone, FamilyDrawingHasTheDocumentStructure) {
  i18n::setLanguage("fr");
  const Lists lists = family();
  const auto result = standaloneSvg(lists.nodes, lists.edges, {.legende = true, .evenements = true});
  // ASSERT stops the test here, since the result is dereferenced on the next line.
  ASSERT_TRUE(result);
  const XmlDocument svg = parsed(result->markup);
  ASSERT_FALSE(svg.elements.empty());
  const auto& root = svg.elements[0];
  EXPECT_EQ(root.name, "svg");
  EXPECT_EQ(root.attributes.at("font-family"), "ui-sans-serif, system-ui, sans-serif");
  // The attribute is expected as a whole number with no decimals, while result->width is cast down
  // to match it.
  EXPECT_EQ(root.attributes.at("width"), std::to_string(static_cast<int>(result->width)));

  // Sets merge repeats: an edge drawn with several elements that carry the same data-edge value
  // counts once, so the 11 below is a number of distinct edges.
  std::set<std::string> markers, clips, edges, decors;
  for (int i : svg.named("marker")) markers.insert(svg.elements[i].attributes.at("id"));
  for (int i : svg.named("clipPath")) clips.insert(svg.elements[i].attributes.at("id"));
  for (const auto& e : svg.elements) {
    if (e.attributes.contains("data-edge")) edges.insert(e.attributes.at("data-edge"));
    if (e.attributes.contains("data-edge-decor")) decors.insert(e.attributes.at("data-edge-decor"));
  }
  EXPECT_TRUE(markers.contains("abuse-arrow"));
  // The "lg-" prefix keeps the legend's own markers apart from those of the drawing, as both stand
  // in one document where ids must be unique.
  EXPECT_TRUE(markers.contains("lg-vph"));
  // Compared as a whole set, so an extra clip path fails as well as a missing one. Each id is
  // "clin-" followed by the node's id.
  EXPECT_EQ(clips, (std::set<std::string>{"clin-p2", "clin-p3", "clin-p4"}));
  EXPECT_EQ(edges.size(), 11u);
  // Labels: the couple's dates (drawn by the union-right line), the period, the free label; the incest word.
  EXPECT_EQ(decors, (std::set<std::string>{"c2", "e1", "e4"}));

  std::vector<std::string> texts;
  for (const auto& e : svg.elements) {
    // Takes the direct character data, which parseXml has already decoded. That is why the
    // searches below use a plain '<' and '&' instead of entities.
    if (e.name == "text") texts.push_back(e.text);
  }
  const auto has = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
  EXPECT_TRUE(has("Jean <Dupont> & \"fils\"")) << "names are escaped and read back intact";
  EXPECT_TRUE(has("m 1980 — d 1995"));
  EXPECT_TRUE(has("depuis 2000"));
  EXPECT_TRUE(has("Inceste"));
  EXPECT_TRUE(has("LÉGENDE"));
  EXPECT_TRUE(has("Maison"));
  // The golden file covers what the checks above don't name, byte for byte, so a change in number
  // format or element order fails here too.
  expectGolden(result->markup, "family.svg");
}

TEST(Standalone, AnonymousMentionAndSkeleton) {
  i18n::setLanguage("fr");
  const Lists lists = family();
  const std::string threeLines = "un deux trois quatre cinq six sept huit neuf dix onze douze treize quatorze";
  // The same mention takes three lines at a width of 200, and more or fewer at another width; the
  // height check below therefore asks wrapMention for the count instead of fixing it.
  EXPECT_EQ(wrapMention(threeLines, 200).size(), 3u);

  // A narrow drawing wraps a long mention; the height grows by lines × 14 + 4.
  const Lists one = parseLists(R"({"nodes":[{"id":"a","type":"genogram","position":{"x":0,"y":0},"data":{}}],"edges":[]})");
  // One person with default options gives the base size, 108 by 128, from which the mention's
  // extra height is measured.
  const auto small = standaloneDrawing(one.nodes, one.edges, {});
  const auto wrapped = standaloneDrawing(one.nodes, one.edges, {.mention = "aa bb cc"});
  ASSERT_TRUE(small && wrapped);
  EXPECT_EQ(small->width, 108);
  EXPECT_EQ(small->height, 128);
  EXPECT_EQ(wrapMention("aa bb cc", 60).size(), 1u);
  // One line adds 1 × 14 + 4 = 18.
  EXPECT_EQ(wrapped->height, 128 + 18);
  const auto longer = standaloneDrawing(one.nodes, one.edges, {.mention = threeLines});
  EXPECT_EQ(longer->height, 128 + wrapMention(threeLines, 60).size() * 14 + 4);

  // The same family that gives names, dates and labels above must give no text element here, and
  // the markup must still parse.
  const auto skeleton = standaloneSvg(lists.nodes, lists.edges, {.squeletteSeul = true});
  ASSERT_TRUE(skeleton);
  EXPECT_EQ(skeleton->width, 0);
  EXPECT_EQ(skeleton->markup.find("<text"), std::string::npos);
  EXPECT_TRUE(parseXml(skeleton->markup).document);
}

TEST(Standalone, BadInputStaysWellFormed) {
  const std::string longNote(20000, 'n');
  // Order matters: the loop expects no drawing from the first two cases, an empty list and a lone
  // union, and it changes the last case after parsing. New cases belong between them. The third
  // puts markup characters, a quote and unknown type names where ids, labels and codes are read,
  // with edges whose other end doesn't exist.
  const std::string cases[] = {
      R"({"nodes":[],"edges":[]})",
      R"({"nodes":[{"id":"u","type":"union","position":{"x":0,"y":0},"data":{}}],"edges":[]})",
      R"({"nodes":[{"id":"a","type":"genogram","data":{"metadata":{"identity":{"firstName":"<b>&amp;\u0001"}}}},
                   {"id":"b\"<","type":"genogram","position":{"x":"x"},"data":{"metadata":{"identity":{"gender":"??","clinical":["addiction"]}}}}],
          "edges":[{"id":"x","source":"a","target":"b\"<","data":{"structuralType":"zz","emotionalType":"qq","eventLabel":"<&>"}},
                   {"id":"y","source":"a","target":"nobody","targetHandle":"union-right","data":{}},
                   {"id":"z","source":"u","target":"a","data":{"structuralType":"filiation"}}]})",
      R"({"nodes":[{"id":"a","type":"genogram","position":{"x":0,"y":0},"data":{"metadata":{"clinicalNotes":")" + longNote +
          R"(","identity":{"firstName":")" + longNote + R"("}}}}],"edges":[]})",
      // Positions far beyond any drawing: two whose distance overflows a
      // double, one whose row number overflows an integer; then an infinite
      // one, as a file's 1e400 reads.
      R"({"nodes":[{"id":"a","type":"genogram","position":{"x":-1.7e308,"y":1.7e308},"data":{}},
                   {"id":"b","type":"genogram","position":{"x":1.7e308,"y":-1.7e308},"data":{}},
                   {"id":"u","type":"union","position":{"x":0,"y":5.5e125},"data":{}}],
          "edges":[{"id":"c","source":"a","target":"u","targetHandle":"union-left","data":{"structuralType":"mariage"}},
                   {"id":"d","source":"b","target":"u","targetHandle":"union-right","data":{"structuralType":"mariage"}}]})",
      R"({"nodes":[{"id":"a","type":"genogram","position":{"x":0,"y":0},"data":{}},
                   {"id":"b","type":"genogram","position":{"x":0,"y":0},"data":{}}],"edges":[]})",
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    Lists lists = parseLists(cases[i]);
    // The last record says 0,0 in its text. The infinities are written straight into the parsed
    // list, after normaliseNodes has run, so the drawing code itself has to cope with them.
    if (i + 1 == std::size(cases)) lists.nodes[0].position = {HUGE_VAL, -HUGE_VAL};
    // Legend, mention and events are all switched on, so each bad record goes through those parts
    // too; the mention needs escaping of its own.
    const auto result = standaloneSvg(lists.nodes, lists.edges, {.legende = true, .mention = "<&>", .evenements = true});
    // These two must give no result, so the loop moves on before the ASSERT that wants one.
    if (i < 2) {
      EXPECT_FALSE(result) << "no person, no drawing";
      continue;
    }
    ASSERT_TRUE(result) << i;
    const auto xml = parseXml(result->markup);
    EXPECT_TRUE(xml.document) << i << ": " << xml.error;
    // Infinite or overflowing positions can turn a size into an infinity or, by subtracting two
    // infinities, into NaN; isfinite refuses both.
    EXPECT_TRUE(std::isfinite(result->width) && std::isfinite(result->height)) << i;
  }
}

// A drag moves one node: the lines touching it follow with their decoration
// kept, every other piece stays exactly as it was.
TEST(LinePieces, MovingANodeRedrawsOnlyItsLines) {
  i18n::setLanguage("fr");
  const Lists lists = family();
  // The drawing is built from the reconciled edges, and piece(i) is numbered by this list. The
  // loops below must index marked, not lists.edges.
  const std::vector<doc::Edge> marked = doc::reconcileCoupleData(lists.edges).edges;
  LineDrawing drawing(lists.nodes, marked);
  // Optional because an edge may have no piece. The copies are taken before the move, as the
  // reference for both comparisons below.
  std::vector<std::optional<LinePiece>> before;
  for (std::size_t i = 0; i < marked.size(); ++i) before.push_back(drawing.piece(i));

  // Worked out from the edge ends alone, so that edgesTouching is checked against something other
  // than itself.
  std::set<std::size_t> expected;
  for (std::size_t i = 0; i < marked.size(); ++i) {
    if (marked[i].source == "p2" || marked[i].target == "p2") expected.insert(i);
  }
  const std::vector<std::size_t>& touching = drawing.edgesTouching("p2");
  // Compared as sets, so the order of the indexes isn't part of the contract tested here.
  EXPECT_EQ(std::set<std::size_t>(touching.begin(), touching.end()), expected);
  // With no line on p2, the checks on redrawn lines below would pass without testing anything.
  ASSERT_FALSE(expected.empty());
  EXPECT_TRUE(drawing.edgesTouching("nobody").empty());
  // An unknown id is refused with false, and the drawing stays usable for the move that follows.
  EXPECT_FALSE(drawing.moveNode("nobody", {0, 0}));

  ASSERT_TRUE(drawing.moveNode("p2", {230, 40}));
  for (std::size_t i = 0; i < marked.size(); ++i) {
    const std::optional<LinePiece> after = drawing.piece(i);
    // A move may change a piece but must not make one appear or vanish. This also guards the
    // dereference of before[i] below.
    ASSERT_EQ(after.has_value(), before[i].has_value()) << marked[i].id;
    if (!after) continue;
    EXPECT_EQ(after->edgeId, marked[i].id);
    // Works both ways: a touching line must change its skeleton, and another line must keep it.
    EXPECT_EQ(after->skeleton != before[i]->skeleton, expected.contains(i)) << marked[i].id;
    if (!expected.contains(i)) {
      EXPECT_EQ(*after, *before[i]) << marked[i].id;
    }
  }
  // Moving it back gives the first pieces again: nothing else was recomputed.
  drawing.moveNode("p2", lists.nodes[1].position);
  // Relies on nodes[1] being p2 in the fixture; with another node there, p2 would go to a wrong
  // place and its lines would differ.
  for (std::size_t i = 0; i < marked.size(); ++i) EXPECT_EQ(drawing.piece(i), before[i]) << marked[i].id;
}

TEST(Standalone, ImageFileNames) {
  // Builds a list with one patient. An empty string stands for a name that wasn't given.
  const auto named = [](const std::string& first, const std::string& last) {
    doc::Node p;
    p.id = "p";
    p.type = "genogram";
    doc::identityFor(p).firstName = first;
    doc::identityFor(p).lastName = last;
    doc::metadataFor(p).isPatient = true;
    return std::vector<doc::Node>{p};
  };
  EXPECT_EQ(imageFileName(named("Camille", "Exemple"), "aucun", "2026-12-14"), "genogramme-Camille-Exemple-2026-12-14.png");
  // An empty first name leaves out its dash as well, so there is no "--" in the result.
  EXPECT_EQ(imageFileName(named("", "Exemple"), "aucun", "2026-12-14"), "genogramme-Exemple-2026-12-14.png");
  EXPECT_EQ(imageFileName(named("", ""), "aucun", "2026-12-14"), "genogramme-sans-nom-2026-12-14.png");
  // With "codes" the name must not reach the file name, although the patient has one.
  EXPECT_EQ(imageFileName(named("Camille", "Exemple"), "codes", "2026-12-14"), "genogramme-anonyme-2026-12-14.png");
  // A slash would cut the name into folders, so each becomes an underscore: "../a" gives ".._a"
  // and "b/c" gives "b_c". Dots are kept.
  EXPECT_EQ(imageFileName(named("../a", "b/c"), "aucun", "2026-12-14"), "genogramme-.._a-b_c-2026-12-14.png");
}

TEST(TextOverlaps, TextsOverSymbolsOrOtherTexts) {
  // Leaves the size at Text's default. The widths below are measured at 11, so the "edge to edge"
  // case holds only while the two agree.
  const auto text = [](double x, double y, const std::string& value, Anchor anchor = Anchor::Start) {
    Text t;
    t.at = {x, y};
    t.text = value;
    t.anchor = anchor;
    return element(std::move(t));
  };
  doc::Node person = doc::makePersonNode("p", {});
  person.position = {0, 0};
  const double wide = renderedTextWidth("abcdef", 11);
  struct Case {
    const char* name;
    std::vector<Element> elements;
    // Counts texts, not pairs: two texts over each other give 2, and one text across a symbol's
    // edge gives 1.
    int expected;
  };
  Group shifted;  // a group's translation counts
  shifted.translate = {100, 0};
  // Placed at -60 in the group, the text lands at -60 + 100 = 40 and crosses the symbol's right
  // side. Read without the translation it would stay clear of the symbol and count 0.
  shifted.children.push_back(text(-100 + 40, 40, "abcdef"));
  // Touching isn't overlapping: a text that starts exactly where another ends counts 0. A text
  // wholly inside the symbol, such as the age, counts 0 too; it has to cross the edge.
  const std::vector<Case> cases = {
      {"apart", {text(100, 100, "abcdef"), text(100, 200, "abcdef")}, 0},
      {"one over the other", {text(100, 100, "abcdef"), text(100 + wide / 2, 104, "abcdef")}, 2},
      {"edge to edge", {text(100, 100, "abcdef"), text(100 + wide, 100, "abcdef")}, 0},
      {"the age inside its symbol", {text(30, 34, "41", Anchor::Middle)}, 0},
      {"a label across the symbol's edge", {text(50, 40, "abcdef")}, 1},
      {"a name under the symbol", {text(30, 74, "Camille", Anchor::Middle)}, 0},
      {"inside a moved group", {element(shifted)}, 1},
  };
  for (const Case& c : cases) {
    Drawing drawing;
    drawing.elements = c.elements;
    EXPECT_EQ(countTextOverlaps(drawing, {person}), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace geno::notation
