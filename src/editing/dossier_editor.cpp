/*
 * Applies edits to one open genogram while keeping undo history, automatic layout, selection and
 * change report in step. Structural edits build a changed copy and pass it to commit, which
 * records the old document, swaps in the new one, lays the family out again if its shape differs,
 * and reports a whole change. Edits to one person's or one line's own data write in place and
 * report just the ids touched, so the view can redraw less. In both paths the history must receive
 * document_ before the write, or undo would return to the edited state. Reports gather in changes_
 * until takeChanges collects them, and revision_ counts the document's changes.
 */
#include "editing/dossier_editor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_set>
#include <utility>

#include "core/base/whitespace.h"
#include "core/clinical/anonymise.h"
#include "core/clinical/households.h"
#include "core/document/graph.h"
#include "core/document/normalise.h"
#include "core/exchange/genogram_file.h"
#include "core/i18n/messages.h"
#include "core/layout/search.h"

namespace geno::editing {
namespace {

// The refusal's own text fills the motif slot of the message named by key, so one alert says both
// which action failed and why.
std::string refusalAlert(std::string_view key, const doc::Refusal& refusal) {
  return i18n::translate(std::string(key), {{"motif", refusal.text()}});
}

}  // namespace

// Going from exactly the limit to one more is refused, but a document already five over may still
// be edited as long as its count does not grow. Nodes are tested first, so when both counts
// overflow the alert speaks of members.
std::optional<std::string> countLimitRefusal(const doc::Document& before, const doc::Document& after) {
  if (after.nodes.size() > exchange::limits::kNodes && after.nodes.size() > before.nodes.size()) {
    return i18n::translate("limites.ajoutMembres", {{"max", exchange::limits::kNodes}});
  }
  if (after.edges.size() > exchange::limits::kEdges && after.edges.size() > before.edges.size()) {
    return i18n::translate("limites.ajoutRelations", {{"max", exchange::limits::kEdges}});
  }
  return std::nullopt;
}

namespace {

// Positions that moved by half a unit or more on either axis.
// Orphan unions go, with their lines, after a change that may leave some.
void pruneOrphans(doc::Document& document) {
  doc::PrunedLists pruned = doc::pruneOrphanUnions(document.nodes, document.edges);
  document.nodes = std::move(pruned.nodes);
  document.edges = std::move(pruned.edges);
}

// Nodes are compared index by index, so both lists must hold them in the same order; a different
// length counts as a move. A shift from 10.0 to 10.4 is ignored, one from 10.0 to 10.5 is a move.
bool movedAny(const std::vector<doc::Node>& before, const std::vector<doc::Node>& after) {
  if (before.size() != after.size()) return true;
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (std::abs(before[i].position.x - after[i].position.x) >= 0.5 ||
        std::abs(before[i].position.y - after[i].position.y) >= 0.5)
      return true;
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Households

void DossierEditor::renameHousehold(const std::string& text) {
  if (!selectedHousehold_) return;
  // Copied before the selection is overwritten below, because the burst key is built from the name
  // the household had before this keystroke.
  const std::string oldKey = *selectedHousehold_;
  clinical::HouseholdRename renamed = clinical::renameHousehold(document_.nodes, oldKey, text);
  // The selection follows the new name even when no node changes, which is why the other branch
  // still notifies.
  selectedHousehold_ = std::move(renamed.selected);
  if (renamed.nodes != document_.nodes) {
    doc::Document next = document_;
    next.nodes = std::move(renamed.nodes);
    // A burst of typing keeps the key of the name the household had when it
    // began (the name before each keystroke changes with every keystroke).
    if (!renameBurst_ || history_.lastKey() != renameBurst_) renameBurst_ = clinical::renameCoalescingKey(oldKey);
    // Typing "Ab" then "Abc" over "A" builds the key from "A" once; at the second keystroke the
    // history's last key still equals renameBurst_, so it is reused although oldKey is now "Ab".
    // An edit recorded under another key in between starts a new burst.
    commit(std::move(next), renameBurst_);
  } else {
    notify();
  }
}

void DossierEditor::removeFromHousehold(const std::string& personId) {
  std::vector<doc::Node> nodes = clinical::removeFromHousehold(document_.nodes, personId);
  if (nodes == document_.nodes) return;
  doc::Document next = document_;
  next.nodes = std::move(nodes);
  commit(std::move(next), std::nullopt);
}

void DossierEditor::dissolveHousehold() {
  if (!selectedHousehold_) return;
  std::vector<doc::Node> nodes = clinical::dissolveHousehold(document_.nodes, *selectedHousehold_);
  // Reset after the key has been read and before commit notifies, so a listener already finds no
  // household selected. The panel closes even if no member had to change.
  selectedHousehold_.reset();
  if (nodes == document_.nodes) {
    notify();
    return;
  }
  doc::Document next = document_;
  next.nodes = std::move(nodes);
  commit(std::move(next), std::nullopt);
}

// An empty or unknown value falls through to the last return, so the cycle restarts at homme from
// whatever was stored.
std::string nextGender(std::string_view gender) {
  if (gender == doc::gender::kHomme) return std::string(doc::gender::kFemme);
  if (gender == doc::gender::kFemme) return {};
  return std::string(doc::gender::kHomme);
}

// The document is built from the record before setRecord empties the record's lists; the other
// order would open an empty genogram. No layout runs here: laidOutSignature_ stays empty until
// reconcileLayout is first called.
DossierEditor::DossierEditor(doc::DossierRecord record, Clock clock)
    : document_(doc::documentForEditing(record)), clock_(std::move(clock)) {
  setRecord(std::move(record));
}

// Replaces the dossier's own fields alone: the document, its history and the revision stay as they
// are, and the view is not notified.
void DossierEditor::setRecord(doc::DossierRecord record) {
  // Lists kept here would be stale after the first edit, and copied with
  // the record at every save.
  record.nodes = {};
  record.edges = {};
  record_ = std::move(record);
}

// ---------------------------------------------------------------------------
// Changes

void DossierEditor::notify() {
  // Calling an empty std::function throws, so an editor without a listener must be tested for.
  if (onChange) onChange();
}

// The flag and the revision are set before the notification, because a listener may read both from
// inside onChange.
void DossierEditor::changed() {
  changes_.whole = true;
  ++revision_;
  notify();
}

// The ids form a set, so twenty keystrokes in one person's record still report one person, while
// the revision grows by twenty.
void DossierEditor::personChanged(const std::string& id) {
  changes_.persons.insert(id);
  ++revision_;
  notify();
}

void DossierEditor::linesChanged(const std::vector<std::string>& ids) {
  changes_.lines.insert(ids.begin(), ids.end());
  ++revision_;
  notify();
}

// Hands over the account and leaves an empty one in its place. The very first call reports a whole
// change, since changes_ starts with that flag set.
ChangeScope DossierEditor::takeChanges() { return std::exchange(changes_, ChangeScope{}); }

// Holds what the layout is rerun for: the node count, then the id and type of the couple and
// filiation lines in list order. Three nodes and one couple line e7 of type T give "3|e7:T". Other
// links are left out, so adding one moves nobody.
std::string DossierEditor::structureSignature() const {
  std::string signature = std::to_string(document_.nodes.size());
  for (const doc::Edge& edge : document_.edges) {
    if (!doc::isCoupleEdge(edge) && !doc::isFiliationEdge(edge)) continue;
    signature += '|';
    signature += edge.id;
    signature += ':';
    signature += doc::structuralTypeOf(edge.data);
  }
  return signature;
}

bool DossierEditor::reconcileLayout() {
  std::string signature = structureSignature();
  // The signature starts with the node count and so is never empty; an empty laidOutSignature_
  // therefore forces a layout. This early return also makes repeated calls cheap.
  if (signature == laidOutSignature_) return false;
  laidOutSignature_ = std::move(signature);
  // The stored order is passed in, unlike in reorganise, which passes none to start from scratch.
  layout::LayoutResult placed =
      layout::layoutGenogram(document_.nodes, document_.edges, document_.ordreDisposition);
  // Compared before placed.ordre is moved from on the next line. The new order is kept even when
  // the positions are not.
  bool changed = document_.ordreDisposition != placed.ordre;
  document_.ordreDisposition = std::move(placed.ordre);
  // Places are taken over as a whole or not at all: if no node moved by at least half a unit, the
  // current positions stay exactly as they were.
  if (movedAny(document_.nodes, placed.places)) {
    document_.nodes = std::move(placed.places);
    changed = true;
  }
  return changed;
}

// The layout runs after the step is recorded, so its moves belong to the same step and one undo
// takes back both the edit and the new places.
void DossierEditor::commit(doc::Document next, const std::optional<std::string>& key) {
  history_.record(document_, key, clock_());
  document_ = std::move(next);
  reconcileLayout();
  changed();
}

void DossierEditor::restore(doc::Document document) {
  document_ = std::move(document);
  // Undoing a structural edit changes the signature again, so the layout may run on the restored
  // document. It records nothing, which leaves the redo path intact.
  reconcileLayout();
  // What was selected may be gone.
  if (selectedPerson_ && !doc::findNode(document_.nodes, *selectedPerson_)) selectedPerson_.reset();
  if (selectedEdge_ && !doc::findEdge(document_.edges, *selectedEdge_)) selectedEdge_.reset();
  if (renaming_ && !doc::findNode(document_.nodes, *renaming_)) renaming_.reset();
  changed();
}

// The current document goes to the history along with the request. When there is no step to go
// back to, nothing is restored and the view is not notified.
void DossierEditor::undo() {
  if (auto previous = history_.undo(document_)) restore(std::move(*previous));
}

void DossierEditor::redo() {
  if (auto next = history_.redo(document_)) restore(std::move(*next));
}

// Turns a computed change into a new document, or into an alert with document_ untouched. All the
// work happens on a copy, so the refusal for size can still drop it at the end.
EditResult DossierEditor::applyStructure(const doc::Outcome<doc::StructureChange>& outcome, std::string_view alertKey,
                                         bool prune) {
  if (!outcome) return {false, refusalAlert(alertKey, outcome.refusal()), std::nullopt};
  const doc::StructureChange& change = outcome.value();
  doc::Document next = document_;
  // The counter has moved past the ids given to the new nodes and lines; without storing it, the
  // next addition would hand out the same ids again.
  next.nextId = change.counter.value;
  next.nodes.insert(next.nodes.end(), change.newNodes.begin(), change.newNodes.end());
  // Removal comes before the new lines are appended, so a new line that reuses a removed id would
  // survive.
  const std::unordered_set<std::string> removed(change.removedEdgeIds.begin(), change.removedEdgeIds.end());
  std::erase_if(next.edges, [&](const doc::Edge& e) { return removed.contains(e.id); });
  next.edges.insert(next.edges.end(), change.newEdges.begin(), change.newEdges.end());
  if (prune) pruneOrphans(next);
  // Counted after pruning, so that unions and lines about to disappear do not weigh against the
  // limit.
  if (auto motif = countLimitRefusal(document_, next)) {
    return {false, i18n::translate(std::string(alertKey), {{"motif", *motif}}), std::nullopt};
  }
  commit(std::move(next), std::nullopt);
  return {true, std::nullopt, change.newPersonId};
}

EditResult DossierEditor::addRelative(std::string_view kind, const doc::RelativeFields& fields) {
  // Without a selected person the result is unchanged and carries no alert: there is nothing to
  // tell the user.
  if (!selectedPerson()) return {};
  return applyStructure(doc::addRelative(kind, *selectedPerson_, fields, document_.nodes, document_.edges,
                                         doc::IdCounter{document_.nextId}),
                        "canevas.err.ajoutRelation", false);
}

EditResult DossierEditor::quickAdd(std::string_view kind, const doc::RelativeFields& fields) {
  EditResult result = addRelative(kind, fields);
  // A refused addition leaves the selection and the inline naming where they were. After a
  // successful one, commit has already notified with the old selection, so a second notification
  // is needed to show the new person.
  if (result.changed && result.newPersonId) {
    selectedPerson_ = result.newPersonId;
    selectedEdge_.reset();
    renaming_ = result.newPersonId;
    notify();
  }
  return result;
}

EditResult DossierEditor::linkAsCouple(const std::string& other) {
  if (!selectedPerson()) return {};
  return applyStructure(doc::makeCouple(*selectedPerson_, other, document_.nodes, document_.edges,
                                        doc::IdCounter{document_.nextId}),
                        "canevas.err.creerCouple", false);
}

EditResult DossierEditor::addTransversalRelation(const std::string& other, std::string_view quality,
                                                 std::string_view structuralType, std::string_view direction) {
  if (!selectedPerson()) return {};
  return applyStructure(doc::linkPersons(*selectedPerson_, other, quality, document_.nodes, document_.edges,
                                         doc::IdCounter{document_.nextId}, structuralType, direction),
                        "canevas.err.creerLien", false);
}

// Works on the two ids given, whatever is selected. It asks for pruning because the lines it
// replaces may leave a union point with nothing attached.
EditResult DossierEditor::attachChild(const std::string& parentId, const std::string& childId,
                                      std::optional<std::string> unionId) {
  return applyStructure(doc::attachChild(parentId, childId, std::move(unionId), document_.nodes, document_.edges,
                                         doc::IdCounter{document_.nextId}),
                        "canevas.err.rattacher", true);
}

// ---------------------------------------------------------------------------
// Person fields

bool DossierEditor::changePerson(const std::string& id, const std::optional<std::string>& key,
                                 const std::function<void(doc::Node&)>& change) {
  // Requires a person, so the id of a union point finds nothing and returns false.
  const auto it = std::find_if(document_.nodes.begin(), document_.nodes.end(),
                               [&](const doc::Node& n) { return n.id == id && doc::isPerson(n); });
  if (it == document_.nodes.end()) return false;
  // The person alone is copied and compared: a keystroke costs the size of
  // one record, not of the genogram (the history copies the document only
  // when a new step begins).
  doc::Node updated = *it;
  change(updated);
  // An edit that ends in an equal record leaves no undo step and no new revision; callers use the
  // false result to decide whether they still have to notify.
  if (updated == *it) return false;
  history_.record(document_, key, clock_());
  *it = std::move(updated);
  personChanged(id);
  return true;
}

void DossierEditor::setGender(const std::string& gender) { updatePersonField("identity", "gender", gender); }

void DossierEditor::togglePin() {
  if (const doc::Node* person = selectedPerson()) updatePersonField("pinned", "", !doc::isPinned(*person));
}

void DossierEditor::startRenaming() {
  if (!selectedPerson()) return;
  renaming_ = selectedPerson_;
  notify();
}

void DossierEditor::commitName(const std::string& personId, const std::string& text) {
  // Trimmed here, unlike the texts written by updatePersonField. A text of blanks becomes empty
  // and clears the first name.
  const std::string name(trimWhiteSpace(text));
  // Cleared before the change, because changePerson notifies by itself and the view must then
  // already see the field closed.
  renaming_.reset();
  // Without a change, only the field closes.
  if (!changePerson(personId, "inline-name:" + personId, [&](doc::Node& n) { doc::identityFor(n).firstName = name; }))
    notify();
}

void DossierEditor::cancelName() {
  if (!renaming_) return;
  renaming_.reset();
  notify();
}

// ---------------------------------------------------------------------------
// The person record

void DossierEditor::updatePersonField(std::string_view group, std::string_view field, PersonFieldValue value) {
  const doc::Node* person = selectedPerson();
  if (!person) return;
  // A copy, since person points into document_ and the node it belongs to is overwritten during
  // the change, while the id is still needed for the report.
  const std::string id = person->id;
  const std::string key = "n:" + id + ":" + std::string(group) + ":" + std::string(field);
  // At most one of these three pointers is set, by the kind of value held. A value of the wrong
  // kind, such as a text for isDeceased, matches no branch and is not written.
  const std::string* text = std::get_if<std::string>(&value);
  const bool* flag = std::get_if<bool>(&value);
  const auto* list = std::get_if<std::vector<std::string>>(&value);
  changePerson(id, key, [&](doc::Node& node) {
    doc::PersonMetadata& metadata = doc::metadataFor(node);
    if (group == "household" && text) metadata.household = *text;
    else if (group == "clinicalNotes" && text) metadata.clinicalNotes = *text;
    else if (group == "pinned" && flag) metadata.pinned = *flag;
    if (group != "identity") return;
    doc::Identity& identity = doc::identityFor(node);
    // Conditions are put in canonical order before the comparison in changePerson, so ticking the
    // same ones in another order is no change.
    if (field == "isDeceased" && flag) identity.isDeceased = *flag;
    else if (field == "clinical" && list) identity.clinical = doc::canonicalClinical(*list);
    if (!text) return;
    if (field == "firstName") identity.firstName = *text;
    else if (field == "lastName") identity.lastName = *text;
    else if (field == "gender") identity.gender = *text;
    else if (field == "genderHistory") identity.genderHistory = *text;
    else if (field == "lifeSymbol") identity.lifeSymbol = *text;
    else if (field == "birthDate") identity.birthDate = *text;
    else if (field == "deathDate") identity.deathDate = *text;
    else if (field == "manualAge") identity.manualAge = *text;
  });
}

void DossierEditor::setPatient(bool patient) {
  const doc::Node* person = selectedPerson();
  if (!person) return;
  const std::string id = person->id;
  doc::Document next = document_;
  for (doc::Node& node : next.nodes) {
    if (!doc::isPerson(node)) continue;
    // Ticking clears the flag on other persons, unticking writes the selected one alone. Asking
    // isPatient first keeps metadataFor, which gives write access, away from persons who need no
    // change.
    if (node.id == id) doc::metadataFor(node).isPatient = patient;
    else if (patient && doc::isPatient(node)) doc::metadataFor(node).isPatient = false;
  }
  if (next == document_) return;
  // The title and everyone's ring may change: the whole genogram is redrawn.
  commit(std::move(next), std::nullopt);
}

// ---------------------------------------------------------------------------
// Deletion

std::optional<DeletionQuestion> DossierEditor::personDeletion() const {
  const doc::Node* person = selectedPerson();
  if (!person) return std::nullopt;
  const std::size_t n = static_cast<std::size_t>(std::count_if(
      document_.edges.begin(), document_.edges.end(),
      [&](const doc::Edge& e) { return e.source == person->id || e.target == person->id; }));
  std::string name = doc::fullName(doc::identityOf(*person));
  // The confirmation must not reveal a name the canvas is hiding, so active anonymity uses the
  // same neutral wording as a person without a name.
  if (name.empty() || clinical::isActiveAnonymity(anonymityMode_)) name = i18n::translate("canevas.supprimer.cettePersonne");
  if (n == 0) return DeletionQuestion{i18n::translate("canevas.supprimer.confirme", {{"nom", name}}), 0};
  return DeletionQuestion{
      i18n::translate("canevas.supprimer.confirmeAvecLiens", {{"nom", name}, {"n", static_cast<double>(n)}}), n};
}

void DossierEditor::deleteSelectedPerson() {
  const doc::Node* person = selectedPerson();
  if (!person) return;
  // Copied because person points into document_, which commit replaces.
  const std::string id = person->id;
  doc::Document next = document_;
  std::erase_if(next.nodes, [&](const doc::Node& n) { return n.id == id; });
  std::erase_if(next.edges, [&](const doc::Edge& e) { return e.source == id || e.target == id; });
  // Runs once the person's lines are gone, since it is their removal that can leave a union
  // orphaned.
  pruneOrphans(next);
  // Must precede commit, whose notification would otherwise reach the view with a selected id that
  // no longer exists.
  clearSelection();
  commit(std::move(next), std::nullopt);
}

// A rehearsal of deleteSelectedEdge on a copy of the lines: the selected one is taken out, then
// pruning tells how many more would fall. The count excludes the selected line itself, and the
// document is not changed.
std::optional<DeletionQuestion> DossierEditor::edgeDeletion() const {
  if (!selectedEdge_ || !doc::findEdge(document_.edges, *selectedEdge_)) return std::nullopt;
  std::vector<doc::Edge> candidates = document_.edges;
  std::erase_if(candidates, [&](const doc::Edge& e) { return e.id == *selectedEdge_; });
  const std::size_t m = doc::pruneOrphanUnions(document_.nodes, candidates).removedEdgeIds.size();
  if (m == 0) return DeletionQuestion{i18n::translate("canevas.supprimerLien.confirme"), 0};
  return DeletionQuestion{
      i18n::translate("canevas.supprimerLien.confirmeAvecCascade", {{"n", static_cast<double>(m)}}), m};
}

void DossierEditor::deleteSelectedEdge() {
  if (!selectedEdge_ || !doc::findEdge(document_.edges, *selectedEdge_)) return;
  doc::Document next = document_;
  std::erase_if(next.edges, [&](const doc::Edge& e) { return e.id == *selectedEdge_; });
  pruneOrphans(next);
  selectedEdge_.reset();
  commit(std::move(next), std::nullopt);
}

// ---------------------------------------------------------------------------
// The selected line's fields

void DossierEditor::setEdgeField(std::string_view field, const std::string& value) {
  if (!selectedEdge_) return;
  const doc::Edge* edge = doc::findEdge(document_.edges, *selectedEdge_);
  if (!edge) return;
  using Slot = std::optional<std::string> doc::EdgeData::*;
  // The member pointer lets one loop write whichever field was named. bothHalves says whether a
  // couple's other half must follow, and undoKey whether successive writes may merge.
  struct Field {
    std::string_view name;
    Slot slot;
    bool bothHalves;
    std::string_view undoKey;  // empty: a step of its own
  };
  static constexpr std::array<Field, 12> kFields = {{
      {"structuralType", &doc::EdgeData::structuralType, true, ""},
      {"filiationKind", &doc::EdgeData::filiationKind, false, ""},
      {"consanguinity", &doc::EdgeData::consanguinity, true, ""},
      {"emotionalType", &doc::EdgeData::emotionalType, true, ""},
      {"direction", &doc::EdgeData::direction, false, ""},
      {"dateUnion", &doc::EdgeData::dateUnion, true, "dateUnion"},
      {"dateSeparation", &doc::EdgeData::dateSeparation, true, "dateSeparation"},
      {"dateDivorce", &doc::EdgeData::dateDivorce, true, "dateDivorce"},
      {"dateDebut", &doc::EdgeData::dateDebut, true, "dateDebut"},
      {"dateFin", &doc::EdgeData::dateFin, true, "dateFin"},
      {"eventLabel", &doc::EdgeData::eventLabel, true, "label"},
      {"clinicalNotes", &doc::EdgeData::clinicalNotes, true, "notes"},
  }};
  const auto it = std::find_if(kFields.begin(), kFields.end(), [&](const Field& f) { return f.name == field; });
  // A name outside the table is ignored before anything is recorded.
  if (it == kFields.end()) return;
  // Only a couple edge has a second half; a filiation or a link stands alone.
  const doc::Edge* partner = it->bothHalves && doc::isCoupleEdge(*edge) ? doc::partnerEdge(document_.edges, *edge) : nullptr;
  std::vector<std::size_t> written;
  // Pointers are turned into indexes by their distance from the start of document_.edges, so both
  // must point into that list. A half that already holds the value is skipped; an unset slot
  // differs from any text, even an empty one, and is written.
  for (const doc::Edge* line : {edge, partner}) {
    if (line && line->data.*(it->slot) != value) written.push_back(static_cast<std::size_t>(line - document_.edges.data()));
  }
  if (written.empty()) return;
  // The key carries the selected line's id even when both halves are written, so typing a union
  // date on line e7 stays under "e:e7:dateUnion".
  const std::optional<std::string> key =
      it->undoKey.empty() ? std::nullopt : std::optional<std::string>("e:" + edge->id + ":" + std::string(it->undoKey));
  // The lines alone are written: the history copies the document only when
  // a new step begins.
  history_.record(document_, key, clock_());
  bool treeChanged = false;
  std::vector<std::string> ids;
  for (std::size_t i : written) {
    doc::Edge& line = document_.edges[i];
    // Read before the write, because the new value may itself turn the line into a filiation or
    // out of one.
    const bool filiation = doc::isFiliationEdge(line);
    line.data.*(it->slot) = value;
    // Kinship and the family's branches follow the filiation lines.
    treeChanged = treeChanged || doc::isFiliationEdge(line) != filiation;
    ids.push_back(line.id);
  }
  // A new structural type lays the family out again (no undo step of its own).
  const bool moved = reconcileLayout();
  // A narrow report is enough only if nobody moved and no line entered or left the filiations;
  // otherwise what is drawn around the line is out of date too.
  if (moved || treeChanged) changed();
  else linesChanged(ids);
}

EditResult DossierEditor::addAffectiveLink(const std::string& a, const std::string& b, std::string_view quality) {
  // Kept in a variable because the new line's id is read from it after the change has been
  // applied.
  const auto outcome =
      doc::linkPersons(a, b, quality, document_.nodes, document_.edges, doc::IdCounter{document_.nextId});
  const EditResult result = applyStructure(outcome, "canevas.err.creerLien", false);
  // A change may succeed without creating a line, and front() on an empty list is undefined.
  if (result.changed && !outcome.value().newEdges.empty()) {
    // The inspector moves onto the new link.
    selectEdge(outcome.value().newEdges.front().id);
    notify();
  }
  return result;
}

// ---------------------------------------------------------------------------
// Chronologies

void DossierEditor::applyTimeline(const doc::TimelineOwner& owner, std::optional<doc::TimelineEdit> edit) {
  // No edit means nothing to apply: no undo step and no notification.
  if (!edit) return;
  const std::optional<std::string> key = edit->undoKey.empty() ? std::nullopt : std::optional(edit->undoKey);
  if (owner.kind == doc::TimelineOwner::Kind::kPerson) {
    // Typing in a person's entry changes that person alone (see changePerson).
    if (const doc::Node* edited = doc::findNode(edit->document.nodes, owner.id))
      changePerson(owner.id, key, [&](doc::Node& node) { node = *edited; });
    return;
  }
  // A line's chronology changes that line, or both halves of a couple.
  if (edit->document.nodes.size() != document_.nodes.size() || edit->document.edges.size() != document_.edges.size() ||
      edit->document.nextId != document_.nextId) {
    // A different count or id counter means more than one line's data changed, so the full path
    // with its layout is taken. Past this test the two edge lists have equal length and can be
    // compared by index.
    commit(std::move(edit->document), key);
    return;
  }
  std::vector<std::size_t> written;
  for (std::size_t i = 0; i < document_.edges.size(); ++i) {
    if (edit->document.edges[i] != document_.edges[i]) written.push_back(i);
  }
  // The same id shows that both lists hold the same line at this index, and the same structural
  // type that the layout signature cannot have changed through it.
  const auto sameLine = [&](std::size_t i) {
    return edit->document.edges[i].id == document_.edges[i].id &&
           edit->document.edges[i].data.structuralType == document_.edges[i].data.structuralType;
  };
  // The narrow path needs at least one changed line, all of them comparable, and untouched nodes.
  // Otherwise the whole document is committed, or nothing happens if it is equal to the current
  // one.
  if (written.empty() || !std::all_of(written.begin(), written.end(), sameLine) ||
      edit->document.nodes != document_.nodes) {
    if (edit->document != document_) commit(std::move(edit->document), key);
    return;
  }
  history_.record(document_, key, clock_());
  std::vector<std::string> ids;
  for (std::size_t i : written) {
    // Moved in after the history has seen the old lines; the id is then read from document_, as
    // the source has been emptied.
    document_.edges[i] = std::move(edit->document.edges[i]);
    ids.push_back(document_.edges[i].id);
  }
  linesChanged(ids);
}

void DossierEditor::addTimelineEvent(const doc::TimelineOwner& owner) {
  applyTimeline(owner, doc::addTimelineEvent(document_, owner, clock_()));
}

void DossierEditor::updateTimelineEvent(const doc::TimelineOwner& owner, std::size_t position, std::string_view field,
                                        const std::string& value) {
  applyTimeline(owner, doc::updateTimelineEvent(document_, owner, position, field, value));
}

void DossierEditor::deleteTimelineEvent(const doc::TimelineOwner& owner, std::size_t position) {
  applyTimeline(owner, doc::deleteTimelineEvent(document_, owner, position));
}

// ---------------------------------------------------------------------------
// Whole genogram

void DossierEditor::beginDrag() { history_.record(document_, std::nullopt, clock_()); }

// Records no undo step: the caller opens the drag with beginDrag, and all the moves that follow
// fall under that step.
void DossierEditor::moveNode(const std::string& id, doc::Position position) {
  // A NaN never equals itself, so it would pass the equality test below and enter the document as
  // a position.
  if (!std::isfinite(position.x) || !std::isfinite(position.y)) return;
  for (doc::Node& node : document_.nodes) {
    if (node.id != id) continue;
    // A pointer that has not moved the node creates no revision, hence no redraw or save.
    if (node.position == position) return;
    node.position = position;
    changed();
    return;
  }
}

void DossierEditor::reorganise() {
  // Recorded unconditionally, so a reorganisation that moves nobody still counts as an undo step.
  history_.record(document_, std::nullopt, clock_());
  layout::LayoutResult placed = layout::layoutGenogram(document_.nodes, document_.edges, std::nullopt);
  document_.nodes = std::move(placed.places);
  document_.ordreDisposition = std::move(placed.ordre);
  // Marks this structure as laid out; otherwise the next commit would run the layout again
  // although the family had not changed shape.
  laidOutSignature_ = structureSignature();
  changed();
}

void DossierEditor::replaceDocument(doc::Document document) {
  // The file's positions are not this dossier's: the layout places the
  // imported family even when its structure is the one already open.
  laidOutSignature_.clear();
  commit(std::move(document), std::nullopt);
}

// Computes the plan without touching the document. Its ids are drawn from the current counter, so
// they are valid for the document as it is now.
doc::HalfSiblingConnectors DossierEditor::planHalfSiblings() const {
  return doc::halfSiblingConnectors(document_.nodes, document_.edges, doc::IdCounter{document_.nextId});
}

// The plan must come from the document still open. If another edit used the counter in between,
// storing the plan's counter could move nextId back and its new lines could repeat ids already
// given.
void DossierEditor::applyHalfSiblings(const doc::HalfSiblingConnectors& plan) {
  doc::Document next = document_;
  next.nextId = plan.counter.value;
  const std::unordered_set<std::string> retirees(plan.retirees.begin(), plan.retirees.end());
  // Retired lines leave before the new connectors are appended, and both fall within the single
  // undo step that commit records.
  std::erase_if(next.edges, [&](const doc::Edge& e) { return retirees.contains(e.id); });
  next.edges.insert(next.edges.end(), plan.newEdges.begin(), plan.newEdges.end());
  commit(std::move(next), std::nullopt);
}

}  // namespace geno::editing
