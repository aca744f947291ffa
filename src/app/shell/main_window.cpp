#include "app/shell/main_window.h"

#include <QLabel>

#include "core/version.h"

namespace geno::app {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(QString::fromUtf8(kProductName));
  setMinimumSize(kMinimumSize);
  resize(kInitialSize);

  placeholder_ = new QLabel(this);
  placeholder_->setAlignment(Qt::AlignCenter);
  placeholder_->setObjectName("racine");
  placeholder_->setStyleSheet(QStringLiteral("color: #6b7280;"));
  setCentralWidget(placeholder_);
  retranslate();
  languageSubscription_ = i18n::onLanguageChange([this] { retranslate(); });
}

void MainWindow::retranslate() { placeholder_->setText(QString::fromStdString(i18n::translate("commun.chargement"))); }

}  // namespace geno::app
