#include <algorithm>
#include <ostream>

#include "cli/cli.h"
#include "cli/document_input.h"
#include "core/document/graph.h"
#include "core/i18n/messages.h"
#include "core/layout/kinship.h"

namespace geno::cli {

// kinship FILE A B: the degree of kinship of two persons of the genogram, in
// the chosen language, or "none" when they are not blood relatives; an id
// that names no person is refused.
int runKinship(std::span<const std::string> args, Io io) {
  if (args.size() != 3) {
    io.err << "usage: genogramme-cli kinship FILE A B\n";
    return kUsage;
  }
  const std::optional<DocumentLists> lists = readDocumentLists(args[0], io);
  if (!lists) return kRefused;
  for (const std::string& id : {args[1], args[2]}) {
    const bool known = std::ranges::any_of(lists->nodes, [&](const doc::Node& n) { return n.id == id && doc::isPerson(n); });
    if (!known) {
      io.err << i18n::translate("relation.err.personneIntrouvableId", {{"id", id}}) << "\n";
      return kRefused;
    }
  }
  const layout::Kinship kin = layout::kinshipBetween(args[1], args[2], lists->nodes, lists->edges);
  io.out << (kin.related ? kin.degree.value_or("") : "none") << "\n";
  return kOk;
}

}  // namespace geno::cli
