#pragma once

// An HTTPS server on the loopback address for the update tests, with a
// certificate made at start and trusted by the client through the channel's
// extra authorities. It serves fixed answers by path and runs on the
// thread that made it (that thread must process events).

#include <QHash>
#include <QSslCertificate>
#include <QSslServer>

#include <functional>

namespace geno::test {

class LoopbackServer {
 public:
  struct Answer {
    int status = 200;
    QByteArray body;
    // How much of the body is sent before the connection is closed (all when
    // negative); the announced length stays the whole body's.
    qint64 sent = -1;
  };

  LoopbackServer();

  void answer(const QString& path, Answer answer) { answers_[path] = std::move(answer); }
  QString url(const QString& path) const;
  const QSslCertificate& authority() const { return certificate_; }
  // The paths asked for, in order.
  const QStringList& requests() const { return requests_; }

 private:
  void serve(QTcpSocket* socket);

  QSslServer server_;
  QSslCertificate certificate_;
  QHash<QString, Answer> answers_;
  QStringList requests_;
};

// Runs `work` on a thread of its own, as the program's background work
// does, while this thread processes events (and serves); rethrows.
void runOffThread(const std::function<void()>& work);

}  // namespace geno::test
