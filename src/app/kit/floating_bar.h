#pragma once

// The small white toolbars that float over the canvas (the halo, the undo
// bar, the zoom controls): one look for all of them.

#include <Qt>

class QWidget;

namespace geno::app {

// An empty bar, hidden, child of `host`, with a box layout in the given
// direction; `name` is its object name (the style sheet refers to it).
QWidget* floatingBar(QWidget* host, const char* name, Qt::Orientation orientation = Qt::Horizontal);

// A thin line between groups of buttons of a horizontal bar.
QWidget* barSeparator(QWidget* bar);

}  // namespace geno::app
