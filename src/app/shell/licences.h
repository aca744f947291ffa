#pragma once

// The third-party components the program is linked with: the one-line list
// of the about section (names, versions of this build, licences) and the
// full licence texts compiled into the program.

#include <QString>

class QWidget;

namespace geno::app {

// "Qt 6.4.2 (LGPL-3.0-only) · nlohmann/json 3.11.2 (MIT) · …"
QString noticesLine();
int noticeCount();

// The licence texts resource, as plain text.
QString licenceTexts();
// The same as shown: its introduction (written in English in the resource)
// in the interface's language, the table of components kept, then the
// licence texts as they stand.
QString shownLicenceTexts();

// A dialog showing the list and the texts.
void showLicences(QWidget* parent);

}  // namespace geno::app
