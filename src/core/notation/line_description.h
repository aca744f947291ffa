#pragma once

// Who a line joins, in words: the link inspector, the analysis panel and the
// accessible name of every line on the canvas read it.

#include <optional>
#include <string>
#include <vector>

#include "core/document/model.h"

namespace geno::notation {

struct LineDescription {
  std::string kind;  // "couple", "filiation" or "direct"
  std::vector<std::string> people;
  std::optional<std::string> child;  // filiation lines whose target is a person
};

LineDescription describeLine(const doc::Edge& edge, const std::vector<doc::Node>& nodes,
                             const std::vector<doc::Edge>& edges);

// "Anne", "Anne et Paul", "Anne, Paul et Marie".
std::string enumerateNames(const std::vector<std::string>& names);

// "Lien de couple entre Anne et Paul, m 1990" and the like.
std::string lineAccessibleName(const doc::Edge& edge, const std::vector<doc::Node>& nodes,
                               const std::vector<doc::Edge>& edges);
// The same for every edge, in edge order: in one pass over the lists rather
// than one per line.
std::vector<std::string> lineAccessibleNames(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges);

// "Anne Martin, femme, née en 1950, décédée vers 2010": the names, the
// gender, and the birth and death dates when known.
std::string personAccessibleName(const doc::Node& person);

}  // namespace geno::notation
