#pragma once

// The lock screen: the password, or the recovery code with a new password.
// Leaves only through `unlocked`.

#include <QWidget>

#include "app/kit/texts.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace geno::app {

class Session;

class LockScreen : public QWidget {
  Q_OBJECT

 public:
  explicit LockScreen(Session& session, QWidget* parent = nullptr);

  bool inRecoveryMode() const;
  bool working() const { return working_; }

 Q_SIGNALS:
  void unlocked();

 private:
  QWidget* buildPasswordMode();
  QWidget* buildRecoveryMode();
  void setMode(bool recovery);
  void refresh();
  void submitPassword();
  void submitRecovery();
  void showRecoveryError();
  void setWorking(bool working);

  Session& session_;
  // One mode shows; the card is as tall as the mode shown.
  QWidget* passwordMode_ = nullptr;
  QWidget* recoveryMode_ = nullptr;
  QLineEdit* password_ = nullptr;
  QLabel* passwordError_ = nullptr;
  QPushButton* unlock_ = nullptr;
  QPushButton* forgotten_ = nullptr;
  QLineEdit* code_ = nullptr;
  QLineEdit* newPassword_ = nullptr;
  QLineEdit* confirmation_ = nullptr;
  QLabel* recoveryError_ = nullptr;
  QPushButton* reset_ = nullptr;
  bool working_ = false;
  bool passwordFailed_ = false;
  std::string recoveryErrorKey_;
  TextBindings texts_;
};

}  // namespace geno::app
