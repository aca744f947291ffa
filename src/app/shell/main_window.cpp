#include "app/shell/main_window.h"

#include "app/shell/app_root.h"
#include "app/shell/session.h"
#include "core/version.h"

namespace geno::app {

MainWindow::MainWindow(std::unique_ptr<Session> session, QWidget* parent)
    : QMainWindow(parent), session_(session ? std::move(session) : std::make_unique<Session>()) {
  setWindowTitle(QString::fromUtf8(kProductName));
  setMinimumSize(kMinimumSize);
  resize(kInitialSize);
  root_ = new AppRoot(*session_, this);
  setCentralWidget(root_);
}

MainWindow::~MainWindow() {
  // The screens go before the session whose work they wait for.
  delete takeCentralWidget();
}

}  // namespace geno::app
