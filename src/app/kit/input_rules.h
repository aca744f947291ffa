#pragma once

// Rules of the keyboard and the mouse wheel that hold in every screen,
// installed once on the application:
//
// - Enter on a focused button presses it, as Space does, on the screens as
//   in the dialogs.
//
// - A drop-down list, a number box or a slider takes the mouse wheel only
//   while it has the keyboard focus. Otherwise the wheel scrolls the page
//   under it: scrolling past a setting never changes it.
// - When the control that has the focus goes away (hidden, disabled, its
//   page switched), the focus does not slide on to the next control in the
//   tab order — which may be « Verrouiller » or « ← Dossiers », where a stray
//   Space would act. It goes back to the control used just before, or
//   nowhere; screens then give it to the right place. Likewise a window that
//   comes forward with no control to give the focus back to (a dialog just
//   closed over a list that changed) leaves it nowhere rather than on its
//   first control.

class QApplication;

namespace geno::app {

// Idempotent: the rules are installed once per application.
void installInputRules(QApplication& application);

}  // namespace geno::app
