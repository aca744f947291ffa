#include <ostream>

#include "cli/cli.h"
#include "core/document/example_family.h"
#include "core/document/model_json.h"

namespace geno::cli {

// example: the example family as a new example dossier receives it, built
// from its index person with the counter at 2.
int runExample(std::span<const std::string> args, Io io) {
  if (!args.empty()) {
    io.err << "usage: genogramme-cli example\n";
    return kUsage;
  }
  auto family = doc::buildExampleFamily(doc::exampleIndexPerson(), doc::IdCounter{2});
  if (!family) {
    io.err << family.refusal().text() << "\n";
    return kRefused;
  }
  doc::Json out = doc::Json::object();
  out["nodes"] = doc::toJson(std::span<const doc::Node>(family->nodes));
  out["edges"] = doc::toJson(std::span<const doc::Edge>(family->edges));
  out["nextId"] = family->counter.value;
  io.out << out.dump(2) << "\n";
  return kOk;
}

}  // namespace geno::cli
