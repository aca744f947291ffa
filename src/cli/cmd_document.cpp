#include <ostream>

#include "cli/cli.h"
#include "core/document/graph.h"
#include "core/document/model_json.h"
#include "core/document/normalise.h"
#include "core/i18n/messages.h"

namespace geno::cli {

// normalise FILE [--prune]: the nodes and edges of a dossier record or a
// genogram file as the editor would use them; --prune also removes the
// orphan unions, as opening a dossier does.
int runNormalise(std::span<const std::string> args, Io io) {
  std::optional<std::string> file;
  bool prune = false;
  for (const std::string& arg : args) {
    if (arg == "--prune") {
      prune = true;
    } else if (!file) {
      file = arg;
    } else {
      file.reset();
      break;
    }
  }
  if (!file) {
    io.err << "usage: genogramme-cli normalise FILE [--prune]\n";
    return kUsage;
  }
  const std::optional<std::string> text = readInput(*file);
  if (!text) {
    io.err << "cannot read " << *file << "\n";
    return kRefused;
  }
  const doc::Json record = doc::Json::parse(*text, nullptr, false);
  if (!record.is_object()) {
    io.err << i18n::translate("imports.invalide") << "\n";
    return kRefused;
  }
  const doc::Json& nodeList = record.contains("nodes") ? record["nodes"] : doc::Json();
  const doc::Json& edgeList = record.contains("edges") ? record["edges"] : doc::Json();
  const auto nodes = doc::nodesFromJson(nodeList);
  const auto edges = doc::edgesFromJson(edgeList);
  if (!nodes || !edges) {
    const char* key = !nodeList.is_array()   ? "imports.membresAbsents"
                      : !edgeList.is_array() ? "imports.relationsAbsentes"
                      : !nodes               ? "imports.membresMalFormes"
                                             : "imports.relationsMalFormees";
    io.err << i18n::translate(key) << "\n";
    return kRefused;
  }

  std::vector<doc::Edge> normalEdges = doc::normaliseEdges(*edges).value;
  std::vector<doc::Node> normalNodes = doc::normaliseNodes(*nodes).value;
  if (prune) {
    doc::PrunedLists pruned = doc::pruneOrphanUnions(normalNodes, normalEdges);
    normalNodes = std::move(pruned.nodes);
    normalEdges = std::move(pruned.edges);
  }
  doc::Json out = doc::Json::object();
  out["nodes"] = doc::toJson(std::span<const doc::Node>(normalNodes));
  out["edges"] = doc::toJson(std::span<const doc::Edge>(normalEdges));
  io.out << out.dump(2) << "\n";
  return kOk;
}

}  // namespace geno::cli
