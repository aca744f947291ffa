// What the link inspector shows for each kind of line, on small families.

#include "core/clinical/line_sheet.h"

#include <gtest/gtest.h>

#include "core/document/family_builder.h"
#include "core/i18n/messages.h"

namespace geno::clinical {
namespace {

using doc::test::Family;

// Anne and Paul, first cousins (their fathers Jean and Luc are brothers),
// married in union u1 with a daughter Léa; Marc, single father of Tom.
Family cousins() {
  // Edge ids come from the ends: "c-u1-anne" is the couple edge of anne in u1, and "f-u1-lea" or
  // "f-marc-tom" is the filiation from a union or a lone parent. The tests look edges up by these
  // strings.
  Family f;
  // gp gets no display name on purpose: titles that involve this person must fall back to "Sans
  // nom".
  f.person("gp").person("jean", "Jean").person("luc", "Luc").person("anne", "Anne").person("paul", "Paul");
  f.person("lea", "Léa").person("marc", "Marc").person("tom", "Tom");
  // u0 has one partner, which serves both the lone-union cases and the kinship: jean and luc share
  // it as their origin, so their children anne and paul are first cousins.
  f.couple("u0", {"gp"}).child("u0", "jean").child("u0", "luc");
  f.child("jean", "anne").child("luc", "paul");
  f.couple("u1", {"anne", "paul"}).child("u1", "lea");
  f.child("marc", "tom");
  return f;
}

// Returns a reference into the family, so assigning through it edits the stored edge. An unknown
// id throws, which makes a mistyped id fail the test at once.
doc::Edge& edge(Family& f, const std::string& id) {
  for (doc::Edge& e : f.edges) {
    if (e.id == id) return e;
  }
  throw std::runtime_error("no edge " + id);
}

// Builds the sheet from the family as it stands at the call, so the tests call it again after each
// edit.
LineSheet sheetOf(Family& f, const std::string& id) { return lineSheet(edge(f, id), f.nodes, f.edges); }

class LineSheetTest : public ::testing::Test {
 protected:
  // The expected titles, degrees and line labels are French text, so the language is set before
  // each test.
  void SetUp() override { i18n::setLanguage("fr"); }
};

TEST_F(LineSheetTest, CoupleHalfOfCousins) {
  Family f = cousins();
  // Only anne's half of the couple is edited. The sheet is opened from that same half, and it
  // names the other one, c-u1-paul, as the partner edge.
  edge(f, "c-u1-anne").data.structuralType = "divorce";
  edge(f, "c-u1-anne").data.dateUnion = "1985";
  edge(f, "c-u1-anne").data.dateDivorce = "vers 1996";
  const LineSheet sheet = sheetOf(f, "c-u1-anne");
  EXPECT_TRUE(sheet.couple);
  EXPECT_EQ(sheet.title, "Anne — Paul");
  EXPECT_EQ(sheet.partnerEdgeId, "c-u1-paul");
  EXPECT_EQ(sheet.structuralType, "divorce");
  EXPECT_TRUE(sheet.breakupOffered);
  EXPECT_FALSE(sheet.breakupNotDrawn);
  EXPECT_TRUE(sheet.showsConsanguinity);
  // Nothing is stored for consanguinity, so the setting reads "auto", while the degree below is
  // worked out from the graph through u0.
  EXPECT_EQ(sheet.consanguinity, "auto");
  EXPECT_TRUE(sheet.kinship.related);
  EXPECT_EQ(sheet.kinship.degree, "cousins germains");
  EXPECT_TRUE(sheet.showsCoupleDates);
  EXPECT_EQ(sheet.unionDateKey, "fiche.lien.date.mariage");
  // The divorce date keeps its qualifier as typed, "vers 1996", and is not shortened to "~1996" in
  // the line label.
  EXPECT_EQ(sheet.lineLabel, "m 1985 — d vers 1996");
  EXPECT_FALSE(sheet.showsPeriod);
  EXPECT_FALSE(sheet.showsLabel);
  EXPECT_FALSE(sheet.showsLegacyLabel);
  EXPECT_FALSE(sheet.abuseOffered);  // the union point is not a person
  EXPECT_FALSE(sheet.showsFiliationKind);

  // The dates stay in place and only the type changes: the same stored union date is now captioned
  // as a start, not as a marriage.
  edge(f, "c-u1-anne").data.structuralType = "union-libre";
  // The legacy label field appears once an edge holds some eventLabel text; the first sheet had
  // none and hid it.
  edge(f, "c-u1-anne").data.eventLabel = "m 87";
  EXPECT_EQ(sheetOf(f, "c-u1-anne").unionDateKey, "fiche.lien.date.debut");
  EXPECT_TRUE(sheetOf(f, "c-u1-anne").showsLegacyLabel);
}

TEST_F(LineSheetTest, LoneUnionCannotBreakUp) {
  Family f = cousins();
  const LineSheet lone = sheetOf(f, "c-u0-gp");
  EXPECT_TRUE(lone.loneUnion);
  EXPECT_FALSE(lone.breakupOffered);
  EXPECT_FALSE(lone.breakupNotDrawn);
  EXPECT_FALSE(lone.partnerEdgeId);
  // With no second partner there is nobody to separate from, yet the stored type may still say
  // divorce. The sheet then reports a breakup that is not drawn.
  edge(f, "c-u0-gp").data.structuralType = "divorce";
  EXPECT_TRUE(sheetOf(f, "c-u0-gp").breakupNotDrawn);
}

TEST_F(LineSheetTest, LookAlikeQualityOffersTheEmotionalLinkUntilItExists) {
  Family f = cousins();
  edge(f, "c-u1-paul").data.emotionalType = "proche";
  LineSheet sheet = sheetOf(f, "c-u1-paul");
  EXPECT_EQ(sheet.lookAlikes, (std::vector<std::string>{"fusionnelle", "rompue-reparee"}));
  ASSERT_TRUE(sheet.affectivePair);
  // The pair comes out as anne then paul although the sheet was opened from paul's edge, so it
  // follows the couple and not the half that was clicked.
  EXPECT_EQ(*sheet.affectivePair, (std::pair<std::string, std::string>{"anne", "paul"}));

  // Once a direct link joins the two partners, the pair is withdrawn. The look-alikes stay,
  // because they depend on the quality still set on the couple edge.
  f.link("l1", "anne", "paul", "normal", "proche");
  sheet = sheetOf(f, "c-u1-paul");
  EXPECT_FALSE(sheet.lookAlikes.empty());
  EXPECT_FALSE(sheet.affectivePair);

  // A plain quality on a plain link looks like nothing else.
  EXPECT_TRUE(sheetOf(f, "l1").lookAlikes.empty());
}

TEST_F(LineSheetTest, AbuseBetweenPersonsTakesADirectionAndMayBeIncest) {
  Family f = cousins();
  // jean is the father of anne, so the same link serves for the direction and for the "parent ×
  // enfant" degree. With aToB the source is the first end, Jean.
  f.link("l1", "jean", "anne", "normal", "violence-sexuelle");
  edge(f, "l1").data.direction = "aToB";
  const LineSheet sheet = sheetOf(f, "l1");
  EXPECT_TRUE(sheet.abuseOffered);
  EXPECT_TRUE(sheet.showsDirection);
  EXPECT_EQ(sheet.direction, "aToB");
  EXPECT_EQ(sheet.sourceName, "Jean");
  EXPECT_EQ(sheet.targetName, "Anne");
  EXPECT_TRUE(sheet.incest.incest);
  EXPECT_EQ(sheet.incest.degree, "parent × enfant");
  EXPECT_TRUE(sheet.showsPeriod);
  EXPECT_TRUE(sheet.showsLabel);
  EXPECT_EQ(sheet.title, "Jean — Anne");

  // Same quality, but marc and paul have no kinship in this family, so the incest flag must stay
  // off.
  f.link("l2", "marc", "paul", "normal", "violence-sexuelle");
  EXPECT_FALSE(sheetOf(f, "l2").incest.incest);
}

TEST_F(LineSheetTest, TwinsAndSiblingsHaveNoPeriod) {
  Family f = cousins();
  // A twin line withholds quality, direction and period, whereas a "germain" line keeps its
  // quality and loses only the period.
  f.link("t1", "jean", "luc", "jumeaux").link("s1", "anne", "lea", "germain");
  const LineSheet twins = sheetOf(f, "t1");
  EXPECT_TRUE(twins.twin);
  EXPECT_FALSE(twins.showsQuality);
  EXPECT_FALSE(twins.showsDirection);
  EXPECT_FALSE(twins.showsPeriod);
  EXPECT_TRUE(twins.showsLabel);
  EXPECT_TRUE(sheetOf(f, "s1").showsQuality);
  EXPECT_FALSE(sheetOf(f, "s1").showsPeriod);
}

TEST_F(LineSheetTest, FiliationTitlesAndShortcutPairs) {
  Family f = cousins();
  const LineSheet fromUnion = sheetOf(f, "f-u1-lea");
  EXPECT_EQ(fromUnion.title, "Anne & Paul → Léa");
  EXPECT_TRUE(fromUnion.showsFiliationKind);
  EXPECT_EQ(fromUnion.filiationKind, "biologique");
  // Two parents give no single pair to shortcut, so the result is empty.
  EXPECT_FALSE(shortcutPair(edge(f, "f-u1-lea"), f.nodes, f.edges));

  // A single parent, and a union with one partner, are one parent.
  EXPECT_EQ(sheetOf(f, "f-marc-tom").title, "Marc → Tom");
  EXPECT_EQ(*shortcutPair(edge(f, "f-marc-tom"), f.nodes, f.edges), (std::pair<std::string, std::string>{"marc", "tom"}));
  EXPECT_EQ(*shortcutPair(edge(f, "f-u0-jean"), f.nodes, f.edges), (std::pair<std::string, std::string>{"gp", "jean"}));
  EXPECT_EQ(sheetOf(f, "f-u0-jean").title, "Sans nom → Jean");

  // A parent nobody can name: the arrow alone.
  std::erase_if(f.edges, [](const doc::Edge& e) { return e.id == "c-u0-gp"; });
  // Removing gp's couple edge leaves u0 without partners while the filiation f-u0-jean still
  // starts there.
  EXPECT_EQ(sheetOf(f, "f-u0-jean").title, "→ Jean");
}

TEST_F(LineSheetTest, UnknownStoredValuesShowTheirDefaults) {
  Family f = cousins();
  f.link("l1", "marc", "anne", "normal");
  // One link, one filiation and one couple edge get the same unknown values, so each kind of line
  // is tested on the fields it shows.
  for (const char* id : {"l1", "f-marc-tom", "c-u1-anne"}) {
    doc::EdgeData& data = edge(f, id).data;
    data.emotionalType = "tres-proche";
    data.consanguinity = "peut-etre";
    data.filiationKind = "inconnue";
    data.direction = "vers-le-haut";
  }
  edge(f, "l1").data.structuralType = "cousinage";
  // A missing type on a couple edge reads as "mariage", while the unknown "cousinage" on a link
  // reads as "normal": the default depends on the kind of line.
  edge(f, "c-u1-anne").data.structuralType.reset();
  const LineSheet link = sheetOf(f, "l1");
  EXPECT_EQ(link.structuralType, "normal");
  EXPECT_EQ(link.quality, "normale");
  EXPECT_EQ(link.direction, "");
  EXPECT_EQ(sheetOf(f, "f-marc-tom").filiationKind, "biologique");
  EXPECT_EQ(sheetOf(f, "c-u1-anne").structuralType, "mariage");
  EXPECT_EQ(sheetOf(f, "c-u1-anne").consanguinity, "auto");
}

}  // namespace
}  // namespace geno::clinical
