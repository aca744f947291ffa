#pragma once

// Generation numbers: the row of every node of the genogram. The patient is
// generation 0, their parents -1, their children +1; partners share their
// union's row; families not joined to the patient are numbered from 0 on
// their own.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/document/graph.h"

namespace geno::layout {

// Node id → generation, for every node (the first node of a duplicated id).
using Generations = std::unordered_map<std::string, int>;

Generations computeGenerations(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges,
                               std::optional<std::string_view> patientId);

}  // namespace geno::layout
