#pragma once

// What the screenshot tools share: waiting for the interface to settle,
// saving a picture under the output folder with the language in its name,
// and shooting the whole content of a scroll area.

#include <QEventLoop>
#include <QPixmap>
#include <QScrollArea>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>

#include "core/i18n/messages.h"

namespace geno::app::shots {

inline QString& outdir() {
  static QString folder;
  return folder;
}

inline void settle(int ms = 60) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Whether `done` came true within `ms`.
inline bool waitFor(const std::function<bool()>& done, int ms = 30000) {
  for (int waited = 0; waited < ms && !done(); waited += 10) settle(10);
  return done();
}

// OUTDIR/<language>-<name>.png, its path printed.
inline void save(const QPixmap& pixmap, const QString& name) {
  const QString path = outdir() + "/" + QString::fromStdString(i18n::currentLanguage()) + "-" + name + ".png";
  pixmap.save(path);
  std::printf("%s\n", qPrintable(path));
}

// The whole content of the first visible scroll area in `holder`, not only
// what fits.
inline void shootScrolled(QWidget* holder, const QString& name) {
  settle();
  for (auto* area : holder->findChildren<QScrollArea*>()) {
    if (!area->isVisible()) continue;
    QWidget* inner = area->widget();
    const QSize before = inner->size();
    inner->resize(before.width(), std::max(before.height(), inner->sizeHint().height()));
    save(inner->grab(), name);
    inner->resize(before);
    return;
  }
}

}  // namespace geno::app::shots
