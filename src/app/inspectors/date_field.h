#pragma once

// An approximate date typed as free text (a chronology entry, a birth, a
// death): every keystroke hands the text on as typed; while the text is not
// empty and does not read as a date, a line under the field gives examples.
// The warning never blocks anything: what is typed is kept.

#include <QString>
#include <QWidget>

#include <string>

class QLabel;
class QLineEdit;

namespace geno::app::inspectors {

class DateField : public QWidget {
  Q_OBJECT

 public:
  // `exampleKey`: the catalogue text shown while the field is empty
  // ("dates.exemple.evenement", "dates.exemple.naissance" …).
  DateField(std::string exampleKey, QWidget* parent);

  QLineEdit* field() const { return field_; }
  QLabel* warning() const { return warning_; }
  QString value() const;
  // Shows a stored value; a field that already holds it is left alone, so
  // that the caret stays where the person is typing.
  void setValue(const QString& text);
  // Catalogue texts again (language change).
  void retranslate();

 Q_SIGNALS:
  // The person typed: the whole text, as typed.
  void edited(const QString& text);
  // The field lost the focus or Enter was pressed.
  void finished();

 private:
  void updateWarning();

  std::string exampleKey_;
  QLineEdit* field_ = nullptr;
  QLabel* warning_ = nullptr;
};

}  // namespace geno::app::inspectors
