/*
 * Picks the target of an arrow key by scanning an unsorted list of positions. One test decides who
 * lies in the wanted direction; vertical moves first measure the nearest row, then both kinds
 * choose the smallest horizontal distance.
 */
#include "app/editor/neighbour.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace geno::app::editor {
namespace {

// Persons whose heights differ by less than this stand in one row.
constexpr double kSameRow = 1;

}  // namespace

std::optional<std::string> neighbourPerson(const std::vector<PlacedPerson>& persons, std::string_view fromId,
                                           Direction direction) {
  const auto from = std::find_if(persons.begin(), persons.end(), [&](const PlacedPerson& p) { return p.id == fromId; });
  if (from == persons.end()) return std::nullopt;
  const bool horizontal = direction == Direction::kLeft || direction == Direction::kRight;
  // y grows downwards, so Up is negative like Left.
  const double sign = direction == Direction::kLeft || direction == Direction::kUp ? -1 : 1;

  // The candidates that way; for Up and Down, only those of the nearest row.
  const auto lies = [&](const PlacedPerson& p) {
    // Compared by address, so only the starting entry itself is left out.
    if (&p == &*from) return false;
    const double dy = p.y - from->y;
    if (horizontal) return std::abs(dy) < kSameRow && (p.x - from->x) * sign > 0;
    return dy * sign >= kSameRow;
  };
  double nearestRow = std::numeric_limits<double>::infinity();
  if (!horizontal) {
    for (const PlacedPerson& p : persons) {
      if (lies(p)) nearestRow = std::min(nearestRow, std::abs(p.y - from->y));
    }
  }
  const PlacedPerson* best = nullptr;
  for (const PlacedPerson& p : persons) {
    if (!lies(p)) continue;
    // With the nearest row 100 away, a person at 100.5 still belongs to it and one at 101 does
    // not.
    if (!horizontal && std::abs(p.y - from->y) - nearestRow >= kSameRow) continue;
    if (!best || std::abs(p.x - from->x) < std::abs(best->x - from->x)) best = &p;
  }
  if (!best) return std::nullopt;
  return best->id;
}

}  // namespace geno::app::editor
