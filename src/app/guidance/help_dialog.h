#pragma once

// The dossier view's help: « Prise en main », « Gestes », « Bon à savoir »,
// and the whole notation legend drawn by the drawing code of the canvas and
// the print, with the button that opens the guide instead.

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace geno::app {

class ModalDialog;

// Opens the help over `parent` (deleted once closed). `openGuide` runs after
// the help has closed through « Guide d’utilisation »; absent, no button.
ModalDialog* openHelp(QWidget* parent, std::function<void()> openGuide = {});

// The dossier view's help: its « Guide d’utilisation » opens the guide, whose
// « Un exemple, pas à pas » asks the application root for the tour through
// tourRequests() (the root leaves the dossier or opens the example for it).
ModalDialog* openDossierHelp(QWidget* parent);

// Tours asked for from a screen that does not hold the tour state.
class TourRequests : public QObject {
  Q_OBJECT
 Q_SIGNALS:
  void requested(const QString& section);
};
TourRequests& tourRequests();

}  // namespace geno::app
