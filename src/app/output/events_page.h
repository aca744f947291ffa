#pragma once

// The dossier events page: every dated fact of the dossier, filtered by
// category, person and years, ordered, checked one by one, and exported as
// the events file for a timeline program. The events are gathered once, when
// the page opens, from the nodes and edges it is given (anonymised or not).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/output/events_list.h"
#include "app/output/output_page.h"
#include "core/document/model.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace geno::app {

class EventsTableModel;

struct EventsPageInputs {
  std::vector<doc::Node> nodes;  // folded branches included
  std::vector<doc::Edge> edges;
  std::string title;
  bool anonymised = false;
};

class EventsPage : public OutputPage {
  Q_OBJECT

 public:
  // Writes the file of the displayed events whose keys are checked (the page
  // stays open afterwards).
  using Export = std::function<void(const std::vector<exchange::DossierEvent>& displayed,
                                    const std::set<std::string>& checked)>;

  EventsPage(QWidget* host, EventsPageInputs inputs, Export exportEvents);
  ~EventsPage() override;

  EventsList& list() { return list_; }
  QTableView* table() const { return table_; }

  // Filters from the fields, as each keystroke does.
  void setYears(const QString& from, const QString& to);
  void toggleRow(int row);
  void exportChecked();

 private:
  void buildFilters(QWidget* sheet);
  void refresh();
  void updateCounts();

  EventsPageInputs inputs_;
  Export export_;
  EventsList list_;
  std::unique_ptr<EventsTableModel> model_;
  QPushButton* exportButton_ = nullptr;
  QLabel* hidden_ = nullptr;
  QLabel* noMatch_ = nullptr;
  QLineEdit* from_ = nullptr;
  QLineEdit* to_ = nullptr;
  QComboBox* person_ = nullptr;
  QComboBox* order_ = nullptr;
  QTableView* table_ = nullptr;
};

EventsPage* openEventsPage(QWidget* host, EventsPageInputs inputs, EventsPage::Export exportEvents);

// The export of the page: the events file through the save dialog, written
// atomically; a failure shown through `alert`.
EventsPage::Export eventsFileExport(QWidget* parent, std::string title, bool anonymised,
                                    std::function<QString(const QString& suggestedName)> ask,
                                    std::function<void(const QString&)> alert);

}  // namespace geno::app
