#include <QIcon>

#include <iostream>
#include <optional>
#include <string_view>

#include "app/shell/application.h"
#include "app/shell/main_window.h"
#include "app/session/session.h"
#include "core/i18n/messages.h"
#include "core/version.h"
#include "platform/host/update_channel.h"
#include "platform/profile.h"

namespace {

// Answers --version and --help before Qt starts, so that both work without
// a display. Every other argument is Qt's (-platform, -style …).
std::optional<int> answerCommandLine(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--version" || argument == "-v") {
      std::cout << geno::kProductName << ' ' << geno::kAppVersion << '\n';
      return 0;
    }
    if (argument == "--help" || argument == "-h") {
      namespace i18n = geno::i18n;
      i18n::setLanguage(i18n::initialLanguage(std::nullopt, geno::app::preferredSystemLanguage().toStdString()));
      std::cout << i18n::translate("programme.usage") << "\n\n"
                << i18n::translate("programme.description", {{"version", geno::kAppVersion}}) << "\n\n"
                << "  -h, --help     " << i18n::translate("programme.option.aide") << '\n'
                << "  -v, --version  " << i18n::translate("programme.option.version") << "\n\n"
                << i18n::translate("programme.profil", {{"profil", geno::platform::profileLocation().string()}})
                << '\n'
                << i18n::translate("programme.cli") << '\n';
      return 0;
    }
  }
  return std::nullopt;
}

// The settings' update section talks to the signed update channel.
class ChannelUpdater : public geno::app::Updater {
 public:
  std::optional<std::string> check() override { return channel_.check(); }
  void install(const std::string& version) override { channel_.install(version); }

 private:
  geno::platform::UpdateChannel channel_;
};

}  // namespace

int main(int argc, char** argv) {
  if (const auto answered = answerCommandLine(argc, argv)) return *answered;
  geno::app::Application application(argc, argv);
  // The desktop entry's name: the window system matches the window to the
  // menu entry and its icon by it.
  QGuiApplication::setDesktopFileName(QString::fromUtf8(geno::kAppId));
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128, 256}) icon.addFile(QStringLiteral(":/icon/genogramme-%1.png").arg(size));
  QGuiApplication::setWindowIcon(icon);
  geno::app::startSession();
  geno::app::SessionOptions options;
  options.updater = std::make_unique<ChannelUpdater>();
  geno::app::MainWindow window(std::make_unique<geno::app::Session>(std::move(options)));
  window.show();
  return application.exec();
}
