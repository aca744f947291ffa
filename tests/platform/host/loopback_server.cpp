#include "loopback_server.h"

#include <QCoreApplication>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>

#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <exception>
#include <memory>
#include <stdexcept>
#include <thread>

namespace geno::test {
namespace {

// The free function is part of the type, so the pointer carries no deleter state. It must return
// void, which BIO_free_all does and BIO_free does not.
template <typename T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, std::integral_constant<decltype(Free), Free>>;

QByteArray pemOf(const std::function<int(BIO*)>& write) {
  Owned<BIO, BIO_free_all> bio(BIO_new(BIO_s_mem()));
  if (!bio || write(bio.get()) != 1) throw std::runtime_error("PEM");
  char* data = nullptr;
  // The pointer leads into the BIO's own buffer; QByteArray copies the bytes before the BIO is
  // freed.
  const long size = BIO_get_mem_data(bio.get(), &data);
  return QByteArray(data, static_cast<qsizetype>(size));
}

// A self-signed certificate for 127.0.0.1, valid for an hour, and its key.
std::pair<QSslCertificate, QSslKey> makeCertificate() {
  Owned<EVP_PKEY, EVP_PKEY_free> key(EVP_EC_gen("P-256"));
  Owned<X509, X509_free> certificate(X509_new());
  if (!key || !certificate) throw std::runtime_error("certificate");
  X509* cert = certificate.get();
  // Versions count from zero, so 2 means X.509 v3, the version that allows extensions.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  // Starts a minute in the past, so that a slight clock difference does not make it not yet valid.
  X509_gmtime_adj(X509_getm_notBefore(cert), -60);
  X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
  X509_set_pubkey(cert, key.get());
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(cert, name);
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
  const struct {
    int nid;
    const char* value;
  } extensions[] = {{NID_subject_alt_name, "IP:127.0.0.1"}, {NID_basic_constraints, "critical,CA:TRUE"}};
  for (const auto& e : extensions) {
    Owned<X509_EXTENSION, X509_EXTENSION_free> extension(X509V3_EXT_conf_nid(nullptr, &context, e.nid, e.value));
    if (!extension || X509_add_ext(cert, extension.get(), -1) != 1) throw std::runtime_error("extension");
  }
  // Signing comes last because the signature covers the fields and extensions set above.
  if (X509_sign(cert, key.get(), EVP_sha256()) == 0) throw std::runtime_error("signing");
  const QByteArray certificatePem = pemOf([&](BIO* bio) { return PEM_write_bio_X509(bio, cert); });
  const QByteArray keyPem = pemOf([&](BIO* bio) {
    return PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
  });
  return {QSslCertificate(certificatePem), QSslKey(keyPem, QSsl::Ec)};
}

}  // namespace

LoopbackServer::LoopbackServer() {
  auto [certificate, key] = makeCertificate();
  certificate_ = certificate;
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setLocalCertificate(certificate);
  tls.setPrivateKey(key);
  server_.setSslConfiguration(tls);
  QObject::connect(&server_, &QTcpServer::pendingConnectionAvailable, [this] {
    while (QTcpSocket* socket = server_.nextPendingConnection()) serve(socket);
  });
  // No port is given, so the system picks a free one, which url reads back.
  if (!server_.listen(QHostAddress::LocalHost)) throw std::runtime_error("listen");
}

QString LoopbackServer::url(const QString& path) const {
  return QStringLiteral("https://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
}

void LoopbackServer::serve(QTcpSocket* socket) {
  QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  auto request = std::make_shared<QByteArray>();
  QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
    *request += socket->readAll();
    // A request may arrive in pieces; they gather in the shared buffer until the blank line that
    // ends the headers.
    if (!request->contains("\r\n\r\n")) return;
    const QList<QByteArray> line = request->left(request->indexOf("\r\n")).split(' ');
    const QString path = line.size() > 1 ? QString::fromUtf8(line[1]) : QString();
    requests_.append(path);
    const Answer answer = answers_.value(path, Answer{404, "absent", -1});
    // Content-Length gives the full size even when less is sent: a body of 100 bytes with sent at
    // 40 promises 100 and breaks off after 40.
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) + " -\r\nContent-Length: " +
                       QByteArray::number(answer.body.size()) + "\r\nConnection: close\r\n\r\n";
    reply += answer.sent < 0 ? answer.body : answer.body.left(answer.sent);
    socket->write(reply);
    socket->disconnectFromHost();
  });
}

void runOffThread(const std::function<void()>& work) {
  std::exception_ptr error;
  std::atomic<bool> finished = false;
  std::thread thread([&] {
    try {
      work();
    } catch (...) {
      error = std::current_exception();
    }
    // Set after a throw as well, or the loop below would never end. The error is read only after
    // join.
    finished = true;
  });
  while (!finished) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  thread.join();
  if (error) std::rethrow_exception(error);
}

}  // namespace geno::test
