#pragma once

// The pieces the inspector forms are made of, so that every field of the
// person record and of its menus lines up the same way.

#include <QString>

class QBoxLayout;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace geno::app {

// The tinted frame of a menu's form; `column` receives its rows.
QFrame* makeMenuForm(QWidget* parent, QVBoxLayout*& column);

// The foot of a menu's form: its submit button (primary, named
// `submitName`) and its cancel button, side by side at the left.
struct FormButtons {
  QPushButton* submit = nullptr;
  QPushButton* cancel = nullptr;
};
FormButtons addFormButtons(QBoxLayout* layout, QWidget* parent, const char* submitName);

// A small label above the field, its buddy (a click on it focuses the field);
// both added to `layout`. Returns the label, whose text the caller binds.
QLabel* addFormRow(QBoxLayout* layout, QWidget* parent, QWidget* field);

// A choice list that fits a narrow panel: its width does not follow its
// longest entry; a chosen entry too long for the box ends with "…" and
// shows whole as the box's tooltip (the open list shows every entry whole).
QComboBox* makeChoice(QWidget* parent, const char* objectName);

// A button whose text wraps onto more lines rather than widen the panel
// (« Avec un·e autre partenaire (hors génogramme) »). Its accessible name is
// the text.
QPushButton* makeWrappingButton(const QString& text, QWidget* parent);

// A help line in small grey print, added to `layout`.
QLabel* addHelpLine(QBoxLayout* layout, QWidget* parent);

// An amber box for a refusal or a warning that the person reads before
// committing; hidden until it has a text.
QLabel* addWarningBox(QBoxLayout* layout, QWidget* parent, const char* objectName);

}  // namespace geno::app
