/*
 * Keeps the zones functions of widgets in one map shared by the whole program, filled by
 * setTourZones, read by tourZonesOf and cleared of a widget when it is destroyed.
 */
#include "app/kit/tour_zones.h"

#include <QWidget>

#include <map>
#include <utility>

namespace geno::app {
namespace {

std::map<const QWidget*, TourZones>& zoneRegistry() {
  static std::map<const QWidget*, TourZones> zones;
  return zones;
}

}  // namespace

void setTourZones(QWidget* widget, TourZones zones) {
  zoneRegistry()[widget] = std::move(zones);
  QObject::connect(widget, &QObject::destroyed, [widget] { zoneRegistry().erase(widget); });
}

// The pointer leads into the map, so it must not be kept beyond the widget's life.
const TourZones* tourZonesOf(const QWidget* widget) {
  const auto zone = zoneRegistry().find(widget);
  return zone == zoneRegistry().end() ? nullptr : &zone->second;
}

}  // namespace geno::app
