#pragma once

// Holds a text field to the longest text a genogram file may carry in it, so
// that the dossier can always be exported, backed up and read back:
// - typing stops at the limit, and a paste is cut there;
// - from nine tenths of the limit a line under the field counts the
//   characters, and says when the limit is reached;
// - a text already longer (a dossier saved before the fields were held) is
//   shown whole, never cut: the line says that it is over and by how much,
//   and the field lets it be shortened, never lengthened.
// Lengths count UTF-16 code units, as the file's limits do.

class QLineEdit;
class QPlainTextEdit;
class QString;

namespace geno::app {

// Call before connecting the field's own change signals, so that they see
// the text as held.
void limitLength(QLineEdit* field, int limit);
void limitLength(QPlainTextEdit* field, int limit);

// Shows a stored value in a held field without cutting it, even past the
// limit (a plain setText would cut it to the limit).
void showLimited(QLineEdit* field, const QString& text);
void showLimited(QPlainTextEdit* field, const QString& text);

}  // namespace geno::app
