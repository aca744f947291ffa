#pragma once

// The targets a widget shows inside itself for the guided tour (the canvas
// and the persons on it), beside the anchors setTourAnchor names: the screen
// that draws them offers a function, the tour asks for it by widget.

#include <QRect>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace geno::app {

// The rectangle a tour anchor designates inside the widget, if it shows it.
using TourZones = std::function<std::optional<QRect>(const QString& anchor)>;
// Forgotten when the widget goes.
void setTourZones(QWidget* widget, TourZones zones);
// Nothing when `widget` offers no zones.
const TourZones* tourZonesOf(const QWidget* widget);

}  // namespace geno::app
