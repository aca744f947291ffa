#pragma once

// The recovery code, shown once: copy, print the emergency sheet, and
// "J'ai noté ce code" (or Escape) to close.

#include <QString>

class QPagedPaintDevice;
class QPainter;
class QRectF;
class QWidget;

namespace geno::app {

// Shows the sheet and returns once it is closed.
void showRecoverySheet(QWidget* parent, const QString& code);

// The printed emergency sheet for `code`, in the current language, inside
// `area` (the printable part of an A4 portrait page with 15 mm margins) of a
// device of `dpi` dots per inch.
void paintEmergencySheet(QPainter& painter, const QRectF& area, double dpi, const QString& code);

// The emergency sheet on one page of `device` (a printer or a PDF writer, at
// any resolution), laid out on the device's page. False when the device
// cannot be painted on.
bool printEmergencySheet(QPagedPaintDevice& device, const QString& code);

// The sheet's "Établie le 05 mars 2026": a two-digit day, the month's full
// name and the year, in the current language (French for the pseudo-language).
QString emergencySheetDate();

}  // namespace geno::app
