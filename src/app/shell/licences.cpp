/*
 * Names the third-party components with their versions and licences, and shows them in a modal
 * dialog above the licence texts. The one-line list and the count both come from a single table,
 * so they agree. The texts come from a compiled-in resource whose introduction is rebuilt with
 * translated paragraphs before display, while the licences themselves pass through untouched.
 */
#include "app/shell/licences.h"

#include <openssl/opensslv.h>
#include <sodium/version.h>
#include <sqlite3.h>
#include <unicode/uvernum.h>
#include <zlib.h>

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <nlohmann/json.hpp>
#include <vector>

#include "app/kit/dialogs.h"
#include "app/kit/texts.h"

namespace geno::app {
namespace {

struct Notice {
  const char* name;
  QString version;
  const char* licence;
};

// Versions come from the headers of this build, so the list says what is
// actually linked.
std::vector<Notice> notices() {
  return {
      {"Qt", QString::fromLatin1(QT_VERSION_STR), "LGPL-3.0-only"},
      {"nlohmann/json",
       QStringLiteral("%1.%2.%3")
           .arg(NLOHMANN_JSON_VERSION_MAJOR)
           .arg(NLOHMANN_JSON_VERSION_MINOR)
           .arg(NLOHMANN_JSON_VERSION_PATCH),
       "MIT"},
      {"OpenSSL",
       QStringLiteral("%1.%2.%3").arg(OPENSSL_VERSION_MAJOR).arg(OPENSSL_VERSION_MINOR).arg(OPENSSL_VERSION_PATCH),
       "Apache-2.0"},
      // The same Unicode terms were renamed with ICU 74.
      {"ICU", QString::fromLatin1(U_ICU_VERSION), U_ICU_VERSION_MAJOR_NUM >= 74 ? "Unicode-3.0" : "Unicode-DFS-2016"},
      {"SQLite", QString::fromLatin1(SQLITE_VERSION), "blessing"},
      {"libsodium", QString::fromLatin1(SODIUM_VERSION_STRING), "ISC"},
      {"zlib", QString::fromLatin1(ZLIB_VERSION), "Zlib"},
  };
}

}  // namespace

QString noticesLine() {
  QStringList items;
  for (const Notice& notice : notices()) {
    items
        << QStringLiteral("%1 %2 (%3)").arg(QLatin1String(notice.name), notice.version, QLatin1String(notice.licence));
  }
  return items.join(QStringLiteral(" · "));
}

int noticeCount() { return static_cast<int>(notices().size()); }

QString licenceTexts() {
  QFile file(QStringLiteral(":/licences/third-party.txt"));
  // A resource that cannot be opened gives an empty string; shownLicenceTexts then finds no marker
  // in it and returns it empty too.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

QString shownLicenceTexts() {
  const QString all = licenceTexts();
  const QString marker = QStringLiteral("The full texts follow.\n");
  const qsizetype end = all.indexOf(marker);
  // Without the marker there is no telling where the introduction ends, so the resource is shown
  // whole and untranslated.
  if (end < 0) return all;
  QStringList table;
  for (const QString& line : all.left(end).split('\n')) {
    // Two leading spaces identify a row of the component table. The other introduction lines are
    // dropped, since the translated paragraphs below take their place.
    if (line.startsWith(QStringLiteral("  "))) table << line;
  }
  // Wrapped at 78 columns, as the texts that follow are.
  const auto wrapped = [](const QString& paragraph) {
    QStringList lines{QString()};
    for (const QString& word : paragraph.split(' ', Qt::SkipEmptyParts)) {
      // The 1 is the space before the word: a line of 70 characters still takes a word of 7 (78 in
      // all), but a word of 8 would make 79 and starts a new line. A word longer than 78 gets a
      // line of its own, uncut.
      if (!lines.back().isEmpty() && lines.back().size() + 1 + word.size() > 78) lines << QString();
      lines.back() += (lines.back().isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    return lines.join('\n');
  };
  const QString title = text("apropos.textes.titre");
  // The underline repeats '=' once per character of the title, so it keeps its length in each
  // language. What follows the marker is appended as it stands.
  return title + '\n' + QString(title.size(), '=') + "\n\n" + wrapped(text("apropos.textes.lies")) + "\n\n" +
         table.join('\n') + "\n\n" + wrapped(text("apropos.textes.qt")) + "\n\n" + wrapped(text("apropos.textes.icu")) +
         "\n\n" + wrapped(text("apropos.textes.suivent")) + '\n' + all.mid(end + marker.size());
}

void showLicences(QWidget* parent) {
  ModalDialog dialog(parent);
  dialog.setObjectName("licences");
  dialog.setClosesOnBackdrop(true);
  dialog.setWindowTitle(text("apropos.titre"));
  auto* layout = dialogLayout(&dialog, 12);
  auto* title = makeLabel(&dialog, Role::Title);
  title->setText(text("apropos.titre"));
  auto* line = makeLabel(&dialog, Role::Small);
  line->setText(noticesLine());
  auto* texts = new QPlainTextEdit(&dialog);
  texts->setObjectName("textes");
  texts->setReadOnly(true);
  // The texts come wrapped at 80 columns; the list of components is a table.
  texts->setLineWrapMode(QPlainTextEdit::NoWrap);
  texts->setPlainText(shownLicenceTexts());
  texts->setAccessibleName(text("apropos.voirTextes"));
  texts->setStyleSheet(QStringLiteral("font-family: 'DejaVu Sans Mono', monospace; font-size: 12px;"));
  texts->setMinimumSize(640, 380);
  auto* close = new QPushButton(text("apropos.fermer"), &dialog);
  close->setObjectName("fermer");
  setRole(close, Role::Primary);
  layout->addWidget(title);
  layout->addWidget(line);
  layout->addWidget(texts, 1);
  layout->addWidget(close, 0, Qt::AlignRight);
  QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
  // With no parent there is no window to measure against, and the dialog keeps the size its layout
  // gives it.
  if (QWidget* window = parent ? parent->window() : nullptr) {
    // Leaves 60 pixels of the window free in each direction, up to a cap of 820 by 640: a window
    // of 800 by 600 gives a dialog of 740 by 540.
    dialog.resize(std::min(820, window->width() - 60), std::min(640, window->height() - 60));
  }
  close->setFocus();
  // Blocks until the dialog is closed, which is why the dialog and its children can live on the
  // stack.
  dialog.exec();
}

}  // namespace geno::app
