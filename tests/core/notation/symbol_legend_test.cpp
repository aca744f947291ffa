/*
 * Checks how a person, a household frame and the legend are drawn, down to coordinates and markup.
 * Nodes and edges are built from short JSON pieces, drawn as groups of elements, then read either
 * by walking the shapes or by searching the text from svgElements. Exact positions rest on a 60 by
 * 60 symbol box centred at (30, 30), with the name, the event badges and the analysis dots stacked
 * below it. Letters and labels depend on the current language, which outlasts a test, so a test
 * that switches to English goes back to French.
 */
#include <gtest/gtest.h>

#include "core/document/graph.h"
#include "core/document/model_json.h"
#include "core/i18n/messages.h"
#include "core/notation/canvas_pieces.h"
#include "core/notation/legend.h"
#include "core/notation/line_style.h"
#include "core/notation/person_symbol.h"
#include "core/notation/svg_writer.h"

namespace geno::notation {
namespace {

// Wraps a metadata object in a fixed node at the origin. The id "p" is relied on elsewhere: in the
// clip id "clin-p" and as an end of the legend test's edges. The JSON must be a node the reader
// accepts, as the result is dereferenced unchecked.
doc::Node person(const std::string& json) {
  return *doc::nodeFromJson(doc::Json::parse(
      R"({"id":"p","type":"genogram","position":{"x":0,"y":0},"data":{"metadata":)" + json + "}}"));
}

std::vector<doc::Edge> edges(const std::string& json) { return *doc::edgesFromJson(doc::Json::parse(json)); }

// The texts of a person drawing, in order.
std::vector<std::string> texts(const Group& group) {
  std::vector<std::string> out;
  for (const Element& e : group.children) {
    if (const Text* t = std::get_if<Text>(&e.shape)) out.push_back(t->text);
  }
  return out;
}

// The second argument is the inset from the 60-wide box. With 5 the shape runs from 5 to 55; with
// 17 it runs from 17 to 43, which gives the radius (60 - 2 × 17) / 2 = 13.
TEST(PersonSymbol, ShapesOfTheGenders) {
  EXPECT_EQ(svgElements({element(genderShape("homme", 5))}), R"(<polygon points="5,5 55,5 55,55 5,55" fill="none" stroke="none"/>)");
  // An empty gender gives the diamond, not an empty shape.
  EXPECT_EQ(svgElements({element(genderShape("", 5))}), R"(<polygon points="30,5 55,30 30,55 5,30" fill="none" stroke="none"/>)");
  EXPECT_EQ(svgElements({element(genderShape("non-binaire", 5))}),
            R"(<path d="M 5 30 A 25 25 0 0 1 55 30 L 55 55 L 5 55 Z" fill="none" stroke="none"/>)");
  EXPECT_EQ(svgElements({element(genderShape("femme", 17))}),
            R"(<path d="M 43 30 A 13 13 0 0 0 17 30 A 13 13 0 0 0 43 30 Z" fill="none" stroke="none"/>)");
}

TEST(PersonSymbol, WhatIsDrawnForOnePerson) {
  i18n::setLanguage("fr");
  struct Case {
    std::string metadata;
    // The full list in drawing order, so an unexpected label fails the case.
    std::vector<std::string> texts;
    std::string contains;  // in the symbol's markup
  };
  // In the stillbirth case 11.4 is 30 × (1 - 0.62), the shift that keeps the centre at (30, 30)
  // while the symbol shrinks to 0.62. In the approximate birth case the age is 2010 - 1950 = 60,
  // and it takes the "~" over from the birth date.
  const Case cases[] = {
      // A stillbirth marked deceased: the reduced symbol and its cross, no death label.
      {R"({"identity":{"firstName":"Léa","lifeSymbol":"mort-ne","isDeceased":true,"deathDate":"2001","gender":"femme"}})",
       {"Léa"}, R"x(transform="translate(11.4 11.4) scale(0.62)")x"},
      // No name: nothing for an abortion, "Sans nom" otherwise.
      {R"({"identity":{"lifeSymbol":"ivg"}})", {}, R"(stroke-width="3")"},
      {R"({"identity":{"gender":"homme"}})", {"Sans nom"}, "points=\"5,5 55,5"},
      // Approximate birth and exact death: both labels, the birth raised; the age in between.
      {R"({"identity":{"firstName":"Jean","birthDate":"vers 1950","deathDate":"2010","isDeceased":true}})",
       {"~1950", "2010", "~60", "Jean"}, R"(<text x="0" y="-16")"},
      // Clinical fills clipped to the symbol, under the node's own clip id.
      {R"({"identity":{"gender":"femme","clinical":["recovery","addiction"]},"isPatient":true})",
       {"Sans nom"}, R"(<clipPath id="clin-p">)"},
  };
  for (const Case& c : cases) {
    const Group drawn = personDrawing(person(c.metadata), {});
    EXPECT_EQ(texts(drawn), c.texts) << c.metadata;
    EXPECT_NE(svgElements({element(drawn)}).find(c.contains), std::string::npos) << svgElements({element(drawn)});
  }
}

TEST(PersonSymbol, LongNamesAreCompressedNotWrapped) {
  const Group longName = personDrawing(person(R"({"identity":{"firstName":"Marie-Charlotte","lastName":"Dupont"}})"), {});
  const Group shortName = personDrawing(person(R"({"identity":{"firstName":"Anne","lastName":"Roy"}})"), {});
  // Takes the last child as the name, which holds while neither badges nor dots are asked for. If
  // something else came last, std::get would throw.
  const auto nameOf = [](const Group& g) { return std::get<Text>(g.children.back().shape); };
  EXPECT_EQ(nameOf(longName).text, "Marie-Charlotte Dupont");
  EXPECT_EQ(nameOf(longName).compressTo, 108);
  // Zero means the text isn't squeezed.
  EXPECT_EQ(nameOf(shortName).compressTo, 0);
  // The threshold counts characters (19 or more), not how wide a font draws them.
  const Group wide18 = personDrawing(person(R"({"identity":{"firstName":"Mmmmmmmm","lastName":"Mmmmmmmmm"}})"), {});
  // 9 + 1 + 9 = 19 characters, the space included, so this name is squeezed although it is narrow.
  // The one above has 8 + 1 + 9 = 18 and isn't, in spite of its wide letters.
  const Group narrow19 = personDrawing(person(R"({"identity":{"firstName":"Iiiiiiiii","lastName":"Iiiiiiiii"}})"), {});
  EXPECT_EQ(nameOf(wide18).compressTo, 0);
  EXPECT_EQ(nameOf(narrow19).compressTo, 108);
}

// On the canvas a long name stands as first name over last name, and what
// stands under the name moves down by the extra line; the exported drawing
// keeps the one squeezed line above.
TEST(PersonSymbol, OnTheCanvasALongNameTakesTwoLines) {
  struct Case {
    std::string identity;
    std::vector<std::string> lines;
  };
  // The numbers beside the names count characters with the space. A long name with no last name
  // stays on one line, since there is nothing to put below.
  const Case cases[] = {
      {R"({"firstName":"Marie-Charlotte","lastName":"Dupont-Aignan"})", {"Marie-Charlotte", "Dupont-Aignan"}},  // 29
      {R"({"firstName":"Jean-Baptiste","lastName":"Marchand"})", {"Jean-Baptiste", "Marchand"}},                 // 22
      {R"({"firstName":"Bernard","lastName":"Marchand"})", {"Bernard Marchand"}},                                // 16
      {R"({"firstName":"Anne","lastName":"Roy"})", {"Anne Roy"}},
      {R"({"firstName":"Marie-Charlotte-Élisabeth"})", {"Marie-Charlotte-Élisabeth"}},  // no last name to put below
      {R"({"gender":"homme"})", {"Sans nom"}},
  };
  i18n::setLanguage("fr");
  PersonDrawingOptions canvas;
  canvas.nameOnTwoLines = true;
  // The single event gives one badge under the name, which serves to measure how far things move
  // down.
  canvas.evenements = true;
  for (const Case& c : cases) {
    const doc::Node p = person(R"({"identity":)" + c.identity + R"(,"timeline":[{"date":"1990","type":"deuil"}]})");
    std::vector<Text> names;
    // Starts at 0 so that a missing badge fails the comparison with 81 below.
    double badgeTop = 0;
    for (const Element& e : personPiece(p, canvas).children) {
      // The name lines are told from the badge's letter by their text size, and the badge by its
      // width. A badge letter drawn at kNameSize would be taken for a name line.
      if (const auto* t = std::get_if<Text>(&e.shape); t && t->size == kNameSize) names.push_back(*t);
      if (const auto* r = std::get_if<Rect>(&e.shape); r && r->width == kEventBadgeSize) badgeTop = r->y;
    }
    // ASSERT, because the loop below indexes c.lines by the position in names.
    ASSERT_EQ(names.size(), c.lines.size()) << c.identity;
    for (std::size_t i = 0; i < names.size(); ++i) {
      EXPECT_EQ(names[i].text, c.lines[i]) << c.identity;
      EXPECT_DOUBLE_EQ(names[i].at.y, 74 + static_cast<double>(i) * kNameLineHeight);
    }
    // One line gives no drop and two lines give one kNameLineHeight. Each case has at least one
    // line, so the unsigned subtraction can't wrap.
    const double drop = static_cast<double>(c.lines.size() - 1) * kNameLineHeight;
    // nameDrop must agree with what was drawn, as the badges are placed by the same amount.
    EXPECT_DOUBLE_EQ(nameDrop(doc::identityOf(p), true), drop) << c.identity;
    EXPECT_DOUBLE_EQ(badgeTop, 81 + drop) << c.identity;
    const std::string oneLine = c.lines.size() == 1 ? c.lines[0] : c.lines[0] + " " + c.lines[1];
    // Default options draw no badges, so the name is the last text.
    EXPECT_EQ(texts(personDrawing(p, {})).back(), oneLine) << "exported: one line";
  }
}

TEST(PersonSymbol, EventBadgesAndTooltips) {
  i18n::setLanguage("fr");
  const doc::Node p = person(
      R"({"identity":{},"timeline":[{"date":"1990","type":"deuil"},{"date":"1985-03","type":"deuil"},{"type":"xyz"}]})");
  // One entry per category, not per event: the two "deuil" events are merged, and the unknown type
  // "xyz" goes to "autre".
  const std::vector<EventSummaryEntry> summary = eventsSummary(doc::metadataOf(p));
  ASSERT_EQ(summary.size(), 2u);
  EXPECT_EQ(summary[0].category, "deuil");
  EXPECT_EQ(summary[1].category, "autre");
  // The years come out sorted, although 1990 is given first, and 1985-03 is cut to its year. The 2
  // is the number of events.
  EXPECT_EQ(eventTooltip(summary[0]), "Deuil, perte d’un proche (2) — 1985, 1990");
  // The row is centred under the symbol, one badge after the other; it reads as one image.
  const std::vector<PlacedBadge> row = eventBadgeRow(doc::metadataOf(p));
  ASSERT_EQ(row.size(), 2u);
  // Two badges of 13 with a gap of 3 are 29 wide, so the row starts at 30 - 14.5 = 15.5.
  EXPECT_DOUBLE_EQ(row[0].at.x, 30 - (2 * 13 + 3) / 2.0);
  EXPECT_DOUBLE_EQ(row[1].at.x - row[0].at.x, 16);
  EXPECT_DOUBLE_EQ(row[0].at.y, 81);
  // The undated event adds its category name with no count and no years.
  EXPECT_EQ(eventsRowLabel(row), "Événements : Deuil, perte d’un proche (2) — 1985, 1990 ; Autre événement daté");

  const std::vector<std::string> badges = texts(personDrawing(p, {.evenements = true}));
  // The badge letters follow the name in drawing order, which is why index 1 below is the first
  // badge.
  EXPECT_EQ(badges, (std::vector<std::string>{"Sans nom", "D", "A"}));
  i18n::setLanguage("en");
  // The letter belongs to the language, not to the category: "D" in French becomes "B" in English.
  EXPECT_EQ(texts(personDrawing(p, {.evenements = true}))[1], "B");
  // Put back because the language would otherwise carry over to whatever runs next in this
  // process.
  i18n::setLanguage("fr");
}

TEST(PersonSymbol, AnalysisDotsUnderTheNameOrTheBadges) {
  const doc::Node plain = person(R"({"identity":{"firstName":"Anne"}})");
  // The event has no date and still gets a badge, so the dots have something to move below.
  const doc::Node withEvents = person(R"({"identity":{"firstName":"Anne"},"timeline":[{"type":"deuil"}]})");
  // Recognises the dots by their white outline; another circle drawn with a white stroke would be
  // counted as well.
  const auto dots = [](const Group& g) {
    std::vector<Circle> out;
    for (const Element& e : g.children)
      if (const auto* c = std::get_if<Circle>(&e.shape); c && c->stroke && c->stroke->colour == "#ffffff") out.push_back(*c);
    return out;
  };
  const PersonDrawingOptions two{.evenements = true, .analysisDots = {"#b45309", "#182737"}};
  const std::vector<Circle> underName = dots(personPiece(plain, two));
  ASSERT_EQ(underName.size(), 2u);
  // Two 8-wide discs 3 apart, centred on the symbol, 3 under the name.
  EXPECT_EQ(underName[0].fill, "#b45309");
  // The row is 8 + 3 + 8 = 19 wide. It starts at 30 - 9.5, and the first centre lies 4 further, at
  // 24.5.
  EXPECT_DOUBLE_EQ(underName[0].centre.x, 30 - 9.5 + 4);
  EXPECT_DOUBLE_EQ(underName[1].centre.x - underName[0].centre.x, 11);
  // A stroke is centred on the circle's edge, half inside and half outside, so the visible width
  // is the diameter plus one stroke width.
  EXPECT_DOUBLE_EQ(underName[0].radius * 2 + underName[0].stroke->width, 8);
  const std::vector<Circle> underBadges = dots(personPiece(withEvents, two));
  ASSERT_EQ(underBadges.size(), 2u);
  // With badges, the dots go down by the badge height of 13 plus 4 of space.
  EXPECT_DOUBLE_EQ(underBadges[0].centre.y - underName[0].centre.y, 13 + 4);
  EXPECT_TRUE(dots(personPiece(plain, {})).empty());
}

TEST(HouseholdFrame, TheManagedOneWearsAHaloAndATurnedTab) {
  // The frame's corner is (100, 50) and its size 200 by 150; the numbers below are derived from
  // these.
  const clinical::HouseholdFrame frame{"foyer:Foyer A", "Foyer A", {100, 50}, {200, 150}};
  const std::string plain = svgElements({frameElement(frame)});
  const std::string managed = svgElements({frameElement(frame, true)});
  EXPECT_EQ(plain.find("opacity"), std::string::npos) << plain;
  // The halo goes 2 beyond the frame on each side: 100 - 2 = 98, 50 - 2 = 48, 200 + 4 = 204 and
  // 150 + 4 = 154.
  EXPECT_NE(managed.find(R"(<rect x="98" y="48" width="204" height="154")"), std::string::npos) << managed;
  // The tab: teal letters on white, or white letters on teal.
  EXPECT_NE(plain.find(R"(font-weight="700" fill="#0f766e")"), std::string::npos) << plain;
  EXPECT_NE(managed.find(R"(font-weight="700" fill="#ffffff")"), std::string::npos) << managed;
  const FrameTag tag = frameTag(frame);
  // The tab starts 10 in from the frame's left side and 8 above its top.
  EXPECT_DOUBLE_EQ(tag.x, 110);
  EXPECT_DOUBLE_EQ(tag.y, 42);
}

TEST(Legend, UsedEntries) {
  struct Case {
    std::string node;
    std::string edges;
    bool events;
    // In alphabetical order, since usedLegendKeys returns a sorted set; a new case must list its
    // keys that way.
    std::vector<std::string> keys;
  };
  // A life symbol stands in for the gender and the death mark, so the stillbirth case gives one
  // key. The same health event gives a key only when events are drawn. In the last case the
  // "biologique" and "proche" edges bring no key under those names.
  const Case cases[] = {
      {R"({"identity":{"gender":"femme"},"isPatient":true})", "[]", false, {"femme", "patient"}},
      {R"({"identity":{"gender":"homme","lifeSymbol":"mort-ne","isDeceased":true}})", "[]", false, {"mort-ne"}},
      {R"({"identity":{"gender":"?","clinical":["addiction"],"genderHistory":"assigne-homme"},"household":"Roy"})",
       "[]", false, {"addiction", "foyer", "historique-genre", "indetermine"}},
      {R"({"identity":{"gender":"homme"},"timeline":[{"type":"sante"}]})", "[]", false, {"homme"}},
      {R"({"identity":{"gender":"homme"},"timeline":[{"type":"sante"}]})", "[]", true, {"evt:sante", "homme"}},
      {R"({"identity":{"gender":"homme"}})",
       R"([{"id":"e","source":"p","target":"u","targetHandle":"union-right","data":{"structuralType":"divorce"}},
           {"id":"f","source":"u","target":"p","data":{"structuralType":"filiation","filiationKind":"adoption"}},
           {"id":"g","source":"u","target":"p","data":{"structuralType":"filiation","filiationKind":"biologique"}},
           {"id":"h","source":"p","target":"q","data":{"structuralType":"mariage","emotionalType":"proche"}},
           {"id":"i","source":"p","target":"q","data":{"emotionalType":"negligence","incest":true}}])",
       false, {"adoption", "divorce", "homme", "inceste", "negligence", "union-filiation"}},
  };
  for (const Case& c : cases) {
    // The ends "u" and "q" aren't in the node list: the keys come from the edge's own data, so an
    // unknown end doesn't matter.
    const std::set<std::string> used = usedLegendKeys({person(c.node)}, edges(c.edges), c.events);
    EXPECT_EQ(std::vector<std::string>(used.begin(), used.end()), c.keys) << c.node << c.edges;
  }
}

TEST(Legend, TableTextsAndBlockLayout) {
  // ASSERT, because the checks below read the table at fixed indexes. Adding or moving an entry
  // shifts them.
  ASSERT_EQ(legendTable().size(), 49u);
  EXPECT_EQ(legendTable()[15].key, "evt:deuil");
  EXPECT_EQ(legendTable().back().width, 46);
  i18n::setLanguage("fr");
  EXPECT_EQ(legendEntryText(legendTable()[0]), "Homme");
  EXPECT_EQ(legendEntryText(legendTable()[12]), "Maladie physique");
  EXPECT_EQ(legendEntryText(legendTable()[16]), "Événement — Santé, hospitalisation");
  i18n::setLanguage("en");
  EXPECT_EQ(legendEntryText(legendTable()[5]), "Patient (index person)");
  i18n::setLanguage("fr");

  // Seven entries in 600 units: two columns of four rows.
  const doc::Node seven = person(
      R"({"identity":{"gender":"homme","isDeceased":true,"genderHistory":"assignee-femme","clinical":["addiction","recovery"]},"isPatient":true,"household":"A"})");
  // 600 holds two columns of 250, and seven entries in two columns need four rows. The height is
  // 26 + 4 × 30 = 146.
  const LegendBlock block = legendBlock({seven}, {}, 600, false);
  EXPECT_EQ(block.columns, 2);
  EXPECT_EQ(block.rows, 4);
  EXPECT_EQ(block.height, 146);
  const Group& last = std::get<Group>(block.elements.back().shape);
  // Entries fill row by row: the seventh, index 6, lands in column 6 % 2 = 0 and row 6 / 2 = 3.
  EXPECT_EQ(last.translate, (Point{0, 26 + 3 * 30}));
  // With nothing to explain, the block takes no height, not even that of its heading.
  EXPECT_EQ(legendBlock({}, {}, 600, false).height, 0);

  // A text too long for its column goes on two lines of size 10.5 that end 8
  // before the next column; in the last column it runs on to the block's
  // width. Entries: Homme, Genre assigné à la naissance (forme inscrite)
  // (272 wide at 38), Patient (cas index).
  const doc::Node three =
      person(R"({"identity":{"gender":"homme","genderHistory":"assignee-femme"},"isPatient":true})");
  const auto linesOf = [&](double availableWidth, std::size_t entry) {
    const LegendBlock b = legendBlock({three}, {}, availableWidth, false);
    std::vector<Text> lines;
    // Element 0 of the block isn't an entry, hence entry + 1. The label lines are those that start
    // at x = 38; texts elsewhere in the entry's group are left out.
    for (const Element& e : std::get<Group>(b.elements.at(entry + 1).shape).children) {
      if (const Text* t = std::get_if<Text>(&e.shape); t && t->at.x == 38) lines.push_back(*t);
    }
    return lines;
  };
  const auto oneLine = [&](double availableWidth, std::size_t entry) {
    const std::vector<Text> lines = linesOf(availableWidth, entry);
    return lines.size() == 1 && lines[0].size == 12 && lines[0].compressTo == 0;
  };
  const auto twoLinesWithin = [&](double availableWidth, std::size_t entry, double room) {
    const std::vector<Text> lines = linesOf(availableWidth, entry);
    // Joining the two lines with a space must give the whole label back, so the break falls
    // between words and nothing is lost or shortened.
    return lines.size() == 2 && lines[0].size == 10.5 && lines[1].at.y > lines[0].at.y &&
           lines[0].text + " " + lines[1].text == "Genre assigné à la naissance (forme inscrite)" &&
           renderedTextWidth(lines[0].text, 10.5) <= room && renderedTextWidth(lines[1].text, 10.5) <= room;
  };
  EXPECT_TRUE(oneLine(750, 0));
  // 750 gives three columns, so this entry is in the middle one: 250 - 8 - 38 = 204, too little
  // for 272.
  EXPECT_TRUE(twoLinesWithin(750, 1, 250 - 8 - 38));
  EXPECT_TRUE(oneLine(750, 2));
  // The last column has no gap to keep, but 500 - 250 - 38 = 212 is still less than 272.
  EXPECT_TRUE(twoLinesWithin(500, 1, 500 - 250 - 38));  // second and last column, still too narrow
  // Here 600 - 250 - 38 = 312 is enough for the 272 of the label.
  EXPECT_TRUE(oneLine(600, 1));                         // the last column runs on to the block's width
  EXPECT_TRUE(twoLinesWithin(100, 1, 250 - 8 - 38));    // one column, narrower than the block's width

  // The markup of a single entry must carry the marker it refers to, as it may be shown without
  // the rest of the legend.
  const std::string markup = legendEntryMarkup(legendTable()[45]);
  EXPECT_NE(markup.find(R"(<marker id="lg-vps")"), std::string::npos);
  // The longer raw string delimiter is needed because the text itself contains a closing bracket
  // followed by a quote.
  EXPECT_NE(markup.find(R"x(marker-end="url(#lg-vps)")x"), std::string::npos);
}

}  // namespace
}  // namespace geno::notation
