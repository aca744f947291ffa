#include <ostream>

#include "cli/cli.h"
#include "cli/document_input.h"
#include "core/layout/kinship.h"

namespace geno::cli {

// kinship FILE A B: the degree of kinship of two persons of the genogram, in
// the chosen language, or "none" when they are not blood relatives.
int runKinship(std::span<const std::string> args, Io io) {
  if (args.size() != 3) {
    io.err << "usage: genogramme-cli kinship FILE A B\n";
    return kUsage;
  }
  const std::optional<DocumentLists> lists = readDocumentLists(args[0], io);
  if (!lists) return kRefused;
  const layout::Kinship kin = layout::kinshipBetween(args[1], args[2], lists->nodes, lists->edges);
  io.out << (kin.related ? kin.degree.value_or("") : "none") << "\n";
  return kOk;
}

}  // namespace geno::cli
