#pragma once

// Where an arrow key takes the keyboard focus on the canvas: from one person
// to its neighbour. Left and Right stay in the person's row (a y within 1)
// and take the nearest in x; Up and Down take the nearest row in that
// direction, then the nearest in x within it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace geno::app::editor {

struct PlacedPerson {
  std::string id;
  double x = 0;
  double y = 0;
};

enum class Direction { kLeft, kRight, kUp, kDown };

// Nothing when no person lies that way, or when `fromId` is not among them.
// Ties go to the earlier person of the list.
std::optional<std::string> neighbourPerson(const std::vector<PlacedPerson>& persons, std::string_view fromId,
                                           Direction direction);

}  // namespace geno::app::editor
