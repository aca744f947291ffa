#pragma once

// Folding several values into one hash, for the caches that recognise a
// structure they have met before (a placement's order, a band's sibships).

#include <cstddef>

namespace geno {

// Mixes `value` into `seed`; the order of the values matters.
inline void hashCombine(std::size_t& seed, std::size_t value) {
  seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

}  // namespace geno
