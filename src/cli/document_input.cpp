/*
 * Turns an input file into a checked record, then into node and edge lists. readDocumentLists
 * builds on readGenogramFile, so an empty result passes straight up without a second message.
 */
#include "cli/document_input.h"

#include <ostream>

#include "core/exchange/file_flows.h"
#include "core/exchange/genogram_file.h"

namespace geno::cli {

std::optional<exchange::JsonDocument> readGenogramFile(const std::string& file, Io io) {
  const std::optional<std::string> text = readLimitedInput(file, exchange::limits::kImportBytes, io);
  if (!text) return std::nullopt;
  exchange::IncomingRecord incoming = exchange::readIncomingRecord(*text);
  if (!incoming.record) io.err << incoming.problem << "\n";
  // Still empty after a refusal, which is how the caller learns of it.
  return std::move(incoming.record);
}

std::optional<DocumentLists> readDocumentLists(const std::string& file, Io io) {
  const auto record = readGenogramFile(file, io);
  if (!record) return std::nullopt;
  doc::Document document = exchange::genogramOfFile(record->root(), 1);
  return DocumentLists{std::move(document.nodes), std::move(document.edges), std::move(document.ordreDisposition)};
}

}  // namespace geno::cli
