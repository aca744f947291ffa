#pragma once

#include <QApplication>

namespace geno::app {

// The Qt application of Génogramme. An exception that escapes an event
// handler is recorded in the error journal instead of ending the program
// mid-edit: the event is dropped and the program goes on.
class Application : public QApplication {
  Q_OBJECT

 public:
  Application(int& argc, char** argv);
  ~Application() override;

  bool notify(QObject* receiver, QEvent* event) override;

 private:
  struct Startup;
};

// What start-up does before anything is shown, in order: install the
// journal's process-wide handlers, apply the program's look, choose the language, keep later language
// changes in the local store. Split out so that tests run the same steps.
void startSession();

// The language Qt's own dialogs speak, as Qt's translation names it
// ("fr_FR"); empty while they speak English.
QString qtDialogsLanguage();

// The system's preferred interface language, as a BCP 47 tag ("en-GB").
QString preferredSystemLanguage();

// A short description of the platform for the error journal's header, in
// the place a browser would give its user agent.
QString hostDescription();

}  // namespace geno::app
