#pragma once

// The compulsory vault setup: why, how, what it implies, and the form that
// encrypts every dossier under the new password. With a recovery code the
// code sheet follows; `ready` is emitted once it is acknowledged.

#include <QWidget>

#include "app/kit/texts.h"

class QBoxLayout;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace geno::app {

class Session;

class VaultSetupScreen : public QWidget {
  Q_OBJECT

 public:
  explicit VaultSetupScreen(Session& session, QWidget* parent = nullptr);

  bool working() const { return working_; }

 Q_SIGNALS:
  void ready();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refreshButton();
  void submit();
  void setWorking(bool working);

  Session& session_;
  // The explanations and the form side by side when the window is wide
  // enough (the form then shows without scrolling), one above the other
  // otherwise.
  QBoxLayout* columns_ = nullptr;
  QWidget* column_ = nullptr;
  QWidget* form_ = nullptr;
  QLineEdit* password_ = nullptr;
  QLineEdit* confirmation_ = nullptr;
  QCheckBox* withCode_ = nullptr;
  QLabel* error_ = nullptr;
  QLabel* existing_ = nullptr;
  QPushButton* button_ = nullptr;
  bool working_ = false;
  int dossierCount_ = 0;
  std::string errorKey_;
  TextBindings texts_;
};

}  // namespace geno::app
