#include <cmath>
#include <ostream>

#include "cli/cli.h"
#include "cli/document_input.h"
#include "core/layout/search.h"

namespace geno::cli {

namespace {

// Whole numbers print without a fraction, as the stored records write them.
doc::Json number(double value) {
  if (std::isfinite(value) && std::trunc(value) == value && std::abs(value) < 9e15) {
    return static_cast<long long>(value);
  }
  return value;
}

}  // namespace

// layout FILE: the automatic layout of the genogram in FILE, with the order
// it remembers and the score of the chosen placement.
int runLayout(std::span<const std::string> args, Io io) {
  if (args.size() != 1) {
    io.err << "usage: genogramme-cli layout FILE\n";
    return kUsage;
  }
  const std::optional<DocumentLists> lists = readDocumentLists(args[0], io);
  if (!lists) return kRefused;
  const layout::LayoutResult result = layout::layoutGenogram(lists->nodes, lists->edges, lists->ordreDisposition);
  doc::Json positions = doc::Json::object();
  for (const doc::Node& node : result.places) {
    if (positions.contains(node.id)) continue;
    positions[node.id] = doc::Json::array({number(node.position.x), number(node.position.y)});
  }
  doc::Json ordre = doc::Json::object();
  for (const doc::GenerationOrder& row : result.ordre) ordre[row.generation] = row.ids;
  const layout::LayoutScore& s = result.score;
  const doc::Json score = {{"fil", s.fil},   {"conj", s.conj},         {"enj", s.enj}, {"fra", s.fra},
                           {"etr", number(s.etr)}, {"larg", number(s.larg)}, {"inv", s.inv}};
  io.out << doc::Json({{"positions", positions}, {"ordre", ordre}, {"score", score}}).dump(2) << "\n";
  return kOk;
}

}  // namespace geno::cli
