/*
 * Converts stored text in two stages, so that text failing to parse or nested too deeply is
 * refused before any nlohmann value is built.
 */
#include "platform/store/stored_json.h"

#include "core/exchange/genogram_file.h"
#include "core/exchange/json_text.h"

namespace geno::platform {

std::optional<nlohmann::ordered_json> parseStoredJson(std::string_view text) {
  const auto parsed = exchange::parseJson(text);
  if (!parsed || exchange::nestingProblem(parsed->root())) return std::nullopt;
  return exchange::toOrderedJson(parsed->root());
}

}  // namespace geno::platform
