// Generation rows on small families: the patient's relatives around 0,
// families without a patient from 0, and partners from different generations.

#include "core/layout/generations.h"

#include <gtest/gtest.h>

#include <map>

#include "family_builder.h"

namespace geno::layout {
namespace {

using testing::Family;

std::map<std::string, int> sorted(const Generations& generations) { return {generations.begin(), generations.end()}; }

TEST(Generations, NumbersRowsFromThePatient) {
  Family f;
  f.couple("uGrand", "grandpa", "grandma")
      .children("uGrand", {"father"})
      .couple("uParents", "father", "mother")
      .children("uParents", {"sister"})
      .patient("pat")
      .children("uParents", {"pat"})
      .couple("uPat", "pat", "partner")
      .children("uPat", {"son", "daughter"})
      .children("daughter", {"grandchild"});
  const std::map<std::string, int> expected = {{"grandpa", -2},  {"grandma", -2},  {"uGrand", -2}, {"father", -1},
                                               {"mother", -1},   {"uParents", -1}, {"sister", 0},  {"pat", 0},
                                               {"partner", 0},   {"uPat", 0},      {"son", 1},     {"daughter", 1},
                                               {"grandchild", 2}};
  EXPECT_EQ(sorted(computeGenerations(f.nodes, f.edges, "pat")), expected);
}

TEST(Generations, WithoutPatientEachFamilyStartsAtZeroFromItsFirstNode) {
  Family f;
  // The first node is a child: its parents are numbered from it, upwards.
  f.person("child").couple("u1", "dad", "mum").children("u1", {"child"});
  // A second family, not joined to the first, and a person on their own.
  f.couple("u2", "a", "b").children("u2", {"c"}).person("alone");
  const std::map<std::string, int> expected = {{"child", 0}, {"dad", -1}, {"mum", -1}, {"u1", -1},  {"a", 0},
                                               {"b", 0},     {"u2", 0},   {"c", 1},    {"alone", 0}};
  EXPECT_EQ(sorted(computeGenerations(f.nodes, f.edges, std::nullopt)), expected);
  // A patient id that names no node counts as no patient.
  EXPECT_EQ(sorted(computeGenerations(f.nodes, f.edges, "ghost")), expected);
}

TEST(Generations, AUnionAcrossGenerationsStandsInTheRowOfItsYoungerPartner) {
  // The patient's father has a child with the patient's daughter: the union
  // joins the daughter's row, and the father keeps his own.
  Family f;
  f.patient("pat")
      .couple("uParents", "father", "mother")
      .children("uParents", {"pat"})
      .children("pat", {"daughter"})
      .couple("uLate", "father", "daughter")
      .children("uLate", {"late"});
  const auto generations = computeGenerations(f.nodes, f.edges, "pat");
  const std::map<std::string, int> expected = {{"pat", 0},      {"father", -1}, {"mother", -1}, {"uParents", -1},
                                               {"daughter", 1}, {"uLate", 1},   {"late", 2}};
  EXPECT_EQ(sorted(generations), expected);
  // Without a patient there are no levels to compare: all partners share the
  // union's row, and the first family's numbering decides.
  const auto withoutPatient = computeGenerations(f.nodes, f.edges, std::nullopt);
  EXPECT_EQ(withoutPatient.at("daughter"), withoutPatient.at("father"));
}

TEST(Generations, AFiliationCycleEnds) {
  Family f;
  f.patient("a").children("a", {"b"}).children("b", {"a"});
  const auto generations = computeGenerations(f.nodes, f.edges, "a");
  EXPECT_EQ(generations.size(), 2u);
  EXPECT_EQ(generations.at("a"), 0);
}

}  // namespace
}  // namespace geno::layout
