/*
 * Turns the palette and the widget roles into what Qt draws. A role becomes a dynamic property
 * named "role", and the style sheet built here selects on that property, so the words in roleName
 * and the selectors in styleSheet must agree to the letter. applyTheme installs the sheet, the
 * font and the link and selection colours on the application, along with an event filter that
 * adapts combo boxes as they are polished. The filter acts only on polish events that come after
 * it is installed, so applyTheme belongs before the first screen is shown.
 */
#include "app/kit/theme.h"

#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QPointer>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QWidget>
#include <QWidgetAction>

#include <algorithm>
#include <array>

namespace geno::app {
namespace {

// Each word is matched by a [role="..."] selector in styleSheet. A misspelt one raises no error:
// the widget merely falls back to the general rule for its class. That fallback is how "body" and
// "secondary" work, as the sheet has no rule of their own for them. The enumerator and its word
// can differ, as with DangerButton and "danger" or FieldLabel and "field".
const char* roleName(Role role) {
  switch (role) {
    case Role::Brand: return "brand";
    case Role::Title: return "title";
    case Role::Heading: return "heading";
    case Role::Body: return "body";
    case Role::Muted: return "muted";
    case Role::Small: return "small";
    case Role::Error: return "error";
    case Role::Success: return "success";
    case Role::Warning: return "warning";
    case Role::Primary: return "primary";
    case Role::Secondary: return "secondary";
    case Role::Quiet: return "quiet";
    case Role::Link: return "link";
    case Role::DangerButton: return "danger";
    case Role::Card: return "card";
    case Role::Section: return "section";
    case Role::DangerFrame: return "dangerFrame";
    case Role::Pill: return "pill";
    case Role::Mono: return "mono";
    case Role::FieldLabel: return "field";
    case Role::WarningFrame: return "warningFrame";
  }
  // Reached only by a value outside the enumerators. The switch has no default, so a compiler that
  // checks switches can point out a role added to the enum but not here.
  return "body";
}

}  // namespace

// The widget must not be null. It may be called again at any time to change the role, for instance
// when a status line turns from Muted to Error; the new word replaces the old one.
void setRole(QWidget* widget, Role role) {
  widget->setProperty("role", QString::fromLatin1(roleName(role)));
  // Qt does not look at property selectors again when a dynamic property changes. Taking the style
  // off and putting it back makes it match the rules anew; without this pair, a widget already
  // polished would keep the look of its former role.
  widget->style()->unpolish(widget);
  widget->style()->polish(widget);
}

// QMenu takes only actions, so the label travels inside a QWidgetAction that shows it in place of
// an ordinary entry.
void addMenuHeading(QMenu* menu, const QString& title) {
  // QMenu::addAction does not take ownership of an action handed to it, so the menu is made its
  // parent and both are deleted together.
  auto* action = new QWidgetAction(menu);
  auto* label = new QLabel(menu);
  // Ties the label to the QLabel#menuHeading rule of the style sheet.
  label->setObjectName("menuHeading");
  // A person's name may be part of it: shown as typed, never as markup.
  label->setTextFormat(Qt::PlainText);
  label->setText(title);
  // Left, top, right, bottom. The 14 on the left equals the left padding of QMenu::item in the
  // style sheet, so the heading lines up with the entries; the small bottom margin keeps it close
  // to those it introduces.
  label->setContentsMargins(14, 8, 14, 2);
  // From here on the action owns the label.
  action->setDefaultWidget(label);
  // Disabled, the heading cannot be chosen like an entry. Its colour stays that of
  // QLabel#menuHeading, which has no separate disabled rule.
  action->setEnabled(false);
  menu->addAction(action);
}

// Type scale: 12 small, 13.5 body, 15 heading, 22 title; spacing on a 4 px grid.
QString styleSheet() {
  using namespace palette;
  // All the colours go into one arg call, which fills the markers in a single pass, lowest number
  // first: %1 takes kInk, %7 kAccent, %17 kInkFaint. Keep every number from 1 to 17 in use,
  // because dropping the last use of one would shift all later colours by one place. The order of
  // rules counts too: between equally specific selectors the later one wins, so a checked button
  // keeps its accent under the mouse because :checked follows :hover. In class selectors, "--"
  // stands for the "::" of a C++ namespace.
  return QStringLiteral(R"(
QWidget { color: %1; font-size: 13.5px; }
QWidget#page { background: %4; }
geno--app--ModalDialog, geno--app--ModalDialog#page { background: %5; border: 1px solid #cbd5e1; }
QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; border: none; }
QLabel[role="brand"] { color: %7; font-size: 11px; font-weight: 600; letter-spacing: 2px; }
QLabel[role="title"] { font-size: 22px; font-weight: 600; }
QLabel[role="heading"] { font-size: 15px; font-weight: 600; }
QLabel[role="muted"] { color: %2; }
QLabel[role="small"] { color: %2; font-size: 12px; }
QLabel[role="error"] { color: %9; font-weight: 500; }
QLabel[role="success"] { color: %12; font-weight: 500; }
QLabel[role="warning"] { color: %13; }
QLabel[role="pill"] { color: %7; background: %8; border-radius: 11px; padding: 3px 10px; font-size: 12px; }
QLabel[role="mono"] { font-family: "DejaVu Sans Mono", monospace; font-size: 19px; letter-spacing: 1px;
  background: %6; border: 2px dashed #cbd5e1; border-radius: 8px; padding: 16px; }
QFrame[role="card"] { background: %5; border: 1px solid %3; border-radius: 12px; }
QFrame[role="section"] { background: %6; border: 1px solid %3; border-radius: 10px; }
QFrame[role="dangerFrame"] { background: %10; border: 1px solid %11; border-radius: 10px; }
QFrame[role="warningFrame"] { background: %14; border: 1px solid %15; border-radius: 10px; }
QFrame[role="card"] QLabel, QFrame[role="section"] QLabel, QFrame[role="dangerFrame"] QLabel,
QFrame[role="warningFrame"] QLabel { background: transparent; border: none; }
QLabel[role="field"] { color: %1; font-size: 12.5px; font-weight: 600; }
QPushButton, QToolButton { background: %5; border: 1px solid #cbd5e1; border-radius: 8px; padding: 7px 14px; }
QPushButton:hover, QToolButton:hover { background: %6; border-color: #94a3b8; }
QToolButton[popupMode="2"] { padding-right: 28px; }
QFileDialog QToolButton { padding: 3px; border-radius: 6px; }
QToolButton[popupMode="2"]::menu-indicator { subcontrol-origin: padding; subcontrol-position: center right; right: 10px; }
QPushButton:focus, QToolButton:focus { border-color: %7; }
QPushButton:disabled, QToolButton:disabled { color: #94a3b8; background: #f1f5f9; border-color: %3; }
QPushButton:checked, QToolButton:checked { background: %8; border-color: %7; color: %7; }
QPushButton[role="primary"] { background: %7; color: white; border: 1px solid %7; font-weight: 600; }
QPushButton[role="primary"]:hover { background: #285f54; }
QPushButton[role="primary"]:disabled { background: #a7c4bd; border-color: #a7c4bd; color: #f8fafc; }
QPushButton[role="danger"], QToolButton[role="danger"] { color: %9; border-color: %11; }
QPushButton[role="danger"]:hover, QToolButton[role="danger"]:hover { background: %10; }
QPushButton[role="pill"] { border-radius: 12px; padding: 4px 14px; }
QPushButton[role="quiet"], QToolButton[role="quiet"] { background: transparent; border: 1px solid transparent; }
QPushButton[role="quiet"]:hover, QToolButton[role="quiet"]:hover { background: %6; border-color: %3; }
QPushButton[role="quiet"]:checked, QToolButton[role="quiet"]:checked, QPushButton[standOut="true"] { background: %8; border-color: %7; color: %7; }
QPushButton[contentsEntry="true"] { text-align: left; padding: 3px 8px; }
QPushButton[panelRow="true"] { padding: 0; border-radius: 8px; border-color: %3; }
QPushButton[panelRow="true"]:checked { background: %8; border-color: %7; color: %1; }
QListWidget#searchResults { background: %5; border: 1px solid %3; border-radius: 8px; padding: 4px; }
QListWidget#searchResults::item { padding: 6px 8px; border-radius: 6px; }
QListWidget#searchResults::item:selected { background: %8; color: %1; }
QPushButton[role="link"] { background: transparent; border: none; color: %7; padding: 2px 0; text-decoration: underline; text-align: left; }
QPushButton[role="link"]:hover { color: #1f4e45; }
QPushButton[role="link"]:focus { background: %8; border-radius: 4px; }
QLineEdit { selection-background-color: %7; selection-color: white; }
QLineEdit, QComboBox { background: %5; border: 1px solid #cbd5e1; border-radius: 8px; padding: 7px 10px; min-height: 20px; }
QLineEdit:focus, QComboBox:focus { border: 1px solid %7; }
QComboBox { padding-right: 28px; combobox-popup: 0; }
QComboBox:hover { border-color: #94a3b8; }
QComboBox:disabled { background: #f1f5f9; color: #94a3b8; border-color: %3; }
QComboBox::drop-down { border: none; width: 28px; subcontrol-origin: padding; subcontrol-position: center right; }
QComboBox::down-arrow { image: url(:/kit/chevron-down.png); width: 12px; height: 12px; }
QComboBox QAbstractItemView { background: %5; border: 1px solid %3; border-radius: 8px; padding: 4px; outline: 0;
  selection-background-color: %8; selection-color: %7; }
QComboBox QAbstractItemView::item { min-height: 28px; padding: 0 10px; border-radius: 6px; }
QComboBox QAbstractItemView::item:hover, QComboBox QAbstractItemView::item:selected { background: %8; color: %7; }
QMenu { background: %5; border: 1px solid %3; border-radius: 8px; padding: 4px; }
QMenu::item { background: transparent; padding: 6px 22px 6px 14px; border-radius: 6px; }
QMenu::item:selected { background: %8; color: %1; }
QMenu::item:disabled { color: #a3acb9; background: transparent; }
QMenu::item:disabled:selected { background: transparent; }
QMenu::separator { height: 1px; background: %3; margin: 4px 8px; }
QMenu::icon { padding-left: 8px; }
QScrollBar:vertical { background: transparent; width: 12px; margin: 0; border: none; }
QScrollBar:horizontal { background: transparent; height: 12px; margin: 0; border: none; }
QScrollBar::handle:vertical { background: %17; border-radius: 3px; min-height: 36px; margin: 2px 3px; }
QScrollBar::handle:horizontal { background: %17; border-radius: 3px; min-width: 36px; margin: 3px 2px; }
QScrollBar::handle:hover, QScrollBar::handle:pressed { background: %16; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: transparent; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
QLineEdit:disabled { background: #f1f5f9; color: #94a3b8; }
QLineEdit[invalid="true"] { border: 1px solid %9; background: %10; }
QPlainTextEdit { background: %5; border: 1px solid #cbd5e1; border-radius: 8px; padding: 4px 6px; }
QPlainTextEdit:focus { border: 1px solid %7; }
QCheckBox { spacing: 8px; }
QCheckBox[ticked="true"] { background: %8; border-radius: 8px; }
QCheckBox#patientBox { padding: 6px 8px; font-weight: 600; }
QLabel[box="true"], QFrame[role="section"] QLabel[box="true"] { background: %14; border: 1px solid %15; border-radius: 8px; padding: 8px 10px; }
QFrame#sidePanel { background: %5; border: none; border-left: 1px solid %3; }
QWidget#sidePanelHeader { background: %5; border-bottom: 1px solid %3; }
QWidget#sidePanelHeader QLabel { font-size: 15px; font-weight: 600; }
QToolButton#sidePanelClose { background: transparent; border: 1px solid transparent; padding: 2px 8px; font-size: 18px; color: %2; }
QToolButton#sidePanelClose:hover { background: %6; border-color: %3; color: %1; }
QPushButton#sectionHeading { background: transparent; border: none; border-radius: 6px; padding: 0;
  font-weight: 600; text-align: left; }
QPushButton#sectionHeading QLabel { font-weight: 600; background: transparent; }
QPushButton#sectionHeading:hover { background: %6; }
QPushButton#sectionHeading:focus { border: 1px solid %7; }
QWidget#collapsibleSection { border-top: 1px solid %3; }
QToolButton#actionsButton { font-size: 18px; font-weight: 700; padding: 2px 10px; min-width: 22px; }
QToolButton#actionsButton[highlighted="true"] { color: %7; background: %8; border-color: %7; }
QLabel#menuHeading { color: %2; font-size: 11px; font-weight: 600; background: transparent; }
QLabel#menuNote { color: %2; font-size: 11.5px; background: transparent; }
QFrame#statusBadgePanel { background: %5; border: 1px solid %3; border-radius: 10px; }
QToolTip { color: %1; background: %5; border: 1px solid %3; padding: 4px; }
)")
      .arg(QLatin1String(kInk), QLatin1String(kInkSoft), QLatin1String(kBorder), QLatin1String(kPage),
           QLatin1String(kSurface), QLatin1String(kShade), QLatin1String(kAccent), QLatin1String(kAccentSoft),
           QLatin1String(kDanger), QLatin1String(kDangerSoft), QLatin1String(kDangerBorder), QLatin1String(kSuccess),
           QLatin1String(kWarning), QLatin1String(kWarningSoft), QLatin1String(kWarningBorder),
           QLatin1String("#94a3b8"), QLatin1String(kInkFaint));
}

namespace {

// Drop-down lists draw their entries with the style sheet's rules (hover
// and selection in the accent) instead of the platform's menu look.
class ThemeHooks : public QObject {
 public:
  using QObject::QObject;

 protected:
  // Installed on the application, this is called for the events of every object in the main
  // thread, so anything but a polish event is let go at once. Qt sends a widget its polish event
  // before it is first shown, when a combo box already has its delegate.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Polish) return false;
    // A combo box that already has a QStyledItemDelegate, or a class derived from it, keeps it, so
    // a screen can set its own before showing the box. This also makes a second polish harmless.
    if (auto* combo = qobject_cast<QComboBox*>(watched);
        combo && !qobject_cast<QStyledItemDelegate*>(combo->itemDelegate())) {
      // QComboBox does not take ownership of a delegate, hence the box as its parent.
      combo->setItemDelegate(new QStyledItemDelegate(combo));
    }
    // The event is only observed: returning true would keep it from the widget.
    return false;
  }
};

}  // namespace

// May be called more than once: the filter is made once per application, while font, sheet and
// palette are simply set again.
void applyTheme(QApplication& application) {
  // The application owns the filter, and the QPointer turns null when it is deleted with it. A
  // later application in the same process therefore gets a filter of its own instead of a dangling
  // pointer.
  static QPointer<ThemeHooks> hooks;
  if (!hooks) {
    hooks = new ThemeHooks(&application);
    application.installEventFilter(hooks);
  }
  // Supplies the family for all text, since the sheet names one only for the "mono" role. The size
  // is a whole number because setPixelSize takes an int; on widgets the sheet's 13.5px rule takes
  // precedence.
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(14);
  application.setFont(font);
  application.setStyleSheet(styleSheet());
  // Links in rich text (the about section's site and address) and selected
  // text take the accent, like every other link and selection.
  QPalette colours = application.palette();
  // No colour group is given, so the active, inactive and disabled states all take the colour. The
  // palette is a changed copy of the current one, which leaves its other entries as they were.
  colours.setColor(QPalette::Link, QColor(QLatin1String(palette::kAccent)));
  colours.setColor(QPalette::LinkVisited, QColor(QLatin1String(palette::kAccent)));
  colours.setColor(QPalette::Highlight, QColor(QLatin1String(palette::kAccent)));
  colours.setColor(QPalette::HighlightedText, Qt::white);
  application.setPalette(colours);
}

// Any score is accepted: those outside 0 to 4 take the nearest end, so -1 gives the red of 0 and 7
// the green of 4. Scores 0 and 1 share the same red, and 2 is amber.
QColor strengthColour(int score) {
  static constexpr std::array<const char*, 5> kColours = {"#dc2626", "#dc2626", "#f59e0b", "#65a30d", "#16a34a"};
  // The clamp has to come before the cast, since a negative score cast to std::size_t would become
  // a huge index.
  return QColor(QString::fromLatin1(kColours[static_cast<std::size_t>(std::clamp(score, 0, 4))]));
}

}  // namespace geno::app
