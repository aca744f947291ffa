#include "app/shell/application.h"
#include "app/shell/main_window.h"

int main(int argc, char** argv) {
  geno::app::Application application(argc, argv);
  geno::app::startSession();
  geno::app::MainWindow window;
  window.show();
  return application.exec();
}
