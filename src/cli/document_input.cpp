#include "cli/document_input.h"

#include <ostream>

#include "core/document/model_json.h"
#include "core/document/normalise.h"
#include "core/i18n/messages.h"

namespace geno::cli {

std::optional<DocumentLists> readDocumentLists(const std::string& file, Io io) {
  const std::optional<std::string> text = readInput(file);
  if (!text) {
    io.err << "cannot read " << file << "\n";
    return std::nullopt;
  }
  const doc::Json record = doc::Json::parse(*text, nullptr, false);
  if (!record.is_object()) {
    io.err << i18n::translate("imports.invalide") << "\n";
    return std::nullopt;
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
    return std::nullopt;
  }
  std::optional<doc::OrdreDisposition> ordre;
  if (record.contains("ordreDisposition")) ordre = doc::ordreFromJson(record["ordreDisposition"]);
  return DocumentLists{doc::normaliseNodes(*nodes).value, doc::normaliseEdges(*edges).value, std::move(ordre)};
}

}  // namespace geno::cli
