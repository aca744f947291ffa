#pragma once

// Reading the genogram of FILE for the commands that work on one: a dossier
// record or a genogram file, read as the program reads every file that comes
// in (exchange::readIncomingRecord), then its nodes and edges through the
// normalisers as the editor receives them.

#include <optional>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "core/document/model.h"
#include "core/exchange/json_text.h"

namespace geno::cli {

// FILE's record once it has passed every limit of an incoming file; nothing
// when it cannot be read or is refused (the message has then been written to
// the error stream, and the command exits with kRefused).
std::optional<exchange::JsonDocument> readGenogramFile(const std::string& file, Io io);

struct DocumentLists {
  std::vector<doc::Node> nodes;
  std::vector<doc::Edge> edges;
  std::optional<doc::OrdreDisposition> ordreDisposition;  // the remembered order, when well formed
};

// The same, as the lists the editor works on.
std::optional<DocumentLists> readDocumentLists(const std::string& file, Io io);

}  // namespace geno::cli
