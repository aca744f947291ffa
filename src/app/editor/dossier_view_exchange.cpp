// The dossier view's exchange actions: the backup file exported, the print
// preview, the image, SVG and events page, the copy to a new dossier, the
// import of a genogram file, and the half-sibling lines, each through the
// view's own dialogs.

#include "app/editor/dossier_view.h"

#include <utility>

#include "app/editor/actions_menu.h"
#include "app/editor/canvas_view.h"
#include "app/editor/duplicate_dialog.h"
#include "app/editor/save_queue.h"
#include "app/kit/dialogs.h"
#include "app/kit/file_dialogs.h"
#include "app/output/events_page.h"
#include "app/output/print_preview.h"
#include "app/session/responsive_file_vault.h"
#include "app/session/session.h"
#include "core/clinical/anonymise.h"
#include "core/document/graph.h"
#include "core/document/model_json.h"
#include "core/exchange/file_flows.h"
#include "core/exchange/genogram_file.h"
#include "editing/display_lists.h"
#include "platform/host/host_files.h"

namespace geno::app::editor {
namespace {

// Questions, the password prompt and messages of the exchange flows, in the
// view's own dialogs.
class ViewFlowDialogs : public exchange::FlowDialogs {
 public:
  // Both the parent and the dialogs are borrowed. The dialogs are held by reference, so the object
  // must not outlive the view that lends them; the actions below keep it on their own stack for
  // the length of one flow.
  ViewFlowDialogs(QWidget* parent, const ViewDialogs& dialogs) : parent_(parent), dialogs_(dialogs) {}
  bool confirm(const std::string& question) override {
    return dialogs_.confirm(parent_, QString::fromStdString(question));
  }
  std::optional<std::string> askPassword(const std::string& message) override {
    // The qualified name is required: inside this class a plain askPassword would find this
    // member, whose parameters do not fit the call.
    return app::askPassword(parent_, QString::fromStdString(message));
  }
  void showMessage(const std::string& message) override { dialogs_.alert(parent_, QString::fromStdString(message)); }
  // The line is passed as an argument, not as the format, so a percent sign in it is printed as it
  // stands.
  void console(const std::string& line) override { qWarning("%s", line.c_str()); }

 private:
  QWidget* parent_;
  const ViewDialogs& dialogs_;
};

// The save dialog of the desktop program, then an atomic write.
class SaveDialogDestination : public exchange::ExportDestination {
 public:
  explicit SaveDialogDestination(QWidget* parent) : parent_(parent) {}
  Result deliver(const std::string& fileName, const std::string& text) override {
    const QString path = chooseFileToSave(parent_, QString::fromStdString(fileName),
                                          app::text("natif.filtre") + QStringLiteral(" (*.json)"), QStringLiteral("json"));
    // An empty path means that no file was chosen. It is reported as cancelled rather than failed,
    // and nothing is written.
    if (path.isEmpty()) return {Delivery::kCancelled, {}, {}};
    // A returned error is the failure case; it is handed on twice, raw and as the message worded
    // for the user.
    if (auto error = platform::writeTextFile(path.toStdString(), text))
      return {Delivery::kFailed, *error, writeFailureMessage(*error).toStdString()};
    return {Delivery::kWritten, {}, {}};
  }

 private:
  QWidget* parent_;
};

// The export's own save goes the way of every save of the view.
class ViewSaving : public exchange::DossierSaving {
 public:
  explicit ViewSaving(SaveQueue& saves) : saves_(saves) {}
  doc::DossierRecord createDossier(const exchange::ExportIdentity&) override {
    // The interface demands this method, but a view that exports already has its dossier. A call
    // here is a programming error and throws instead of creating a second record.
    throw std::logic_error("the dossier view creates no dossier");
  }
  void saveDossier(const doc::DossierRecord& record) override { saves_.submit(record); }

 private:
  SaveQueue& saves_;
};

}  // namespace

// The flow works through four helpers that live on this stack, so it has to be finished with them
// when it returns. A returned record means that the editor's record must be replaced; an empty
// result leaves it untouched.
void DossierView::exportBackup() {
  if (!editor_) return;
  ViewFlowDialogs flowDialogs(this, dialogs_);
  SaveDialogDestination destination(this);
  ResponsiveFileVault files(session_.vault());
  ViewSaving saving(*saves_);
  if (auto saved = exchange::exportDossier(editor_->record(), editor_->document(), files, destination, saving,
                                           flowDialogs, session_.now())) {
    // The record goes in before the refresh, because refresh() reads lastExportAt from it to
    // decide whether the badge still reminds the user to export.
    editor_->setRecord(std::move(*saved));
    refresh();
  } else if (!blocked_) {
    // Refused because the file could not be read back: the badge says so too.
    backUp(false);
    // backUp(false) writes no file but sets blocked_ when the export text could not be read back.
    // If the dossier is readable, for instance after a cancelled save dialog, the badge has
    // nothing new to say and no refresh is made.
    if (blocked_) refresh();
  }
}

// The lists are built afresh from the document instead of taken from display_, so a refresh still
// pending does not matter. Only anonymity, measured sizes and hidden nodes are passed on: the
// analysis and the isolated item of the screen stay out of the output. Without an editor the
// inputs come back empty.
PrintInputs DossierView::printInputs() const {
  PrintInputs inputs;
  if (!editor_) return inputs;
  editing::DisplayOptions options;
  options.anonymityMode = editor_->anonymityMode();
  options.measured = canvas_->measuredSizes();
  options.hidden = editor_->hiddenNodes();
  editing::DisplayLists lists = editing::displayLists(editor_->document(), options);
  inputs.nodes = std::move(lists.nodes);
  inputs.edges = std::move(lists.edges);
  // titleName() puts a translated wording in place of a missing name, so the output does not lose
  // its heading on an unnamed or anonymised dossier.
  inputs.title = titleName();
  if (clinical::isActiveAnonymity(editor_->anonymityMode())) inputs.mention = i18n::translate("notation.mentionAnonyme");
  inputs.events = editor_->eventsVisible();
  return inputs;
}

void DossierView::openPrintPreview() {
  if (!editor_ || OutputPage::openOver(this)) return;
  app::openPrintPreview(this, printInputs(),
                        {.anonymityMode = editor_->anonymityMode(),
                         .ask = {},
                         .alert = [this](const QString& message) { dialogs_.alert(this, message); },
                         .print = {}});
}

// Takes the same inputs as the print preview, so the image and the printed page show the same
// nodes, lines and title.
void DossierView::exportImage(ImageFormat format) {
  if (!editor_) return;
  exportOutput(
      printInputs(), editor_->anonymityMode(), format,
      [this](const QString& name, ImageFormat f) { return askSavePath(this, name, f); },
      [this](const QString& message) { dialogs_.alert(this, message); });
}

void DossierView::openEventsPage() {
  if (!editor_ || OutputPage::openOver(this)) return;
  // Every event, the folded branches' included, with the names as shown.
  editing::DisplayOptions options;
  options.anonymityMode = editor_->anonymityMode();
  options.measured = canvas_->measuredSizes();
  editing::DisplayLists lists = editing::displayLists(editor_->document(), options);
  const bool anonymised = clinical::isActiveAnonymity(editor_->anonymityMode());
  std::string name = titleName();
  // The lists are moved into the page, but the name is copied: the file export in the next
  // argument needs it too, and the order in which arguments are evaluated is not fixed.
  app::openEventsPage(this, {std::move(lists.nodes), std::move(lists.edges), name, anonymised},
                      eventsFileExport(this, name, anonymised, {},
                                       [this](const QString& message) { dialogs_.alert(this, message); }));
}

void DossierView::duplicate() {
  if (!editor_) return;
  // Taken from the editor rather than the store, so the copy also holds changes that are not
  // written yet.
  const doc::DossierRecord current = recordToSave();
  const DuplicateFields initial{doc::textOf(current.firstName), doc::textOf(current.lastName),
                                doc::textOf(current.birthDate)};
  std::string copyId;
  // The callback runs while the dialog is still open. Returning true closes it; returning false
  // keeps it open with the typed fields, ready for another try.
  const bool created = runDuplicateDialog(this, initial, [&](const DuplicateFields& fields) {
    try {
      const platform::Json copy = session_.store().duplicateDossier(
          doc::toJson(current), {fields.firstName, fields.lastName, fields.birthDate});
      copyId = copy.at("id").get<std::string>();
      return true;
    } catch (const std::exception& e) {
      journalError(std::string("duplication-dossier: ") + e.what());
      return false;
    }
  });
  if (!created) return;
  // This dossier's last changes are written before the copy takes its place.
  flushBeforeClosing();
  // Emitted last, since opening the copy may put this view away; nothing here touches the view
  // afterwards.
  Q_EMIT openDossierRequested(QString::fromStdString(copyId));
}

void DossierView::importDossier() {
  if (!editor_) return;
  const QString path =
      chooseFileToOpen(this, text("actions.importer"), text("natif.filtre") + QStringLiteral(" (*.json)"));
  if (path.isEmpty()) return;
  ViewFlowDialogs flowDialogs(this, dialogs_);
  ResponsiveFileVault files(session_.vault());
  // No second import while this one runs (the file is read off the
  // interface thread, and the window keeps taking clicks meanwhile).
  actionsButton_->setEnabled(false);
  std::optional<doc::Document> imported = exchange::importIntoDossier(
      readOffInterface(platform::chosenFile(path.toStdString())), editor_->document(), files, flowDialogs);
  // Enabled again before the result is looked at, so an import that yields nothing also gives the
  // menu back.
  actionsButton_->setEnabled(true);
  if (imported) editor_->replaceDocument(std::move(*imported));
}

// The plan is computed first and changes nothing. An empty plan, a limit exceeded or a safety copy
// not made each end the action there; the dossier itself is changed only by applyHalfSiblings()
// further down.
void DossierView::linkHalfSiblings() {
  if (!editor_) return;
  const doc::HalfSiblingConnectors plan = editor_->planHalfSiblings();
  if (plan.newEdges.empty()) {
    dialogs_.alert(this, text("canevas.info.aucuneDemiFratrie"));
    return;
  }
  // Only the counts matter to the limits.
  doc::Document after;
  after.nodes.resize(editor_->document().nodes.size());
  // Retired lines leave and new ones come in, while the nodes keep their number. With 40 lines, 3
  // retired and 5 new, the count checked is 40 - 3 + 5 = 42.
  after.edges.resize(editor_->document().edges.size() - plan.retirees.size() + plan.newEdges.size());
  if (const auto motif = editing::countLimitRefusal(editor_->document(), after)) {
    dialogs_.alert(this, text("canevas.err.creerLien", {{"motif", *motif}}));
    return;
  }
  // Only a plan that replaces existing lines needs the safety copy and the journal entry; one that
  // merely adds lines goes straight to being applied.
  if (!plan.retirees.empty()) {
    // A copy of the dossier as it stands, before old lines are replaced.
    ViewFlowDialogs flowDialogs(this, dialogs_);
    SaveDialogDestination destination(this);
    ResponsiveFileVault files(session_.vault());
    // Without the copy the old lines are not touched: the return comes before both the journal
    // entry and the change.
    if (!exchange::exportSafetyCopy("avant-migration-fratrie", editor_->record(), editor_->document(), files,
                                    destination, flowDialogs, session_.now()))
      return;
    nlohmann::ordered_json kept = nlohmann::ordered_json::array();
    for (const doc::KeptLine& line : plan.conservees) kept.push_back({{"id", line.id}, {"motif", line.motif}});
    // The journal is a trace, not a condition: if the setting cannot be written, the failure is
    // logged and the lines are still replaced.
    try {
      session_.settings().putSetting("journal-migration-fratrie",
                                     {{"date", isoUtc(session_.now())},
                                      {"patientId", dossierId_},
                                      {"retires", plan.retirees.size()},
                                      {"conserves", plan.conservees.size()},
                                      {"conservees", kept}});
    } catch (const std::exception& e) {
      qWarning("journal-migration-fratrie : %s", e.what());
    }
  }
  // The very plan that was counted and journalled is applied, so the numbers in the message below
  // match it.
  editor_->applyHalfSiblings(plan);
  if (!plan.retirees.empty()) {
    QString message = text("app.migration.remplaces", {{"retires", static_cast<double>(plan.retirees.size())},
                                                       {"nouveaux", static_cast<double>(plan.newEdges.size())}}) +
                      QStringLiteral("\n\n") + text("app.migration.sauvegarde");
    if (!plan.conservees.empty())
      message += QStringLiteral("\n\n") + text("app.migration.conserves", {{"n", static_cast<double>(plan.conservees.size())}});
    dialogs_.alert(this, message);
  }
}

}  // namespace geno::app::editor
