#pragma once

// Reading the genogram of FILE for the commands that work on one: a dossier
// record or a genogram file, its nodes and edges through the normalisers as
// the editor receives them.

#include <optional>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "core/document/model.h"

namespace geno::cli {

struct DocumentLists {
  std::vector<doc::Node> nodes;
  std::vector<doc::Edge> edges;
  std::optional<doc::OrdreDisposition> ordreDisposition;  // the remembered order, when well formed
};

// Nothing when FILE cannot be read or holds no genogram; the reason has then
// been written to the error stream, and the command exits with kRefused.
std::optional<DocumentLists> readDocumentLists(const std::string& file, Io io);

}  // namespace geno::cli
