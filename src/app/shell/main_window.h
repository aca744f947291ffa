#pragma once

#include <QMainWindow>

#include "core/i18n/messages.h"

namespace geno::app {

// The program's one window. It holds the application root; until the root's
// screens exist it shows a placeholder.
class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  static constexpr QSize kInitialSize{1280, 800};
  static constexpr QSize kMinimumSize{900, 600};

  explicit MainWindow(QWidget* parent = nullptr);

 private:
  void retranslate();

  class QLabel* placeholder_ = nullptr;
  i18n::Subscription languageSubscription_;
};

}  // namespace geno::app
