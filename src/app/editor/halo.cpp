/*
 * Builds five floating toolbars round the selected person and keeps them in step with the editor
 * and the viewport. refresh() reads the selection, sets the state and label of the buttons, then
 * calls place(), which turns the symbol's viewport rectangle into host coordinates and moves the
 * bars; a viewport change calls place() alone. Clicks either go straight to a HaloActions callback
 * or open a menu through popUp(). menu_ holds the one open menu: while it is up the other bars are
 * hidden, and its closing queues the refresh() that brings them back.
 */
#include "app/editor/halo.h"

#include <QAccessible>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QWidget>

#include <array>

#include "app/editor/canvas_view.h"
#include "app/kit/floating_bar.h"
#include "app/kit/icons.h"
#include "app/kit/theme.h"
#include "core/document/dates.h"
#include "core/document/graph.h"
#include "core/document/model.h"

namespace geno::app::editor {
namespace {

constexpr int kNear = 14;       // the add buttons' distance from the symbol
constexpr int kActions = 52;    // the actions toolbar's distance above it

// Each value serves twice, as the end of a "lien.qualite." text key and as the quality handed to
// startLink, so a new entry needs its text too. The menu keeps this order.
constexpr std::array<std::string_view, 10> kQualities = {
    "proche",   "proche-conflictuelle",   "fusionnelle", "fusionnelle-conflictuelle", "distante",
    "distante-conflictuelle", "conflictuelle", "rompue", "rompue-reparee", "normale"};
// Used like kQualities, under "lien.maltraitance.", but these pass through askRole() first because
// they need a direction.
constexpr std::array<std::string_view, 4> kAbuses = {"violence-physique", "violence-psychologique",
                                                     "violence-sexuelle", "negligence"};

// Runs at every refresh, so it undoes as well as sets: without a refusal the tooltip and
// description are emptied and the opacity goes back to 1.
void setDisabledReason(QToolButton* button, const std::optional<doc::Refusal>& blocked) {
  // Disabled, half transparent, the reason as tooltip and description, and
  // the not-allowed cursor over it.
  button->setCursor(blocked ? Qt::ForbiddenCursor : Qt::PointingHandCursor);
  button->setEnabled(!blocked);
  const QString reason = blocked ? QString::fromStdString(blocked->text()) : QString();
  button->setToolTip(reason);
  button->setAccessibleDescription(reason);
  // The button owns its effect, so the one made on the first call is found again here and only its
  // opacity changes.
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(button->graphicsEffect());
  if (!effect) {
    effect = new QGraphicsOpacityEffect(button);
    button->setGraphicsEffect(effect);
  }
  effect->setOpacity(blocked ? 0.5 : 1.0);
}

}  // namespace

// build() comes first: retranslate() writes on the buttons and place() moves the bars, so both
// need them to exist.
Halo::Halo(editing::DossierEditor& editor, CanvasView& canvas, QWidget* host, HaloActions actions)
    : QObject(host), editor_(editor), canvas_(canvas), host_(host), actions_(std::move(actions)) {
  build();
  texts_.bind([this] { retranslate(); });
  connect(&canvas_, &CanvasView::viewportChanged, this, &Halo::place);
}

Halo::~Halo() = default;

// The object name is also the key by which button() finds the button. `bar` must already have a
// layout, since the button is added to it.
QToolButton* Halo::makeButton(QWidget* bar, const char* name) {
  auto* button = new QToolButton(bar);
  button->setObjectName(name);
  button->setFocusPolicy(Qt::StrongFocus);
  button->setCursor(Qt::PointingHandCursor);
  bar->layout()->addWidget(button);
  return button;
}

// Sets the fixed signs and icons and connects the clicks; the wording of the buttons is left to
// retranslate(), so that it can change later without rebuilding them.
void Halo::build() {
  top_ = floatingBar(host_, "haloTop");
  parentsButton_ = makeButton(top_, "parents");
  connect(parentsButton_, &QToolButton::clicked, this, &Halo::showParentsMenu);

  left_ = floatingBar(host_, "haloLeft");
  partnerButton_ = makeButton(left_, "partner");
  setTourAnchor(partnerButton_, "halo-conjoint");
  // The last argument says on which side a question menu opens: below the partner button, above
  // the child button.
  connect(partnerButton_, &QToolButton::clicked, this,
          [this] { addRelative(doc::relative::kConjoint, partnerButton_, false); });

  right_ = floatingBar(host_, "haloRight");
  linkButton_ = makeButton(right_, "link");
  setTourAnchor(linkButton_, "halo-lien");
  connect(linkButton_, &QToolButton::clicked, this, &Halo::showLinkMenu);

  bottom_ = floatingBar(host_, "haloBottom");
  childButton_ = makeButton(bottom_, "child");
  connect(childButton_, &QToolButton::clicked, this, [this] { addRelative(doc::relative::kEnfant, childButton_, true); });

  actionsBar_ = floatingBar(host_, "haloActions");
  actionsBar_->setAccessibleName(text("halo.actionsAria"));
  renameButton_ = makeButton(actionsBar_, "rename");
  renameButton_->setText(QStringLiteral("✎"));
  connect(renameButton_, &QToolButton::clicked, this, [this] { actions_.rename(); });
  genderButton_ = makeButton(actionsBar_, "gender");
  connect(genderButton_, &QToolButton::clicked, this, [this] { actions_.cycleGender(); });
  pinButton_ = makeButton(actionsBar_, "pin");
  // A click flips a checkable button by itself; refresh() then overwrites the mark with the
  // document's state. The same holds for the layer button.
  pinButton_->setCheckable(true);
  connect(pinButton_, &QToolButton::clicked, this, [this] { actions_.togglePin(); });
  layerButton_ = makeButton(actionsBar_, "layer");
  layerButton_->setCheckable(true);
  layerButton_->setText(QStringLiteral("⊟"));
  connect(layerButton_, &QToolButton::clicked, this, [this] { actions_.toggleLayer(); });
  actionsBar_->layout()->addWidget(barSeparator(actionsBar_));
  recordButton_ = makeButton(actionsBar_, "record");
  setTourAnchor(recordButton_, "halo-fiche");
  connect(recordButton_, &QToolButton::clicked, this, [this] { actions_.openRecord(); });
  actionsBar_->layout()->addWidget(barSeparator(actionsBar_));
  deleteButton_ = makeButton(actionsBar_, "delete");
  deleteButton_->setProperty("danger", true);
  deleteButton_->setIcon(pictogramIcon(Pictogram::Bin, QColor(palette::kDanger)));
  connect(deleteButton_, &QToolButton::clicked, this, [this] { actions_.deletePerson(); });
}

// Ends with refresh() because the gender, pin and layer texts depend on the person, and because
// new words change the widths from which the bars are placed.
void Halo::retranslate() {
  parentsButton_->setText(QStringLiteral("+ ") + text("halo.parentsFratrie"));
  labelPartnerButton();
  linkButton_->setText(text("halo.lien"));
  childButton_->setText(QStringLiteral("+ ") + text("lien.type.enfant"));
  renameButton_->setToolTip(text("halo.renommer.titre"));
  renameButton_->setAccessibleName(text("halo.renommer.aria"));
  recordButton_->setText(text("halo.fiche"));
  recordButton_->setToolTip(text("halo.fiche.titre"));
  deleteButton_->setToolTip(text("halo.supprimer.titre"));
  deleteButton_->setAccessibleName(text("halo.supprimer.aria"));
  actionsBar_->setAccessibleName(text("halo.actionsAria"));
  refresh();
}

// isVisible() is also false when a parent widget is hidden, so a halo in a hidden host counts as
// not visible.
bool Halo::visible() const { return top_->isVisible() || right_->isVisible() || bottom_->isVisible(); }

// Searches all descendants of the host, and returns null when none has that object name.
QToolButton* Halo::button(const char* name) const { return host_->findChild<QToolButton*>(QString::fromLatin1(name)); }

// The prefilled part of a new relative: everyone but a partner takes the selected person's last
// name, and the gender is the one the kind imposes.
doc::RelativeFields Halo::quickFields(std::string_view kind) const {
  doc::RelativeFields fields;
  if (kind != doc::relative::kConjoint) {
    if (const doc::Node* person = editor_.selectedPerson())
      fields.lastName = doc::textOf(doc::identityOf(*person).lastName);
  }
  fields.gender = std::string(doc::imposedGender(kind));
  return fields;
}

// Hides everything when nobody is selected, while a link is being made, or when the person has no
// box in the viewport. Otherwise the order counts: states and texts first, then sizes, then
// visibility, and place() last, as it works from the final sizes.
void Halo::refresh() {
  const doc::Node* person = editor_.selectedPerson();
  const bool shown = person && !editor_.linking() && !canvas_.personBoxInViewport(person->id).isEmpty();
  if (!shown) {
    // Closing an open menu queues one more refresh(); that one finds menu_ null, so it queues
    // nothing further.
    closeMenus();
    for (QWidget* bar : {top_, actionsBar_, left_, right_, bottom_}) bar->hide();
    return;
  }
  const std::vector<doc::Node>& nodes = editor_.document().nodes;
  const std::vector<doc::Edge>& edges = editor_.document().edges;
  // Counts persons only, since the node list can hold other nodes; the link bar needs a second
  // person to link to.
  const std::size_t persons =
      static_cast<std::size_t>(std::count_if(nodes.begin(), nodes.end(), [](const doc::Node& n) { return doc::isPerson(n); }));
  setDisabledReason(partnerButton_, doc::relativeGuard(doc::relative::kConjoint, person->id, nodes, edges).blocked);
  setDisabledReason(childButton_, doc::relativeGuard(doc::relative::kEnfant, person->id, nodes, edges).blocked);
  // Must follow setDisabledReason(), which empties the tooltip of an enabled button: this call
  // puts the partner's name back when the button is reduced to its plus sign.
  labelPartnerButton();

  const std::string gender = doc::textOf(doc::identityOf(*person).gender);
  // Any other value, the empty one included, shows as "?".
  const char* letter = gender == doc::gender::kHomme ? "H" : gender == doc::gender::kFemme ? "F" : "?";
  const QString genderWord = text(gender == doc::gender::kHomme   ? "halo.genre.homme"
                                  : gender == doc::gender::kFemme ? "halo.genre.femme"
                                                                  : "halo.genre.indetermine");
  genderButton_->setText(QString::fromLatin1(letter));
  genderButton_->setToolTip(text("halo.genre.titre", {{"genre", genderWord.toStdString()}}));
  genderButton_->setAccessibleName(text("halo.genre.aria", {{"genre", genderWord.toStdString()}}));
  const bool pinned = doc::isPinned(*person);
  pinButton_->setChecked(pinned);
  pinButton_->setIcon(pictogramIcon(Pictogram::Lock, QColor(pinned ? palette::kAccent : palette::kInkSoft)));
  pinButton_->setToolTip(text(pinned ? "halo.fixee.titre" : "halo.fixer.titre"));
  pinButton_->setAccessibleName(text(pinned ? "halo.fixee.aria" : "halo.fixer.aria"));

  // The branch that hangs on this person, when there is one to fold.
  const std::optional<clinical::Layer> layer = editor_.selectedLayer();
  layerButton_->setVisible(layer.has_value());
  if (layer) {
    // Folding is kept by the editor under the person's id, not in the button, so the sign, the
    // mark and both texts are derived again at each refresh.
    const bool folded = editor_.folded().contains(person->id);
    const i18n::Params n{{"n", static_cast<double>(layer->nbPersonnes)}};
    layerButton_->setChecked(folded);
    layerButton_->setText(folded ? QStringLiteral("⊞") : QStringLiteral("⊟"));
    layerButton_->setToolTip(text(folded ? "halo.calque.deplier.titre" : "halo.calque.replier.titre", n));
    layerButton_->setAccessibleName(text(folded ? "halo.calque.repliee.aria" : "halo.calque.replier.aria", n));
  }

  // The texts above may have changed the widths, and place() centres and aligns the bars by
  // width() and height().
  for (QWidget* bar : {top_, actionsBar_, left_, right_, bottom_}) bar->adjustSize();
  // While a menu is open, the visibility set by popUp() is left alone. This also covers one menu
  // replacing another: the refresh queued by the old one finds the new one open and does not bring
  // the bars back.
  const bool menuOpen = menu_ && menu_->isVisible();
  if (!menuOpen) {
    top_->show();
    // The person's own actions give way to the record while it is open.
    actionsBar_->setVisible(!editor_.inspectorOpen());
    left_->show();
    bottom_->show();
    right_->setVisible(persons >= 2);
  }
  place();
}

// Relies on the sizes the bars already have, so whoever changes a label must call adjustSize()
// before it.
void Halo::place() {
  const doc::Node* person = editor_.selectedPerson();
  if (!person) return;
  QRect box = canvas_.personBoxInViewport(person->id);
  if (box.isEmpty()) return;
  // The bars are children of the host, so move() takes host coordinates. mapTo() requires the host
  // to be an ancestor of the viewport.
  box.translate(canvas_.viewport()->mapTo(host_, QPoint(0, 0)));
  // Stacked dates stand above the symbol: the top toolbars make room for them.
  // The dates stand above the symbol: one line fits in the gap at zoom 1,
  // larger zooms and a second line push the top toolbars further up.
  const doc::StackedDateLabels dates = doc::stackedDateLabels(doc::identityOf(*person));
  const double zoom = canvas_.zoom();
  const bool anyDate = !dates.naissance.empty() || !dates.deces.empty();
  // Two stacked dates at zoom 1.5 give 18 + 6 = 24 pixels; a single line gives 6 at zoom 1.5 and
  // nothing at zoom 1 or below, where max() stops the second term from going negative.
  const int lift = static_cast<int>((dates.empile ? 12 * zoom : 0) + (anyDate ? 12 * std::max(0.0, zoom - 1) : 0));
  const int centreX = box.center().x();
  // With the box's top at 200, no lift and bars 30 high, this one starts at 156 and the actions
  // bar at 118, which leaves 8 pixels between them. A top bar higher than 38 pixels would reach
  // the actions bar.
  top_->move(centreX - top_->width() / 2, box.top() - kNear - lift - top_->height());
  actionsBar_->move(centreX - actionsBar_->width() / 2, box.top() - kActions - lift - actionsBar_->height());
  left_->move(box.left() - kNear - left_->width(), box.center().y() - left_->height() / 2);
  right_->move(box.right() + kNear, box.center().y() - right_->height() / 2);
  // Below the name, which stands under the symbol.
  const QRect whole = canvas_.personRectInViewport(person->id).translated(canvas_.viewport()->mapTo(host_, QPoint(0, 0)));
  // max() keeps the bar under the symbol even when the person's whole rectangle reaches no lower.
  bottom_->move(centreX - bottom_->width() / 2, std::max(box.bottom(), whole.bottom()) + kNear);

  // Zoomed out, the partner button would stand on the neighbour's symbol:
  // it shrinks to its plus sign (its name stays for tooltips and readers).
  // Asked again only when the symbol moved or the zoom changed (typing in the
  // record moves nothing; the button's own width follows the answer).
  const QRect leftAt = left_->geometry().translated(-canvas_.viewport()->mapTo(host_, QPoint(0, 0)));
  if (box != compactCheckedAt_ || zoom != compactCheckedZoom_ || person->id != compactCheckedFor_) {
    compactCheckedAt_ = box;
    compactCheckedZoom_ = zoom;
    compactCheckedFor_ = person->id;
    // Measured with the bar's present width. Asked again on the same spot, a bar shrunk from 90 to
    // 30 pixels could cover nothing, grow back and cover the neighbour again; keeping the answer
    // prevents that flicker.
    compactOverNeighbour_ = canvas_.coversOtherSymbol(leftAt, person->id);
  }
  const bool compact = compactOverNeighbour_;
  // The property is the state that labelPartnerButton() reads, so it is set before the label is
  // rewritten, and only when the answer changed.
  if (compact != partnerButton_->property("compact").toBool()) {
    partnerButton_->setProperty("compact", compact);
    labelPartnerButton();
    left_->adjustSize();
  }
  // adjustSize() keeps the left edge in place, so a bar shrunk from 90 to 30 pixels would end 60
  // pixels too far from the symbol. Moving it again by its new width restores the gap.
  left_->move(box.left() - kNear - left_->width(), box.center().y() - left_->height() / 2);
  // Comes after all the other moves, since a later move() would undo the sideways shift.
  keepClear();
  for (QWidget* bar : {top_, actionsBar_, left_, right_, bottom_}) bar->raise();
}

void Halo::labelPartnerButton() {
  const QString name = text("lien.type.conjoint");
  const bool compact = partnerButton_->property("compact").toBool();
  // The name belongs to the long form only: + binds tighter than ?:, so the compact label is the
  // bare sign.
  partnerButton_->setText(compact ? QStringLiteral("+") : QStringLiteral("+ ") + name);
  partnerButton_->setAccessibleName(name);
  // A blocked button's tooltip is its reason.
  if (partnerButton_->isEnabled()) partnerButton_->setToolTip(compact ? name : QString());
}

void Halo::keepClear() {
  // The canvas's own controls (history, zoom, the linking banner) and the
  // side panels stand over the canvas: a toolbar that would cover one moves
  // sideways past it, to the nearer side that stays inside the canvas area.
  std::vector<QRect> obstacles;
  // Obstacles can be nested at any depth in the host; going through global coordinates brings them
  // all into the host's frame, the one geometry() uses for the bars.
  const QPoint origin = host_->mapToGlobal(QPoint(0, 0));
  for (QWidget* widget : host_->findChildren<QWidget*>()) {
    const QString name = widget->objectName();
    const bool control = name == QLatin1String("historyBar") || name == QLatin1String("canvasControls") ||
                         name == QLatin1String("linkBanner") || widget->inherits("geno::app::SidePanel");
    if (!control || !widget->isVisible()) continue;
    // The obstacle grows by 6 pixels on each side, so a bar that moves past it keeps that gap.
    obstacles.push_back(QRect(widget->mapToGlobal(QPoint(0, 0)) - origin, widget->size()).adjusted(-6, -6, 6, 6));
  }
  const QRect area = host_->rect();
  for (QWidget* bar : {top_, actionsBar_, left_, right_, bottom_}) {
    for (const QRect& obstacle : obstacles) {
      // Read again for each obstacle, as the previous one may have moved the bar.
      const QRect at = bar->geometry();
      if (!at.intersects(obstacle)) continue;
      // QRect::right() is the last pixel inside, hence the + 1. A bar over 100 to 199 and an
      // obstacle over 150 to 249 give toRight = 150 (new left edge 250) and toLeft = 50 (new right
      // edge 149), so left wins if it fits.
      const int toRight = obstacle.right() + 1 - at.left();
      const int toLeft = at.right() + 1 - obstacle.left();
      const bool rightFits = at.right() + toRight <= area.right();
      const bool leftFits = at.left() - toLeft >= area.left();
      // Equal distances go right. When neither side fits, the bar stays where it is.
      if (rightFits && (!leftFits || toRight <= toLeft)) bar->move(at.left() + toRight, at.top());
      else if (leftFits) bar->move(at.left() - toLeft, at.top());
    }
  }
}

// Only adjusts the cursor and passes the event on, so the menu still handles the move. Moves
// without a pressed button arrive because popUp() turns mouse tracking on.
bool Halo::eventFilter(QObject* watched, QEvent* event) {
  // A blocked entry shows the not-allowed cursor, as a blocked button does.
  if (watched == menu_ && event->type() == QEvent::MouseMove) {
    const QAction* action = menu_->actionAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    const bool blocked = action && !action->isEnabled() && !action->isSeparator() && !action->text().isEmpty();
    menu_->setCursor(blocked ? Qt::ForbiddenCursor : Qt::ArrowCursor);
  }
  return QObject::eventFilter(watched, event);
}

// The actions bar is hidden while the record is open; the parents button then takes the focus.
void Halo::focusFirstButton() {
  if (actionsBar_->isVisible()) renameButton_->setFocus(Qt::TabFocusReason);
  else if (top_->isVisible()) parentsButton_->setFocus(Qt::TabFocusReason);
}

// The result lets showParentsMenu() and showLinkMenu() work as toggles: called while a menu is
// open, they close it and stop there.
bool Halo::closeMenus() {
  if (!menu_) return false;
  // Read before close(), which hides the menu.
  const bool wasOpen = menu_->isVisible();
  menu_->close();
  menu_->deleteLater();
  // Cleared at once, without waiting for the deferred deletion, so that popUp() can store a new
  // menu and refresh() sees none open.
  menu_ = nullptr;
  return wasOpen;
}

// Takes charge of a filled menu: it becomes menu_, deletes itself on closing, and opens centred on
// `anchor`, 4 pixels above or below it.
void Halo::popUp(QMenu* menu, QToolButton* anchor, bool above) {
  // Before menu_ is overwritten, or the previous menu would no longer be reachable to close.
  closeMenus();
  menu_ = menu;
  menu->setToolTipsVisible(true);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->setMouseTracking(true);
  menu->installEventFilter(this);
  // Only the toolbar the menu belongs to stays while it is open.
  for (QWidget* bar : {top_, actionsBar_, left_, right_, bottom_}) {
    if (bar != anchor->parentWidget()) bar->hide();
  }
  // aboutToHide comes just before the menu is hidden. A direct refresh() would still find it
  // visible and leave the bars hidden, so the call is queued.
  connect(menu, &QMenu::aboutToHide, this, [this] { QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection); });
  const QSize size = menu->sizeHint();
  // The menu has not been shown yet, so its sizeHint() stands in for its size. For an 80 pixel
  // wide anchor and a 200 by 120 menu, the corner lies at (-60, -124) from the anchor's own.
  const QPoint at = above ? anchor->mapToGlobal(QPoint(anchor->width() / 2 - size.width() / 2, -size.height() - 4))
                          : anchor->mapToGlobal(QPoint(anchor->width() / 2 - size.width() / 2, anchor->height() + 4));
  menu->popup(at);
}

// Asks the guard again at the moment of the press. A refusal does nothing, a plain case adds the
// relative at once, and a question opens a menu whose chosen option completes the fields.
void Halo::addRelative(std::string_view kind, QToolButton* anchor, bool above) {
  const doc::Node* person = editor_.selectedPerson();
  if (!person) return;
  const doc::RelativeGuard guard =
      doc::relativeGuard(kind, person->id, editor_.document().nodes, editor_.document().edges);
  if (guard.blocked) return;
  doc::RelativeFields fields = quickFields(kind);
  if (!guard.question) {
    actions_.quickAdd(kind, fields);
    return;
  }
  auto* menu = new QMenu(host_);
  addMenuHeading(menu, QString::fromStdString(guard.question->prompt));
  const std::string field = guard.question->field;
  for (const doc::ChoiceOption& option : guard.question->options) {
    QAction* action = menu->addAction(QString::fromStdString(option.label));
    const std::string id = option.id;
    // The action outlives this call, so the handler holds its own copies; `kind` is only a view on
    // the caller's text.
    const std::string kindText(kind);
    connect(action, &QAction::triggered, this, [this, fields, field, id, kindText]() mutable {
      // Any field name other than "sharedParentId" is taken as a union.
      if (field == "sharedParentId") fields.sharedParentId = id;
      else fields.unionId = id;
      actions_.quickAdd(kindText, fields);
    });
  }
  menu->addSeparator();
  // Needs no handler: closing the menu is enough to bring the bars back.
  menu->addAction(text("halo.annuler"));
  popUp(menu, anchor, above);
}

void Halo::showParentsMenu() {
  if (closeMenus()) return;
  const doc::Node* person = editor_.selectedPerson();
  if (!person) return;
  auto* menu = new QMenu(host_);
  const auto entry = [&](std::string_view kind) {
    QAction* action = menu->addAction(text(doc::relativeKindKey(kind)));
    const doc::RelativeGuard guard =
        doc::relativeGuard(kind, person->id, editor_.document().nodes, editor_.document().edges);
    if (guard.blocked) {
      // Greyed by the style sheet, the reason as tooltip and description,
      // and the not-allowed cursor over it (see popUp).
      action->setEnabled(false);
      action->setToolTip(QString::fromStdString(guard.blocked->text()));
      action->setStatusTip(action->toolTip());
      action->setWhatsThis(action->toolTip());
    }
    // Copied for the handler, which runs after `kind` and the by-reference captures of `entry` are
    // gone.
    const std::string kindText(kind);
    connect(action, &QAction::triggered, this, [this, kindText] {
      // Queued so that this menu has finished with the click before addRelative() runs, since that
      // may open a question menu in its place.
      QMetaObject::invokeMethod(this, [this, kindText] { addRelative(kindText, parentsButton_, false); },
                                Qt::QueuedConnection);
    });
  };
  addMenuHeading(menu, text("halo.parents"));
  entry(doc::relative::kPere);
  entry(doc::relative::kMere);
  addMenuHeading(menu, text("halo.fratrie"));
  entry(doc::relative::kFrere);
  entry(doc::relative::kSoeur);
  entry(doc::relative::kDemiFrere);
  entry(doc::relative::kDemiSoeur);
  popUp(menu, parentsButton_, false);
}

void Halo::showLinkMenu() {
  if (closeMenus()) return;
  auto* menu = new QMenu(host_);
  setTourAnchor(menu, "menu-lien");
  addMenuHeading(menu, text("lien.choix.union"));
  connect(menu->addAction(text("lien.union.miseEnCouple")), &QAction::triggered, this, [this] {
    // Filled by position: "union" or nothing, the quality, the direction, and the translated
    // label. Parts that do not apply stay empty.
    actions_.startLink({"union", "", "", i18n::translate("lien.union.enCours")});
  });
  addMenuHeading(menu, text("fiche.lien.qualite"));
  for (std::string_view quality : kQualities) {
    const std::string value(quality);
    connect(menu->addAction(text("lien.qualite." + value)), &QAction::triggered, this, [this, value] {
      actions_.startLink({"", value, "", i18n::translate("lien.qualite." + value)});
    });
  }
  addMenuHeading(menu, text("lien.maltraitance.groupe"));
  for (std::string_view abuse : kAbuses) {
    const std::string value(abuse);
    connect(menu->addAction(text("lien.maltraitance." + value)), &QAction::triggered, this, [this, value] {
      // Queued because askRole() opens a second menu on the same button, replacing this one.
      QMetaObject::invokeMethod(this, [this, value] { askRole(value); }, Qt::QueuedConnection);
    });
  }
  popUp(menu, linkButton_, false);
}

// Second step for the kAbuses entries: asks which part the selected person plays, then starts the
// link with the matching direction.
void Halo::askRole(const std::string& quality) {
  const doc::Node* person = editor_.selectedPerson();
  if (!person) return;
  // Taken from the canvas's version of the name, so the question does not reveal a hidden one; an
  // empty name gives way to a general wording.
  std::string name = actions_.shownFirstName(person->id);
  if (name.empty()) name = i18n::translate("halo.cettePersonne");
  const std::string label = i18n::translate("lien.maltraitance." + quality);
  auto* menu = new QMenu(host_);
  addMenuHeading(menu, text("halo.role", {{"maltraitance", label}, {"nom", name}}));
  // Directions are seen from the selected person, who is "a": author gives "aToB", victim "bToA".
  // Choosing victim for "negligence" starts a link with quality "negligence" and direction "bToA".
  const std::array<std::pair<const char*, const char*>, 3> roles = {
      {{"lien.sens.auteur", "aToB"}, {"lien.sens.victime", "bToA"}, {"lien.sens.reciproque", "mutuelle"}}};
  for (const auto& [key, direction] : roles) {
    const std::string dir = direction;
    connect(menu->addAction(text(key)), &QAction::triggered, this,
            [this, quality, label, dir] { actions_.startLink({"", quality, dir, label}); });
  }
  menu->addSeparator();
  // Queued so that this menu is closed by then: showLinkMenu() returns without opening anything
  // when it still finds one open.
  connect(menu->addAction(text("lien.sens.retour")), &QAction::triggered, this,
          [this] { QMetaObject::invokeMethod(this, [this] { showLinkMenu(); }, Qt::QueuedConnection); });
  popUp(menu, linkButton_, false);
}

}  // namespace geno::app::editor
