#pragma once

// Dialogs run an event loop of their own inside the code that opened them. A
// screen torn down while one runs leaves that code to return into freed
// objects once the dialog ends, so whoever replaces a screen out of turn (the
// automatic lock) first closes what is open and waits for those loops to
// return. Every loop a dialog or a wait runs is counted here while it runs.

namespace geno::app {

class ModalLoop {
 public:
  ModalLoop();
  ~ModalLoop();
  ModalLoop(const ModalLoop&) = delete;
  ModalLoop& operator=(const ModalLoop&) = delete;

  // How many dialogs or waits are running their loop now.
  static int running();
};

// Closes every open menu and cancels every open dialog, front first, as the
// user would with Escape: nothing they were about to write is written. True
// when something was open.
bool dismissOpenDialogs();

}  // namespace geno::app
