// A family drawn from an interview, edit by edit, the way a clinician builds
// it with the halo and the menus; after each step the drawing must state
// nothing false: no line through a person who is not one of its ends, no
// person between two partners, every sibship under its union point where
// its row has room, and the persons the edit did not touch still on their
// side of the patient and in their order.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "editing/dossier_editor.h"
#include "core/document/graph.h"
#include "core/document/kinship_operations.h"
#include "core/i18n/messages.h"
#include "core/layout/invariants.h"

namespace geno::editing {
namespace {

using namespace std::chrono_literals;

// The editor's clock lambda captures this, so a Walk must stay where it was built: a copy or move
// would leave the clock reading the old object. Steps name people by first name, and ids.at throws
// for a name that has not been added yet.
struct Walk {
  TimePoint now = TimePoint{} + 1000h;
  DossierEditor editor;
  std::map<std::string, std::string> ids;  // first name → node id

  Walk() : editor(record(), [this] { return now; }) {
    i18n::setLanguage("fr");
    // Laid out once before the first step, so that step too is compared with a settled drawing.
    editor.reconcileLayout();
    ids["Élodie"] = "patient";
  }
  static doc::DossierRecord record() {
    doc::DossierRecord r;
    r.id = "d1";
    doc::Node patient = doc::makePersonNode("patient", {"Élodie", "Marchand", "femme"});
    doc::metadataFor(patient).isPatient = true;
    doc::identityFor(patient).birthDate = "1988-05-12";
    r.nodes = {patient};
    return r;
  }
  const std::vector<doc::Node>& nodes() const { return editor.document().nodes; }
  // The result refers into the document's own node list, so it is not to be held across an edit.
  const doc::Node& node(const std::string& name) const { return *doc::findNode(nodes(), ids.at(name)); }
  double x(const std::string& name) const { return node(name).position.x; }

  // From the halo of `on`: a new relative, named.
  void add(const std::string& on, std::string_view kind, const std::string& name, const std::string& gender,
           const std::string& birth = "", std::optional<std::string> unionId = std::nullopt) {
    // addRelative takes no anchor person: the relative goes to whoever is selected, so the
    // selection must come first.
    editor.selectPerson(ids.at(on));
    const EditResult added =
        editor.addRelative(kind, {.firstName = name, .gender = gender, .birthDate = birth, .unionId = unionId});
    // A failed ASSERT returns from add alone, not from the test; the loop ends the walk by asking
    // HasFatalFailure after the edit.
    ASSERT_TRUE(added.changed && added.newPersonId) << name;
    ids[name] = *added.newPersonId;
  }
  // The union of two partners.
  std::string unionOf(const std::string& a, const std::string& b) const {
    // A couple is two edges, one from each partner, with the union node as their common target.
    // For Bernard and Monique, Bernard's edge to his union with Catherine finds no match and the
    // search goes on to his next one. The result is empty when the two share no union.
    for (const doc::Edge& e : editor.document().edges) {
      if (!doc::isCoupleEdge(e) || e.source != ids.at(a)) continue;
      for (const doc::Edge& f : editor.document().edges) {
        if (doc::isCoupleEdge(f) && f.target == e.target && f.source == ids.at(b)) return e.target;
      }
    }
    return "";
  }
  // The link inspector on one of the couple's lines.
  void setCouple(const std::string& a, const std::string& b,
                 const std::vector<std::pair<std::string, std::string>>& fields) {
    const std::string u = unionOf(a, b);
    for (const doc::Edge& e : editor.document().edges) {
      if (doc::isCoupleEdge(e) && e.target == u) {
        // Either partner's line will do, as both end at the union; setEdgeField then works on the
        // selected edge.
        editor.selectEdge(e.id);
        break;
      }
    }
    for (const auto& [field, value] : fields) editor.setEdgeField(field, value);
  }
};

// Persons by row, left to right.
std::map<double, std::vector<std::string>> rows(const std::vector<doc::Node>& nodes) {
  // Rows are keyed by the exact y, so persons share a row only when their heights are equal.
  // Sorting the pairs compares x first and breaks a tie by id, which keeps two snapshots
  // comparable.
  std::map<double, std::vector<std::pair<double, std::string>>> byY;
  for (const doc::Node& n : nodes) {
    if (doc::isPerson(n)) byY[n.position.y].emplace_back(n.position.x, n.id);
  }
  std::map<double, std::vector<std::string>> result;
  for (auto& [y, row] : byY) {
    std::sort(row.begin(), row.end());
    for (const auto& [x, id] : row) result[y].push_back(id);
  }
  return result;
}

TEST(LayoutWalk, EveryStepOfAnInterviewDrawsOnlyTrueTies) {
  Walk walk;
  struct Step {
    std::string what;
    std::function<void(Walk&)> edit;
    bool keepsOrder = true;  // persons it did not touch keep their order and side
  };
  // The order matters: later steps rely on the people and unions made by earlier ones.
  const std::vector<Step> steps = {
      {"father", [](Walk& w) { w.add("Élodie", doc::relative::kPere, "Bernard", "homme"); }},
      {"mother", [](Walk& w) { w.add("Élodie", doc::relative::kMere, "Catherine", "femme"); }},
      {"twin sister",
       [](Walk& w) {
         w.add("Élodie", doc::relative::kSoeur, "Julie", "femme", "1988-05-12");
         // The call names only the other end of the tie, so the twin it starts from has to be
         // selected.
         w.editor.selectPerson(w.ids.at("Élodie"));
         ASSERT_TRUE(w.editor.addTransversalRelation(w.ids.at("Julie"), "normale", "jumeaux", "").changed);
       }},
      {"brother", [](Walk& w) { w.add("Élodie", doc::relative::kFrere, "Thomas", "homme", "1991-03-02"); }},
      {"father's earlier wife", [](Walk& w) { w.add("Bernard", doc::relative::kConjoint, "Monique", "femme"); }},
      {"their son",
       [](Walk& w) {
         // Bernard has two unions by now, so the son's union is named outright.
         w.add("Bernard", doc::relative::kEnfant, "Nicolas", "homme", "1980-02-01", w.unionOf("Bernard", "Monique"));
       }},
      {"divorced",
       [](Walk& w) {
         w.setCouple("Bernard", "Monique",
                     {{"structuralType", "divorce"}, {"dateUnion", "1978"}, {"dateDivorce", "1984"}});
       }},
      {"mother's sister", [](Walk& w) { w.add("Catherine", doc::relative::kSoeur, "Sylvie", "femme", "1962"); }},
      {"partner of the patient", [](Walk& w) { w.add("Élodie", doc::relative::kConjoint, "Karim", "homme"); }},
      {"their child",
       [](Walk& w) {
         w.add("Élodie", doc::relative::kEnfant, "Inès", "femme", "2015-01-01", w.unionOf("Élodie", "Karim"));
       }},
      {"aunt's son", [](Walk& w) { w.add("Sylvie", doc::relative::kEnfant, "Marc", "homme", "1989-07-01"); }},
      {"cousins in a couple",
       [](Walk& w) {
         // Julie and Marc already stand in two sibships, as children of two sisters. Joining them
         // may reorder the row, so this step is held to the invariants only.
         w.editor.selectPerson(w.ids.at("Julie"));
         ASSERT_TRUE(w.editor.linkAsCouple(w.ids.at("Marc")).changed);
       },
       false},
      {"partner of the brother", [](Walk& w) { w.add("Thomas", doc::relative::kConjoint, "Laura", "femme"); }},
      {"distant link across the row",
       [](Walk& w) {
         w.editor.selectPerson(w.ids.at("Nicolas"));
         ASSERT_TRUE(w.editor.addTransversalRelation(w.ids.at("Thomas"), "distante", "normal", "").changed);
       }},
      {"half-sibling connectors",
       [](Walk& w) {
         w.editor.applyHalfSiblings(doc::halfSiblingConnectors(w.editor.document().nodes, w.editor.document().edges,
                                                               doc::IdCounter{w.editor.document().nextId}));
       }},
  };
  Walk& w = walk;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const auto before = rows(w.nodes());
    const double patientBefore = w.x("Élodie");
    // Signed distance from the patient: negative on the left, positive on the right.
    std::map<std::string, double> sideBefore;
    for (const doc::Node& n : w.nodes()) {
      if (doc::isPerson(n)) sideBefore[n.id] = n.position.x - patientBefore;
    }
    step.edit(w);
    if (::testing::Test::HasFatalFailure()) return;
    const layout::InvariantFaults faults = layout::checkInvariants(w.nodes(), w.editor.document().edges);
    EXPECT_EQ(faults.total(), 0) << ::testing::PrintToString(faults.details);
    if (!step.keepsOrder) continue;
    const auto after = rows(w.nodes());
    for (const auto& [y, row] : before) {
      // The new row is reduced to the persons it held before and must then equal the old one:
      // [Élodie, Julie] against [Élodie] leaves [Élodie]. Someone who left the row shortens the
      // list and fails too. A height that no longer has a row is passed over.
      std::vector<std::string> kept;
      const auto now = after.find(y);
      if (now == after.end()) continue;
      for (const std::string& id : now->second) {
        if (std::find(row.begin(), row.end(), id) != row.end()) kept.push_back(id);
      }
      EXPECT_EQ(kept, row) << "row " << y;
    }
    for (const auto& [id, side] : sideBefore) {
      if (doc::findNode(w.nodes(), id)->position.y != w.node("Élodie").position.y) continue;
      const double now = doc::findNode(w.nodes(), id)->position.x - w.x("Élodie");
      // The product is negative only when the sign has flipped: -120 before and 80 after give
      // -9600, while a zero on either side passes.
      EXPECT_GE(now * side, 0) << id << " changed sides";
    }
  }
}

}  // namespace
}  // namespace geno::editing
