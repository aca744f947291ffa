/*
 * Blocks its caller until done() holds while events keep being handled, testing it once up front,
 * then every 10 ms.
 */
#include "app/kit/background.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include "app/kit/modal_loops.h"

namespace geno::app {

void waitWhileProcessingEvents(const std::function<bool()>& done) {
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  poll.start(10);
  ModalLoop counted;
  if (!done()) loop.exec();
}

}  // namespace geno::app
