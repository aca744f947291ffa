#pragma once

// The password strength meter under every new-password field: a 6 px bar on
// a grey track, filled to the score's percent in the score's colour, and
// "Robustesse : Bon" under it. Shows nothing while the field is empty.

#include <QWidget>

#include "app/kit/texts.h"
#include "platform/vault/password_strength.h"

class QLabel;
class QLineEdit;

namespace geno::app {

class StrengthMeter : public QWidget {
  Q_OBJECT

 public:
  // Follows `field` as it is typed in.
  StrengthMeter(QLineEdit* field, QWidget* parent);

  const platform::PasswordStrength& strength() const { return strength_; }

 private:
  void follow(const QString& password);
  void showStrength();

  class Bar;
  Bar* bar_ = nullptr;
  QLabel* label_ = nullptr;
  platform::PasswordStrength strength_;
  TextBindings texts_;
};

}  // namespace geno::app
