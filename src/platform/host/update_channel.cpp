/*
 * Finds, downloads, verifies and launches an update. Both network steps go through fetch, which
 * streams the reply into a callback and reduces the outcome to a Fetched value; check gathers the
 * description in memory, while install writes the package to disk. The offer read by checkLocked
 * is kept in offer_ and supplies install with the address and signature. The mutex is held for the
 * whole of either public call, so a download or a running installer makes another caller wait.
 */
#include "platform/host/update_channel.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

#include "core/version.h"
#include "platform/host/update_settings.h"
#include "platform/host/update_signature.h"

namespace geno::platform {
namespace {

enum class Fetched { Whole, Unreachable, TooLarge, Incomplete };

// Fetches an https address into `sink`, reading at most `cap` bytes. Runs
// its own event loop, so it may be called from any thread.
Fetched fetch(const UpdateChannelOptions& options, const QUrl& url, std::uint64_t cap,
              const std::function<bool(const QByteArray&)>& sink) {
  if (url.scheme() != QLatin1String("https") || url.host().isEmpty()) return Fetched::Unreachable;
  QNetworkAccessManager network;
  // A redirect from https to plain http is refused.
  network.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
  QNetworkRequest request(url);
  request.setMaximumRedirectsAllowed(5);
  request.setTransferTimeout(static_cast<int>(options.stallTimeout.count()));
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Genogramme/%1").arg(QString::fromUtf8(kAppVersion)));
  if (!options.extraAuthorities.isEmpty()) {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // The extra authorities are added to a copy of the default configuration, so the system's own
    // stay trusted and other requests are unaffected.
    tls.addCaCertificates(options.extraAuthorities);
    request.setSslConfiguration(tls);
  }

  // Declared after network, so the reply is destroyed before the manager that created it.
  const std::unique_ptr<QNetworkReply> reply(network.get(request));
  std::uint64_t received = 0;
  bool tooLarge = false;
  bool sinkFailed = false;
  QEventLoop loop;
  QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // A declared length over the cap ends the transfer before its body is read. A server may omit
    // the length, so drain counts the bytes as well.
    if (length.isValid() && length.toULongLong() > cap) {
      tooLarge = true;
      reply->abort();
    }
  });
  const auto drain = [&] {
    while (!tooLarge && !sinkFailed && reply->bytesAvailable() > 0) {
      const QByteArray chunk = reply->read(1 << 20);
      received += static_cast<std::uint64_t>(chunk.size());
      // Counted before the chunk is handed on, so the sink never receives more than cap bytes.
      // With a cap of 100, chunks of 60 and 50 deliver the first only and end as TooLarge.
      if (received > cap) {
        tooLarge = true;
        reply->abort();
      } else if (!sink(chunk)) {
        sinkFailed = true;
        reply->abort();
      }
    }
  };
  QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, drain);
  QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
  // If the reply has already finished, its signal will not come again and exec would wait forever.
  if (!reply->isFinished()) loop.exec();
  // Takes whatever was still buffered when the reply finished; the length comparison below needs
  // the full count.
  drain();

  // Both flags are read before reply->error(), because abort() sets an error of its own that would
  // hide the real cause.
  if (tooLarge) return Fetched::TooLarge;
  if (sinkFailed) return Fetched::Incomplete;
  if (reply->error() != QNetworkReply::NoError) {
    // A body cut short counts as an incomplete download, not as an absent server.
    return received > 0 ? Fetched::Incomplete : Fetched::Unreachable;
  }
  if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200 ||
      reply->url().scheme() != QLatin1String("https")) {
    return Fetched::Unreachable;
  }
  const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
  // With a declared length of 1000 and 900 bytes received, the body is Incomplete even though no
  // error was reported.
  if (length.isValid() && length.toULongLong() != received) return Fetched::Incomplete;
  return Fetched::Whole;
}

std::string orDefault(const std::string& value, std::string_view fallback) {
  return value.empty() ? std::string(fallback) : value;
}

}  // namespace

std::string_view packageExtension() {
#if defined(__APPLE__)
  return ".pkg";
#elif defined(_WIN32)
  return ".msi";
#else
  return ".deb";
#endif
}

void runSystemInstaller(const std::filesystem::path& package) {
  const QString path = QString::fromStdString(package.string());
#if defined(__APPLE__)
  // The Installer application, with its own confirmation; waits until it quits.
  const QString program = QStringLiteral("/usr/bin/open");
  const QStringList arguments = {QStringLiteral("-W"), path};
#elif defined(_WIN32)
  const QString program = QStringLiteral("msiexec");
  const QStringList arguments = {QStringLiteral("/i"), path, QStringLiteral("/passive")};
#else
  // The package manager as administrator, after the system's own password prompt.
  const QString program = QStringLiteral("/usr/bin/pkexec");
  const QStringList arguments = {QStringLiteral("/usr/bin/apt-get"), QStringLiteral("install"), QStringLiteral("--yes"),
                                 path};
#endif
  QProcess installer;
  installer.setProcessChannelMode(QProcess::ForwardedChannels);
  installer.start(program, arguments);
  // The arguments go as a list with no shell between, so a path with spaces stays one argument.
  // Waiting has no time limit, since a person may have to answer a prompt. The exit status is
  // tested before the code, which means nothing after a crash.
  if (!installer.waitForStarted() || !installer.waitForFinished(-1) || installer.exitStatus() != QProcess::NormalExit ||
      installer.exitCode() != 0) {
    failUpdate("maj.err.installation");
  }
}

UpdateChannel::UpdateChannel(UpdateChannelOptions options) : options_(std::move(options)) {
  options_.endpoint = orDefault(options_.endpoint, kUpdateEndpoint);
  options_.publicKey = orDefault(options_.publicKey, kUpdatePublicKey);
  options_.target = orDefault(options_.target, updateTarget());
  options_.currentVersion = orDefault(options_.currentVersion, kAppVersion);
  if (options_.temporaryRoot.empty()) options_.temporaryRoot = QDir::tempPath().toStdString();
  // From here on no option that has a default is empty, so the other methods use them unchecked.
  if (!options_.installer) options_.installer = runSystemInstaller;
}

std::optional<std::string> UpdateChannel::check() {
  const std::lock_guard lock(mutex_);
  return checkLocked();
}

std::optional<std::string> UpdateChannel::checkLocked() {
  // Dropped before the request, so a check that fails leaves no older offer for install to use.
  offer_.reset();
  QByteArray description;
  const Fetched fetched = fetch(options_, QUrl(QString::fromStdString(options_.endpoint), QUrl::StrictMode),
                                kMaxReleaseDescriptionBytes, [&](const QByteArray& chunk) {
                                  description += chunk;
                                  return true;
                                });
  if (fetched == Fetched::TooLarge) failUpdate("maj.err.description");
  if (fetched != Fetched::Whole) failUpdate("maj.err.injoignable");
  offer_ = readReleaseDescription(std::string_view(description.constData(), static_cast<std::size_t>(description.size())),
                                  options_.currentVersion, options_.target);
  if (!offer_) return std::nullopt;
  return offer_->version;
}

void UpdateChannel::install(const std::string& version) {
  const std::lock_guard lock(mutex_);
  // A matching offer skips the network. Otherwise a fresh check must name the same version: asked
  // for 1.3.0, an answer of 1.2.0 or none at all fails. Past this line offer_ holds a value.
  // checkLocked is called because check would lock the mutex a second time.
  if ((!offer_ || offer_->version != version) && checkLocked() != version) failUpdate("maj.err.description");
  const ReleaseOffer offer = *offer_;
  const QUrl url(QString::fromStdString(offer.url), QUrl::StrictMode);
  if (!url.isValid()) failUpdate("maj.err.description");

  // Private to this user (0700) and removed on every way out of this function.
  QTemporaryDir folder(QString::fromStdString((options_.temporaryRoot / "genogramme-maj-XXXXXX").string()));
  if (!folder.isValid()) failUpdate("maj.err.telechargement");
  const std::filesystem::path package =
      std::filesystem::path(folder.path().toStdString()) / ("genogramme-update" + std::string(packageExtension()));
  QFile file(QString::fromStdString(package.string()));
  // NewOnly makes the open fail if the file already exists, so nothing is overwritten.
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) failUpdate("maj.err.telechargement");
  const Fetched fetched = fetch(options_, url, options_.maxPackageBytes,
                                [&](const QByteArray& chunk) { return file.write(chunk) == chunk.size(); });
  // The flush moves buffered bytes to the file and reveals a late write error before the package
  // is read back.
  if (fetched != Fetched::Whole || !file.flush()) failUpdate("maj.err.telechargement");
  file.close();

  // The bytes verified are the bytes on disk that the installer will read.
  if (!file.open(QIODevice::ReadOnly)) failUpdate("maj.err.telechargement");
  const qint64 size = file.size();
  // An empty file cannot be mapped, so it skips the mapping and is verified as an empty view.
  const uchar* bytes = size > 0 ? file.map(0, size) : nullptr;
  if (size > 0 && !bytes) failUpdate("maj.err.telechargement");
  const bool verified = verifyUpdateSignature(
      options_.publicKey, std::string_view(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size)),
      offer.signature);
  file.close();
  // This must stay ahead of the installer call: a package whose signature does not match is never
  // handed over.
  if (!verified) failUpdate("maj.err.signature");
  // The installer must be done with the file when it returns, because the folder is deleted when
  // this function ends.
  options_.installer(package);
  // Reached only on success. After a failed download or installation the offer remains, so a retry
  // for the same version goes straight to the download.
  offer_.reset();
}

}  // namespace geno::platform
