#pragma once

// The vault section of the settings: the state of the vault, its four forms
// (enable, change the password, create or replace the recovery code, remove
// it) and the automatic-lock delay.

#include <QFrame>
#include <QPointer>

#include <string>

#include "app/kit/texts.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace geno::app {

class Session;

class VaultSettings : public QFrame {
  Q_OBJECT

 public:
  enum class Mode { None, Enable, Change, RecoveryAdd, RecoveryRemove };

  explicit VaultSettings(Session& session, QWidget* parent = nullptr);

  void setVault(bool configured, bool hasCode);
  void openForm(Mode mode);
  Mode mode() const { return mode_; }
  bool working() const { return working_; }
  void submit();

 Q_SIGNALS:
  void vaultChanged(bool configured, bool hasCode);
  // A new automatic-lock delay was chosen (and stored): it holds from now.
  void autoLockDelayChosen(double minutes);

 private:
  void refresh();
  void finish(bool configured, bool hasCode);
  void fail(const std::string& key);
  // Opens the form of `mode` from `opener`, which takes the focus back when
  // the form closes.
  void openFrom(QPushButton* opener, Mode mode);

  Session& session_;
  // Either the state or the form shows; the hidden one takes no room.
  QWidget* state_ = nullptr;
  QWidget* form_ = nullptr;
  QPointer<QPushButton> opener_;
  QPushButton* change_ = nullptr;
  QLabel* noVault_ = nullptr;
  QWidget* stateNoVault_ = nullptr;
  QWidget* stateVault_ = nullptr;
  QLabel* codeIcon_ = nullptr;
  QLabel* codeState_ = nullptr;
  QPushButton* regenerate_ = nullptr;
  QPushButton* removeCode_ = nullptr;
  QPushButton* generate_ = nullptr;
  QComboBox* delay_ = nullptr;

  QLabel* note_ = nullptr;
  QLineEdit* current_ = nullptr;
  QLabel* currentLabel_ = nullptr;
  QLineEdit* password_ = nullptr;
  QLabel* passwordLabel_ = nullptr;
  QWidget* meter_ = nullptr;
  QLineEdit* confirmation_ = nullptr;
  QLabel* confirmationLabel_ = nullptr;
  QCheckBox* withCode_ = nullptr;
  QCheckBox* consent_ = nullptr;
  QLabel* error_ = nullptr;
  QPushButton* submit_ = nullptr;
  QPushButton* cancel_ = nullptr;

  bool configured_ = false;
  bool hasCode_ = false;
  bool working_ = false;
  Mode mode_ = Mode::None;
  std::string errorKey_;
  TextBindings texts_;
};

}  // namespace geno::app
