#pragma once

// The few pictograms of the shell, drawn rather than taken from a font: the
// fonts of a clinic's computer cannot be counted on for emoji.

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace geno::app {

// From Layout on, the line pictograms of the dossier's actions menu.
enum class Pictogram { Lock, Key, Bin, Eye, EyeCrossed, Bulb, Layout, Siblings, Events, Export, Duplicate, Import, Image, Calendar, Print };

QPixmap pictogram(Pictogram kind, int size, const QColor& colour);
QIcon pictogramIcon(Pictogram kind, const QColor& colour);

}  // namespace geno::app
