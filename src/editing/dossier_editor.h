#pragma once

// The editing state of one open dossier, without any widget: the document
// and its undo history, the selection, the inline naming, the linking mode,
// and every change the canvas, the halo and the menus ask for. Each change
// records its undo step first, then replaces the lists; when the family's
// structure changed the automatic layout places the family again (that pass
// is no undo step). The dossier view listens to `onChange` to redraw and
// save.
//
// Refusals never change anything: they come back as the alert text to show.

#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <variant>
#include <vector>

#include "editing/history.h"
#include "core/clinical/analysis.h"
#include "core/clinical/layers.h"
#include "core/base/iso_time.h"
#include "core/document/kinship_operations.h"
#include "core/document/model.h"
#include "core/document/timeline.h"

namespace geno::editing {

// A value of the person record: a text, a flag, or the list of clinical
// conditions.
using PersonFieldValue = std::variant<std::string, bool, std::vector<std::string>>;

// What the last changes of the document touched, since the view last looked:
// only some persons' records (names, dates, notes …) and some lines' own data
// (a type that moved nobody, a quality, dates, notes …), or more (the
// structure, positions, an undo …), which the view redraws whole.
struct ChangeScope {
  bool whole = false;
  std::unordered_set<std::string> persons;
  std::unordered_set<std::string> lines;
};

// A link waiting for its second person: kind "union" makes a couple,
// otherwise `value` is the quality of a transversal link and `direction` the
// first person's role in it.
struct PendingLink {
  std::string kind;
  std::string value;
  std::string direction;
  std::string label;
};

// What the side panels show. The inspectors and the household panel stand
// over the canvas against its right edge; the analysis and layers panels
// stand beside it. At most one of each kind shows at a time.
enum class OverlayPanel { None, Person, Link, Household };
enum class ColumnPanel { None, Analysis, Layers };

struct ShownPanels {
  OverlayPanel overlay = OverlayPanel::None;
  ColumnPanel column = ColumnPanel::None;
};

// Why a change that adds persons, unions or lines may not be made: the
// genogram file holds at most so many of each, and a dossier past them could
// be neither exported nor read back. Nothing when the change stays within
// them, or does not add to a count already past its limit.
std::optional<std::string> countLimitRefusal(const doc::Document& before, const doc::Document& after);

struct EditResult {
  bool changed = false;
  std::optional<std::string> alert;  // a refusal, translated
  std::optional<std::string> newPersonId;
};

// The confirmation asked before a deletion; `cascade` counts the lines that
// disappear with it.
struct DeletionQuestion {
  std::string text;
  std::size_t cascade = 0;
};

class DossierEditor {
 public:
  DossierEditor(doc::DossierRecord record, Clock clock);

  // Called after every change of the document (edits, undo, drags, layout)
  // and of what is shown (selection, naming, modes); `revision` tells the two
  // apart.
  std::function<void()> onChange;

  // The dossier's own fields (names, dates, export date …); its lists of
  // nodes and edges are left empty: the document holds them.
  const doc::DossierRecord& record() const { return record_; }
  void setRecord(doc::DossierRecord record);
  const doc::Document& document() const { return document_; }
  const UndoHistory& history() const { return history_; }
  // Grows by one at each change of the document.
  std::uint64_t revision() const { return revision_; }

  // ---- selection
  const std::optional<std::string>& selectedPersonId() const { return selectedPerson_; }
  const std::optional<std::string>& selectedEdgeId() const { return selectedEdge_; }
  const std::optional<std::string>& renamingPersonId() const { return renaming_; }
  void selectPerson(const std::string& id);
  // A union point stands for its couple line: the one at "union-right", else "union-left".
  void selectUnion(const std::string& id);
  void selectEdge(const std::string& id);
  void clearSelection();
  const doc::Node* selectedPerson() const;

  // ---- side panels: which one shows is decided here and nowhere else
  ShownPanels shownPanels() const;
  bool inspectorOpen() const { return inspectorOpen_; }
  // Opens the person inspector on the selected person; closes the analysis
  // and layers panels.
  void openInspector();
  void closeInspector();
  bool analysisOpen() const { return analysisOpen_; }
  // Opening the analysis or the layers panel closes the inspector and the other one.
  void setAnalysisOpen(bool open);
  bool layersOpen() const { return layersOpen_; }
  void setLayersOpen(bool open);
  // The household whose panel is open (its trimmed label). Selecting one
  // clears the selection and closes the inspector.
  const std::optional<std::string>& selectedHousehold() const { return selectedHousehold_; }
  void selectHousehold(const std::string& key);
  void closeHousehold();

  // ---- how names are shown ("aucun", "initiales", "codes") and event badges
  const std::string& anonymityMode() const { return anonymityMode_; }
  void setAnonymityMode(std::string mode);
  bool eventsVisible() const { return eventsVisible_; }
  void setEventsVisible(bool visible);

  // ---- folded branches (view state, never stored)
  const clinical::FoldedSet& folded() const { return folded_; }
  // The branches of the genogram, worked out once per revision.
  const clinical::LayerTree& layers() const;
  // The nodes the folded branches hide from the canvas.
  std::unordered_set<std::string> hiddenNodes() const;
  // The branch that hangs on the selected person, if any.
  std::optional<clinical::Layer> selectedLayer() const;
  // Folds or unfolds it; the selection goes when it falls inside.
  void toggleSelectedLayer();

  // ---- linking mode
  const std::optional<PendingLink>& linking() const { return linking_; }
  const std::optional<std::string>& linkingMessage() const { return linkingMessage_; }
  void startLink(PendingLink link);
  void endLink();
  // The second person designated while linking: makes the link and ends the
  // mode, or keeps it on with the refusal as its message.
  EditResult designate(const std::string& personId);

  // ---- changes of the family (the selected person is the first one)
  EditResult addRelative(std::string_view kind, const doc::RelativeFields& fields);
  // Adds and selects the new person, its first name open for typing.
  EditResult quickAdd(std::string_view kind, const doc::RelativeFields& fields);
  EditResult linkAsCouple(const std::string& other);
  EditResult addTransversalRelation(const std::string& other, std::string_view quality,
                                    std::string_view structuralType, std::string_view direction);
  EditResult attachChild(const std::string& parentId, const std::string& childId, std::optional<std::string> unionId);

  // ---- person fields
  void setGender(const std::string& gender);
  void togglePin();
  void startRenaming();
  void commitName(const std::string& personId, const std::string& text);
  void cancelName();

  // ---- the person record (the inspector writes through these)
  // Writes one field of the selected person: group "identity" (firstName,
  // lastName, gender, genderHistory, lifeSymbol, birthDate, deathDate,
  // manualAge: text; isDeceased: flag; clinical: conditions, kept in their
  // canonical order), "household" or "clinicalNotes" (text, no field), or
  // "pinned" (flag, no field). Its undo key is "n:<id>:<group>:<field>", so
  // that a burst of typing in one field is one step. Texts are stored as typed.
  void updatePersonField(std::string_view group, std::string_view field, PersonFieldValue value);
  // Ticking makes the selected person the only patient; unticking leaves the
  // genogram without one. Nobody moves.
  void setPatient(bool patient);
  // What changed since the last call, which starts a new account.
  ChangeScope takeChanges();

  // ---- deletion
  std::optional<DeletionQuestion> personDeletion() const;
  void deleteSelectedPerson();
  std::optional<DeletionQuestion> edgeDeletion() const;
  void deleteSelectedEdge();

  // ---- the selected line's fields (the link inspector)
  // Writes one field of the selected line. A couple's values
  // ("structuralType", "emotionalType", "consanguinity", the dates,
  // "eventLabel", "clinicalNotes") go to both halves of the union in one
  // step; "filiationKind" and "direction" to the line alone. Typed fields
  // carry the undo key "e:<line id>:" + the date's name, "label" or "notes",
  // so that a burst of typing is undone at once. Any other field is ignored.
  // Only the written lines are copied; a new structural type lays the family
  // out again, and when that moves nobody and the line keeps its place in the
  // family tree, only the line is redrawn.
  void setEdgeField(std::string_view field, const std::string& value);
  // The emotional link from a to b that shows a quality the selected line
  // cannot draw; selected once made.
  EditResult addAffectiveLink(const std::string& a, const std::string& b, std::string_view quality);

  // ---- chronologies of persons and lines (a couple's on both halves)
  void addTimelineEvent(const doc::TimelineOwner& owner);
  void updateTimelineEvent(const doc::TimelineOwner& owner, std::size_t position, std::string_view field,
                           const std::string& value);
  void deleteTimelineEvent(const doc::TimelineOwner& owner, std::size_t position);

  // ---- whole genogram
  void undo();
  void redo();
  // A drag is one undo step: recorded when it starts.
  void beginDrag();
  void moveNode(const std::string& id, doc::Position position);
  // The automatic layout of the whole family from scratch, one undo step.
  void reorganise();
  // Replaces the genogram (an import), one undo step.
  void replaceDocument(doc::Document document);
  // The half-sibling connectors to draw, for the view to confirm and back up.
  doc::HalfSiblingConnectors planHalfSiblings() const;
  void applyHalfSiblings(const doc::HalfSiblingConnectors& plan);

  // ---- analysis: worked out only while its panel is open, once per change
  // The newest analysis; none while the panel is closed.
  const clinical::AnalysisResult* analysis() const;
  // The item whose persons stand out alone on the canvas, if any.
  const std::optional<std::string>& isolatedItem() const { return isolated_; }
  // Clicking an item isolates it, clicking it again releases it.
  void toggleIsolation(const std::string& key);
  // False when nothing was isolated.
  bool releaseIsolation();

  // ---- folding branches
  // Folds or unfolds the branch hanging on this person; a selection inside
  // it goes, and the inspector with it.
  void toggleLayer(const std::string& attacheId);
  void unfoldAll();
  // How many of the folded branches still exist.
  std::size_t foldedCount() const;

  // ---- the household whose panel is open
  // Every member takes the new name as typed (a burst of typing is one undo
  // step); the name of another household merges the two; a blank name
  // empties the household and closes its panel.
  void renameHousehold(const std::string& text);
  void removeFromHousehold(const std::string& personId);
  // Every member leaves; nobody is deleted.
  void dissolveHousehold();

  // The layout order and positions after a change of structure; public for
  // the view's first display. True when the positions or the order changed.
  bool reconcileLayout();

 private:
  // Records the undo step, sets the document, lays out when the structure
  // changed, and tells the view.
  void commit(doc::Document next, const std::optional<std::string>& key);
  void restore(doc::Document document);
  EditResult applyStructure(const doc::Outcome<doc::StructureChange>& outcome, std::string_view alertKey,
                            bool prune);
  // Changes one person under an undo key; false when nothing changed. Only
  // that person is touched: no layout, the view redraws what depends on it.
  bool changePerson(const std::string& id, const std::optional<std::string>& key,
                    const std::function<void(doc::Node&)>& change);
  // A chronology edit: a person's changes that person alone.
  void applyTimeline(const doc::TimelineOwner& owner, std::optional<doc::TimelineEdit> edit);
  // The document changed: a new revision, to draw and to save.
  void changed();
  // Only this person's record changed.
  void personChanged(const std::string& id);
  // Only these lines' own data changed: the family keeps its shape and
  // nobody moved.
  void linesChanged(const std::vector<std::string>& ids);
  // Only what is shown changed (selection, naming, modes).
  void notify();
  std::string structureSignature() const;

  doc::DossierRecord record_;
  doc::Document document_;
  Clock clock_;
  UndoHistory history_;
  std::uint64_t revision_ = 0;
  std::string laidOutSignature_;
  std::optional<std::string> selectedPerson_;
  std::optional<std::string> selectedEdge_;
  std::optional<std::string> renaming_;
  clinical::FoldedSet folded_;
  std::optional<std::string> isolated_;
  std::optional<std::string> renameBurst_;
  mutable std::optional<clinical::AnalysisResult> analysis_;
  mutable clinical::AnalysisMemo analysisMemo_;
  mutable std::uint64_t analysisRevision_ = 0;
  mutable std::string analysisLanguage_;
  mutable std::optional<clinical::LayerTree> layers_;
  mutable std::uint64_t layersRevision_ = 0;
  bool inspectorOpen_ = false;
  bool analysisOpen_ = false;
  bool layersOpen_ = false;
  std::optional<std::string> selectedHousehold_;
  std::string anonymityMode_ = "aucun";
  bool eventsVisible_ = true;
  std::optional<PendingLink> linking_;
  std::optional<std::string> linkingMessage_;
  ChangeScope changes_{true, {}, {}};
};

// The next gender of the halo's cycle: homme → femme → none → homme.
std::string nextGender(std::string_view gender);

}  // namespace geno::editing
