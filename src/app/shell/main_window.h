#pragma once

#include <QMainWindow>

#include <memory>

#include "app/session/session.h"

namespace geno::app {

class AppRoot;
class Session;

// The program's one window. It holds the application root over the session
// of the run.
class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  static constexpr QSize kInitialSize{1280, 800};
  static constexpr QSize kMinimumSize{900, 600};

  // The session of the profile folder unless one is given.
  explicit MainWindow(std::unique_ptr<Session> session = nullptr, QWidget* parent = nullptr);
  ~MainWindow() override;

  AppRoot& root() const { return *root_; }
  Session& session() const { return *session_; }

 private:
  std::unique_ptr<Session> session_;
  AppRoot* root_ = nullptr;
};

}  // namespace geno::app
