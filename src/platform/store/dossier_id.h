#pragma once

// Dossier identifiers: "patient-" + milliseconds since 1970 + "-" + up to six
// base-36 digits of a random fraction, the form every stored dossier and
// backup file name already carries.

#include <string>

#include "core/base/iso_time.h"

namespace geno::platform {

// The base-36 digits after the point of a fraction in [0, 1), as a browser
// writes them (the shortest digits that read back to the same number), so
// 0.5 gives "i" and 0 gives nothing.
std::string base36Fraction(double fraction);

// A uniform fraction in [0, 1) from a generator of our own.
double randomFraction();

std::string newDossierId(TimePoint now, double fraction);

}  // namespace geno::platform
