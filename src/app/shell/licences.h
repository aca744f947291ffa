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

// A dialog showing the list and the texts.
void showLicences(QWidget* parent);

}  // namespace geno::app
