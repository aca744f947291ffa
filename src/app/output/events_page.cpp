/*
 * Shows the dossier events as a filterable table of checkable rows and hands the checked ones to
 * an export callback. The widgets keep no event state of their own: their signals change the
 * EventsList, then refresh() resets the table model when the displayed rows change, or a narrower
 * signal repaints the check boxes when only checks do. Both ways end in updateCounts(), which
 * keeps the export button in step. The callback made at the end of the file asks for a path and
 * writes the JSON file.
 */
#include "app/output/events_page.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "app/kit/file_dialogs.h"
#include "app/kit/texts.h"
#include "core/base/iso_time.h"
#include "platform/host/atomic_file.h"

namespace geno::app {

// A flat, read-only view of the list's displayed events, with four columns: date, names, kind and
// description. It copies nothing and holds a reference, so the list must outlive it, and whoever
// changes the list must then call the matching notification method here.
class EventsTableModel : public QAbstractTableModel {
 public:
  explicit EventsTableModel(const EventsList& list) : list_(list) {}

  // Called once the list has changed, so nothing stands between the two calls. Views drop their
  // current index and selection and read all rows again.
  void reset() {
    beginResetModel();
    endResetModel();
  }
  // Announces column 0 alone, since the check box is there and the other columns do not depend on
  // it.
  void rowChanged(int row) { Q_EMIT dataChanged(index(row, 0), index(row, 0), {Qt::CheckStateRole}); }
  void allChanged() {
    // With no rows the last index would be for row -1, so nothing is sent.
    if (rowCount() > 0) Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
  }

  int rowCount(const QModelIndex& parent = {}) const override {
    // Rows have no children, so a valid parent has none to count.
    return parent.isValid() ? 0 : static_cast<int>(list_.displayed().size());
  }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 4; }

  QVariant data(const QModelIndex& index, int role) const override {
    // The row check keeps an index that has outlasted a longer list from reading past the end of
    // the current one.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const exchange::DossierEvent& event = list_.displayed()[static_cast<std::size_t>(index.row())];
    if (role == Qt::CheckStateRole && index.column() == 0)
      return list_.checked(event.cle) ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole || role == Qt::AccessibleTextRole) {
      const EventRow row = eventRow(event);
      // Column 0 speaks for the whole row to a screen reader; the other columns fall through to
      // their own displayed text.
      if (role == Qt::AccessibleTextRole && index.column() == 0) return QString::fromStdString(row.accessibleLabel);
      switch (index.column()) {
        case 0: return QString::fromStdString(row.date);
        case 1: return QString::fromStdString(row.names);
        case 2: return QString::fromStdString(row.kind);
        default: return QString::fromStdString(row.description);
      }
    }
    if (role == Qt::ForegroundRole && index.column() == 0 && !event.dated()) return QColor(QLatin1String(palette::kInkSoft));
    if (role == Qt::FontRole && index.column() == 1) {
      QFont bold;
      bold.setBold(true);
      return bold;
    }
    return {};
  }

  // Items are not user-checkable, so the view never changes a check by itself. Toggling goes
  // through the page's toggleRow(), which also updates the counts.
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
  }

 private:
  const EventsList& list_;
};

namespace {

// Space toggles the current row, as a press on it does.
class EventsTable : public QTableView {
 public:
  EventsTable(std::function<void(int)> toggle, QWidget* parent) : QTableView(parent), toggle_(std::move(toggle)) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    // Space is consumed here and does not reach the base class, which has its own use for it in
    // selecting. Without a current row it is passed on like other keys.
    if (event->key() == Qt::Key_Space && currentIndex().isValid()) {
      toggle_(currentIndex().row());
      return;
    }
    QTableView::keyPressEvent(event);
  }

 private:
  std::function<void(int)> toggle_;
};

}  // namespace

// The list is collected from inputs_ and the model refers to list_, so these members must be
// initialised in the order inputs_, list_, model_.
EventsPage::EventsPage(QWidget* host, EventsPageInputs inputs, Export exportEvents)
    : OutputPage(host),
      inputs_(std::move(inputs)),
      export_(std::move(exportEvents)),
      list_(exchange::collectDossierEvents(inputs_.nodes, inputs_.edges)),
      model_(std::make_unique<EventsTableModel>(list_)) {
  setObjectName("evenements");
  auto* title = makeLabel(this, Role::Heading);
  title->setText(text("recap.page.titreBarre"));
  title->setWordWrap(false);
  exportButton_ = new QPushButton(this);
  exportButton_->setObjectName("exporter");
  setRole(exportButton_, Role::Primary);
  auto* closeButton = new QPushButton(text("recap.page.fermer"), this);
  closeButton->setObjectName("fermer");
  // Otherwise, inside a dialog, Enter typed in a year field could press one of these buttons.
  for (QPushButton* button : {exportButton_, closeButton}) button->setAutoDefault(false);
  barRow()->addWidget(title, 1);
  barRow()->addWidget(exportButton_);
  barRow()->addWidget(closeButton);
  auto* warning = makeLabel(this, Role::Small);
  warning->setObjectName("en-clair");
  warning->setTextFormat(Qt::RichText);
  // The label takes rich text, so the plain sentence at the end is escaped before it is joined;
  // the colour goes into the first literal alone.
  warning->setText(QStringLiteral("<span style=\"color:%1; font-weight:700\">!</span> ")
                       .arg(QLatin1String(palette::kDanger)) +
                   richText(i18n::translate("recap.page.enClair")) + QStringLiteral(" ") +
                   text(inputs_.anonymised ? "recap.page.nomsRemplaces" : "recap.page.nomsTelsQuels").toHtmlEscaped());
  barColumn()->addWidget(warning);
  connect(exportButton_, &QPushButton::clicked, this, &EventsPage::exportChecked);
  connect(closeButton, &QPushButton::clicked, this, &OutputPage::close);

  auto* heading = makeLabel(sheet(), Role::Title);
  heading->setObjectName("titre-evenements");
  heading->setText(text("recap.page.titre", {{"titre", inputs_.title}}));
  auto* counts = makeLabel(sheet(), Role::Muted);
  counts->setObjectName("comptes");
  // These totals cover all events whatever the filter, so they are set once and never refreshed.
  counts->setText(text("recap.page.compte", {{"n", list_.all().size()}}) + QStringLiteral(", ") +
                  text("recap.page.comptesDates", {{"n", list_.datedCount()}}));
  sheetColumn()->addWidget(heading);
  sheetColumn()->addWidget(counts);
  // With no events the filters and the table are not built, which is why refresh() and
  // updateCounts() test those pointers before using them.
  if (list_.all().empty()) {
    auto* none = makeLabel(sheet(), Role::Body);
    none->setObjectName("aucun");
    none->setText(text("recap.page.aucun"));
    sheetColumn()->addWidget(none);
  } else {
    buildFilters(sheet());
  }
  auto* footer = makeLabel(sheet(), Role::Small);
  footer->setText(text("recap.page.pied"));
  sheetColumn()->addSpacing(8);
  sheetColumn()->addWidget(footer);
  // Also needed when there are no events: it is what gives the export button its text and disables
  // it.
  updateCounts();
}

// Defined here because destroying model_ needs the complete EventsTableModel, which is defined in
// this file.
EventsPage::~EventsPage() = default;

// Lays out, from top to bottom, the category pills, the person, year and order fields, the check
// buttons, the "no match" text and the table. Combo boxes are filled before their signals are
// connected, because adding the first item moves the current index from -1 to 0 and would already
// trigger a refresh.
void EventsPage::buildFilters(QWidget* sheet) {
  auto* pills = new QHBoxLayout;
  pills->setSpacing(6);
  for (std::string_view category : exchange::kEventCategories) {
    auto* pill = new QPushButton(text("recap.categorie." + std::string(category)), sheet);
    pill->setObjectName(QStringLiteral("categorie-") + QString::fromUtf8(category.data(), category.size()));
    pill->setCheckable(true);
    pill->setAutoDefault(false);
    setRole(pill, Role::Pill);
    // toggleCategory() flips rather than sets. Pill and filter agree because both start off and
    // each toggled signal flips the filter once; changing one without the other would leave them
    // reversed.
    connect(pill, &QPushButton::toggled, this, [this, key = std::string(category)] {
      list_.toggleCategory(key);
      refresh();
    });
    pills->addWidget(pill);
  }
  pills->addStretch();
  sheetColumn()->addSpacing(6);
  sheetColumn()->addLayout(pills);

  auto* filters = new QHBoxLayout;
  filters->setSpacing(8);
  auto* personLabel = new QLabel(text("recap.page.personne"), sheet);
  person_ = new QComboBox(sheet);
  person_->setObjectName("personne");
  // The entry for all persons comes first and carries no id. The handler below relies on this:
  // index 0, or -1 for no selection, clears the person filter, while index 2 picks the second
  // person by the id in its item data.
  person_->addItem(text("recap.page.toutes"));
  for (const exchange::EventPerson& p : list_.persons())
    person_->addItem(QString::fromStdString(p.nom), QString::fromStdString(p.id));
  personLabel->setBuddy(person_);
  connect(person_, &QComboBox::currentIndexChanged, this, [this](int index) {
    list_.setPerson(index <= 0 ? std::nullopt : std::optional(person_->itemData(index).toString().toStdString()));
    refresh();
  });
  auto* fromLabel = new QLabel(text("recap.page.de"), sheet);
  from_ = new QLineEdit(sheet);
  from_->setObjectName("de");
  auto* toLabel = new QLabel(text("recap.page.a"), sheet);
  to_ = new QLineEdit(sheet);
  to_->setObjectName("a");
  for (QLineEdit* field : {from_, to_}) {
    field->setPlaceholderText(text("recap.page.annee"));
    field->setMaximumWidth(90);
    // Either field sends both texts, since setYears() replaces both bounds at once.
    connect(field, &QLineEdit::textChanged, this, [this] { setYears(from_->text(), to_->text()); });
  }
  from_->setAccessibleName(text("recap.page.deAria"));
  to_->setAccessibleName(text("recap.page.aAria"));
  fromLabel->setBuddy(from_);
  toLabel->setBuddy(to_);
  auto* orderLabel = new QLabel(text("recap.page.classer"), sheet);
  order_ = new QComboBox(sheet);
  order_->setObjectName("classer");
  // The item data keeps a fixed name beside the translated text, so the choice does not depend on
  // the language. A name that is not recognised leaves the order as it was.
  for (const char* name : {"date", "personne", "categorie"})
    order_->addItem(text(std::string("recap.classement.") + name), QString::fromLatin1(name));
  orderLabel->setBuddy(order_);
  connect(order_, &QComboBox::currentIndexChanged, this, [this](int) {
    if (auto order = exchange::eventOrderFromName(order_->currentData().toString().toStdString())) list_.setOrder(*order);
    refresh();
  });
  filters->addWidget(personLabel);
  filters->addWidget(person_);
  filters->addSpacing(10);
  filters->addWidget(fromLabel);
  filters->addWidget(from_);
  filters->addWidget(toLabel);
  filters->addWidget(to_);
  filters->addStretch();
  filters->addWidget(orderLabel);
  filters->addWidget(order_);
  sheetColumn()->addLayout(filters);

  auto* checks = new QHBoxLayout;
  checks->setSpacing(8);
  auto* all = new QPushButton(text("recap.page.toutCocher"), sheet);
  all->setObjectName("tout-cocher");
  auto* none = new QPushButton(text("recap.page.toutDecocher"), sheet);
  none->setObjectName("tout-decocher");
  for (QPushButton* button : {all, none}) {
    button->setAutoDefault(false);
    setRole(button, Role::Quiet);
  }
  // Checks change but rows do not, so the model announces new check states instead of a reset, and
  // the current row is kept. The list must change first, as the view reads it again afterwards.
  connect(all, &QPushButton::clicked, this, [this] {
    list_.setAllDisplayed(true);
    model_->allChanged();
    updateCounts();
  });
  connect(none, &QPushButton::clicked, this, [this] {
    list_.setAllDisplayed(false);
    model_->allChanged();
    updateCounts();
  });
  hidden_ = makeLabel(sheet, Role::Small);
  hidden_->setObjectName("masques");
  checks->addWidget(all);
  checks->addWidget(none);
  checks->addWidget(hidden_, 1);
  checks->addStretch();
  sheetColumn()->addLayout(checks);

  noMatch_ = makeLabel(sheet, Role::Muted);
  noMatch_->setObjectName("aucun-filtre");
  noMatch_->setText(text("recap.page.aucunFiltre"));
  sheetColumn()->addWidget(noMatch_);

  table_ = new EventsTable([this](int row) { toggleRow(row); }, sheet);
  table_->setObjectName("liste-evenements");
  // The view does not take ownership; model_ stays with the page. This has to come before the
  // per-column calls below, which need the model's columns to exist.
  table_->setModel(model_.get());
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Tab then moves on to the next widget instead of going from cell to cell; the arrow keys still
  // move within the table.
  table_->setTabKeyNavigation(false);
  table_->setShowGrid(false);
  table_->setWordWrap(false);
  table_->setAlternatingRowColors(true);
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->hide();
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->verticalHeader()->setDefaultSectionSize(30);
  table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
  table_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Interactive);
  table_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Interactive);
  // The description takes what the three set widths leave: 150 + 240 + 270 is 660, so a 900-pixel
  // viewport leaves it 240.
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->setColumnWidth(0, 150);
  table_->setColumnWidth(1, 240);
  table_->setColumnWidth(2, 270);
  table_->setMinimumHeight(320);
  table_->setAccessibleName(text("recap.page.titreBarre"));
  table_->setStyleSheet(QStringLiteral("QTableView { border: 1px solid %1; border-radius: 8px; "
                                       "alternate-background-color: %2; }")
                            .arg(QLatin1String(palette::kBorder), QLatin1String(palette::kShade)));
  // A click on any cell toggles its row, not just one on the check box.
  connect(table_, &QTableView::clicked, this, [this](const QModelIndex& index) { toggleRow(index.row()); });
  sheetColumn()->addWidget(table_, 1);
  // Sets the first visibility of the table, the "no match" text and the hidden count, which have
  // not been decided until now.
  refresh();
}

void EventsPage::setYears(const QString& from, const QString& to) {
  list_.setYears(from.toStdString(), to.toStdString());
  refresh();
}

void EventsPage::toggleRow(int row) {
  // Rows index the displayed events, not all of them, so the bound is the displayed size.
  if (row < 0 || row >= static_cast<int>(list_.displayed().size())) return;
  // Toggling leaves the displayed list alone, so the same row number is still right for the
  // model's signal.
  list_.toggle(list_.displayed()[static_cast<std::size_t>(row)].cle);
  model_->rowChanged(row);
  updateCounts();
}

// For changes to the filter or the order, after the list has been updated. The table and the "no
// match" text are never both shown: one replaces the other as the displayed list empties or fills.
void EventsPage::refresh() {
  model_->reset();
  if (noMatch_) noMatch_->setVisible(list_.displayed().empty());
  if (table_) table_->setVisible(!list_.displayed().empty());
  updateCounts();
}

void EventsPage::updateCounts() {
  // Counts events both displayed and checked: with 10 checked and a filter that shows 4 events, 3
  // of them checked, the button offers 3. A filter can therefore disable the export without
  // unchecking anything.
  const int count = list_.exportCount();
  exportButton_->setText(text("recap.page.exporter", {{"n", count}}));
  exportButton_->setEnabled(count > 0);
  if (hidden_) {
    hidden_->setVisible(list_.filtering());
    hidden_->setText(text("recap.page.masques", {{"n", list_.hiddenCount()}}));
  }
}

void EventsPage::exportChecked() {
  // Repeats the button's condition, and also covers a page opened without an export callback.
  if (list_.exportCount() == 0 || !export_) return;
  // The checked keys may include events the filter hides, so the receiver needs both arguments to
  // keep to what the button counted.
  export_(list_.displayed(), list_.checkedKeys());
}

EventsPage* openEventsPage(QWidget* host, EventsPageInputs inputs, EventsPage::Export exportEvents) {
  auto* page = new EventsPage(host, std::move(inputs), std::move(exportEvents));
  page->open();
  return page;
}

// Builds the callback that a page takes as its export. An empty `ask` is replaced by a file dialog
// over `parent`, which must then live as long as the callback is used. `alert` has no such
// replacement and must be callable, since a failed write calls it.
EventsPage::Export eventsFileExport(QWidget* parent, std::string title, bool anonymised,
                                    std::function<QString(const QString& suggestedName)> ask,
                                    std::function<void(const QString&)> alert) {
  if (!ask) {
    ask = [parent](const QString& name) {
      return chooseFileToSave(parent, name, QStringLiteral("JSON (*.json)"), QStringLiteral("json"));
    };
  }
  return [title = std::move(title), anonymised, ask = std::move(ask), alert = std::move(alert)](
             const std::vector<exchange::DossierEvent>& displayed, const std::set<std::string>& checked) {
    // Read once, so that the suggested file name and the file's content carry the same time.
    const TimePoint now = systemNow();
    const QString path = ask(QString::fromStdString(exchange::eventsFileName(now)));
    // An empty path means that no file was chosen: nothing is written and no message appears.
    if (path.isEmpty()) return;
    const std::string fileText =
        exchange::eventsFileText(exchange::buildEventsFile(displayed, checked, {now, title, anonymised}));
    // The write returns a value only on failure, so success stays silent.
    if (const auto failure = platform::writeFileAtomically(path.toStdString(), fileText))
      alert(writeFailureMessage(*failure));
  };
}

}  // namespace geno::app
