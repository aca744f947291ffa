#pragma once

namespace geno::app {

// Routes failures that nobody caught into the error journal: an exception
// that would end the program ("erreur", then the usual abort), and warnings
// that Qt's graphics view prints (as canvas warnings, type "rendu"). Other
// Qt messages keep going to the previous handler. Safe to call twice.
void installJournalHandlers();

// Whether a Qt warning comes from the canvas machinery (QGraphicsView,
// QGraphicsScene and their items), as opposed to the rest of Qt.
bool isCanvasWarning(const char* category, const char* message);

}  // namespace geno::app
