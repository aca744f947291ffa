#include "app/shell/main_window.h"

#include <QScreen>

#include "app/shell/app_root.h"
#include "app/session/session.h"
#include "core/version.h"

namespace geno::app {

MainWindow::MainWindow(std::unique_ptr<Session> session, QWidget* parent)
    : QMainWindow(parent), session_(session ? std::move(session) : std::make_unique<Session>()) {
  setWindowTitle(QString::fromUtf8(kProductName));
  setMinimumSize(kMinimumSize);
  // A small screen gets a window that fits it, not one that runs off its edges.
  const QSize available = screen() ? screen()->availableGeometry().size() : kInitialSize;
  resize(kInitialSize.boundedTo(available).expandedTo(kMinimumSize));
  root_ = new AppRoot(*session_, this);
  setCentralWidget(root_);
}

MainWindow::~MainWindow() {
  // The screens go before the session whose work they wait for.
  delete takeCentralWidget();
}

}  // namespace geno::app
