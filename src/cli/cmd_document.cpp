#include <ostream>

#include "cli/cli.h"
#include "cli/document_input.h"
#include "core/document/graph.h"
#include "core/document/model_json.h"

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
  std::optional<DocumentLists> lists = readDocumentLists(*file, io);
  if (!lists) return kRefused;
  std::vector<doc::Edge> normalEdges = std::move(lists->edges);
  std::vector<doc::Node> normalNodes = std::move(lists->nodes);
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
