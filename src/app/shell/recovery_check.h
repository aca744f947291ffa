#pragma once

// The recovery-code check of the home screen: every six months the
// practitioner types the code again, so that its loss is noticed while the
// password still opens the vault.

#include <QFrame>

#include <optional>
#include <string>

#include "app/kit/texts.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace geno::app {

class Session;

class RecoveryCheck : public QFrame {
  Q_OBJECT

 public:
  enum class Answer { None, Right, Wrong };

  explicit RecoveryCheck(Session& session, QWidget* parent = nullptr);

  void setVault(bool configured, bool hasCode);
  Answer answer() const { return answer_; }
  // Whether the section is shown (tests read it while the screen is hidden).
  bool shown() const { return shown_; }

 private:
  void verify();
  void refresh();

  Session& session_;
  QLabel* status_ = nullptr;
  QLineEdit* field_ = nullptr;
  QPushButton* verify_ = nullptr;
  QLabel* answerLabel_ = nullptr;
  bool configured_ = false;
  bool hasCode_ = false;
  bool later_ = false;
  bool working_ = false;
  bool shown_ = false;
  Answer answer_ = Answer::None;
  std::optional<std::string> lastCheck_;
  TextBindings texts_;
};

}  // namespace geno::app
