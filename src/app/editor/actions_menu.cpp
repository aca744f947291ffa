/*
 * Drives a popup menu whose entries call the functions handed over in operations_. openMenu
 * rebuilds the entries from the current presentation, places the menu and activates a first entry,
 * so the texts and ticks are fresh at each opening. A triggered entry passes through run, which
 * leaves the operation to the event loop. Keys pressed in the menu reach eventFilter before QMenu.
 * The highlight is recomputed by refresh, which has to be called when the presentation changes
 * elsewhere.
 */
#include "app/editor/actions_menu.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QWidgetAction>

#include "app/kit/icons.h"
#include "app/kit/texts.h"
#include "app/kit/theme.h"

namespace geno::app::editor {

ActionsButton::ActionsButton(ActionsMenuOperations operations, QWidget* parent)
    : QToolButton(parent), operations_(std::move(operations)) {
  setObjectName("actionsButton");
  setText(QStringLiteral("⋯"));
  setTourAnchor(this, "menu-actions");
  setCheckable(false);
  // The menu must exist before the first refresh, which asks whether it is visible.
  menu_ = new QMenu(this);
  menu_->setObjectName("actionsMenu");
  menu_->setToolTipsVisible(true);
  // Without the filter, Down, Up, Tab and Escape would follow QMenu's own rules.
  menu_->installEventFilter(this);
  connect(this, &QToolButton::clicked, this, [this] {
    if (menu_->isVisible()) menu_->close();
    else openMenu();
  });
  connect(menu_, &QMenu::aboutToHide, this, [this] {
    setProperty("open", false);
    refresh();
  });
  refresh();
}

void ActionsButton::refresh() {
  const QString name = app::text("actions.plus");
  setToolTip(name);
  setAccessibleName(name);
  setAccessibleDescription(app::text("actions.menuAria"));
  // A function left unset counts as the default presentation. With the mode "initiales" this is
  // true whatever the letters do; with "aucun" it is true only if eventsVisible returns false.
  const bool changed = (operations_.anonymityMode && operations_.anonymityMode() != "aucun") ||
                       (operations_.eventsVisible && !operations_.eventsVisible());
  const bool highlighted = changed || menu_->isVisible();
  // Style sheet rules that select on a property are not applied again by setProperty alone, hence
  // the unpolish and polish, kept to real changes.
  if (property("highlighted").toBool() != highlighted) {
    setProperty("highlighted", highlighted);
    style()->unpolish(this);
    style()->polish(this);
  }
}

void ActionsButton::run(const std::function<void()>& operation) {
  // The focus goes back to the button before the entry runs, so that a
  // dialog the entry opens gives it back there.
  setFocus(Qt::OtherFocusReason);
  // The zero delay lets the handling of the menu's click return first. With this as context, the
  // call is dropped if the button is destroyed in between.
  if (operation) QTimer::singleShot(0, this, operation);
}

void ActionsButton::fillMenu() {
  // Actions owned by the menu are deleted here, so no pointer to one may be kept from one opening
  // to the next.
  menu_->clear();
  menu_->setAccessibleName(app::text("actions.menuAria"));
  const auto entry = [this](Pictogram glyph, const QString& label, const QString& tip,
                            const std::function<void()>& operation) {
    QAction* action = menu_->addAction(pictogramIcon(glyph, QColor(palette::kInkSoft)), label);
    action->setToolTip(tip.isEmpty() ? label : tip);
    // The operation is captured by value: the reference ends with the call to entry, the
    // connection lives on.
    connect(action, &QAction::triggered, this, [this, operation] { run(operation); });
    return action;
  };

  addMenuHeading(menu_, app::text("actions.miseEnPage"));
  entry(Pictogram::Layout, app::text("actions.reorganiser"), {}, operations_.reorganise);
  entry(Pictogram::Siblings, app::text("actions.demiFratries"), app::text("actions.demiFratries.aide"), operations_.linkHalfSiblings);
  const bool shown = !operations_.eventsVisible || operations_.eventsVisible();
  entry(Pictogram::Events, app::text(shown ? "actions.evenements.masquer" : "actions.evenements.afficher"),
        app::text("actions.evenements.aide"), operations_.toggleEvents);

  addMenuHeading(menu_, app::text("actions.anonymat"));
  const std::string current = operations_.anonymityMode ? operations_.anonymityMode() : "aucun";
  for (const char* mode : {"aucun", "initiales", "codes"}) {
    const std::string key = std::string("anonymat.") + mode;
    QAction* action = menu_->addAction(app::text(key + ".titre"));
    action->setCheckable(true);
    // The tick comes from the current mode, not from the last click. A mode outside this list
    // leaves the three entries unticked.
    action->setChecked(current == mode);
    action->setToolTip(app::text(key + ".aide"));
    if (current == mode) {
      QFont bold = action->font();
      bold.setBold(true);
      action->setFont(bold);
    }
    if (std::string_view(mode) == "initiales") action->setProperty("visite", QStringLiteral("menu-anonymat-initiales"));
    const std::string chosen = mode;
    connect(action, &QAction::triggered, this, [this, chosen] {
      run([this, chosen] {
        if (operations_.setAnonymity) operations_.setAnonymity(chosen);
      });
    });
  }
  auto* note = new QWidgetAction(menu_);
  auto* noteLabel = new QLabel(app::text("actions.anonymat.aide"), menu_);
  noteLabel->setObjectName("menuNote");
  noteLabel->setWordWrap(true);
  noteLabel->setFixedWidth(300);
  noteLabel->setContentsMargins(14, 2, 14, 6);
  note->setDefaultWidget(noteLabel);
  // Disabled, and a QWidgetAction as well: the keyboard passes over the note on both counts.
  note->setEnabled(false);
  menu_->addAction(note);

  menu_->addSeparator();
  addMenuHeading(menu_, app::text("actions.dossier"));
  entry(Pictogram::Export, app::text("actions.exporter"), app::text("actions.exporter.aide"), operations_.exportBackup);
  entry(Pictogram::Duplicate, app::text("dossier.dupliquer.menu"), app::text("dossier.dupliquer.menu.aide"), operations_.duplicate);
  entry(Pictogram::Import, app::text("actions.importer"), {}, operations_.importFile);

  menu_->addSeparator();
  addMenuHeading(menu_, app::text("actions.partager"));
  entry(Pictogram::Image, app::text("actions.image"), app::text("actions.image.aide"), operations_.exportImage);
  entry(Pictogram::Image, app::text("actions.svg"), app::text("actions.svg.aide"), operations_.exportSvg);
  entry(Pictogram::Calendar, app::text("actions.evenementsDossier"), app::text("actions.evenementsDossier.aide"),
        operations_.openEvents);
  QAction* print = entry(Pictogram::Print, app::text("actions.imprimer"), app::text("actions.imprimer.aide"), operations_.openPrint);
  print->setProperty("visite", QStringLiteral("menu-imprimer"));
}

void ActionsButton::openMenu() {
  fillMenu();
  setProperty("open", true);
  refresh();
  // Under the button's right edge, inside the window.
  const QSize size = menu_->sizeHint();
  const QRect area = window()->geometry();
  // The right edges line up: a button 32 wide and a menu 300 wide give an x of -268 in the
  // button's coordinates.
  QPoint at = mapToGlobal(QPoint(width() - size.width(), height() + 4));
  // std::clamp needs its lower bound not to exceed the upper one; std::max ensures it when the
  // window is narrower than the menu, which then starts at the left margin.
  at.setX(std::clamp(at.x(), area.left() + 4, std::max(area.left() + 4, area.right() - size.width() - 4)));
  at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - size.height())));
  menu_->popup(at);
  // The keyboard starts on the first entry.
  for (QAction* action : menu_->actions()) {
    // The same test picks the entries in eventFilter; the two must stay alike.
    if (action->isEnabled() && !action->isSeparator() && !qobject_cast<QWidgetAction*>(action)) {
      menu_->setActiveAction(action);
      break;
    }
  }
}

bool ActionsButton::eventFilter(QObject* watched, QEvent* event) {
  if (watched == menu_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    QList<QAction*> entries;
    for (QAction* action : menu_->actions())
      if (action->isEnabled() && !action->isSeparator() && !qobject_cast<QWidgetAction*>(action)) entries << action;
    if (entries.isEmpty()) return false;
    // This is -1 when no entry is active. Down then goes to the first entry and Up to the last.
    // With 3 entries, Down from 2 wraps to 0 and Up from 0 wraps to 2.
    const int at = static_cast<int>(entries.indexOf(menu_->activeAction()));
    switch (key->key()) {
      case Qt::Key_Down:
        menu_->setActiveAction(entries[at < 0 || at + 1 >= entries.size() ? 0 : at + 1]);
        return true;
      case Qt::Key_Up:
        menu_->setActiveAction(entries[at <= 0 ? entries.size() - 1 : at - 1]);
        return true;
      case Qt::Key_Home:
        menu_->setActiveAction(entries.front());
        return true;
      case Qt::Key_End:
        menu_->setActiveAction(entries.back());
        return true;
      case Qt::Key_Tab:
      case Qt::Key_Backtab:
        // Tab leaves the menu and lets the focus move on from the button.
        menu_->close();
        // The button takes the focus first, because the next or previous widget is searched from
        // there.
        setFocus(Qt::TabFocusReason);
        focusNextPrevChild(key->key() == Qt::Key_Tab);
        return true;
      case Qt::Key_Escape:
        // Only the menu closes; the panel behind stays.
        menu_->close();
        setFocus(Qt::OtherFocusReason);
        return true;
      default:
        break;
    }
  }
  // Keys not handled above, such as Enter, go on to QMenu.
  return QToolButton::eventFilter(watched, event);
}

}  // namespace geno::app::editor
