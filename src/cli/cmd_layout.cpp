#include <chrono>
#include <cmath>
#include <ostream>

#include "cli/cli.h"
#include "cli/document_input.h"
#include "core/layout/layout_json.h"
#include "core/layout/measures.h"
#include "core/layout/search.h"

namespace geno::cli {

// layout FILE [--measures] [--written-search | --written-placement]: the automatic layout of the
// genogram in FILE, with the order it remembers and the score of the chosen
// placement. --measures adds what can be compared with another program's
// layout (crossings of straight segments, couples apart, texts over a symbol
// or another text, the faults a drawing must never show, the time taken);
// --written-search leaves out the crossing-reduction stage, the room made
// for couple labels and the balanced placement (the layout as it was before
// them); --written-placement leaves out the balanced placement alone.
int runLayout(std::span<const std::string> args, Io io) {
  std::optional<std::string> file;
  bool measures = false;
  layout::LayoutOptions options;
  for (const std::string& arg : args) {
    if (arg == "--measures") {
      measures = true;
    } else if (arg == "--written-search") {
      options = {.reduceCrossings = false, .roomForCoupleLabels = false, .balancedPlacement = false};
    } else if (arg == "--written-placement") {
      options.balancedPlacement = false;
    } else if (!file && !arg.starts_with("--")) {
      file = arg;
    } else {
      file.reset();
      break;
    }
  }
  if (!file || args.size() > 3) {
    io.err << "usage: genogramme-cli layout FILE [--measures] [--written-search | --written-placement]\n";
    return kUsage;
  }
  const std::optional<DocumentLists> lists = readDocumentLists(*file, io);
  if (!lists) return kRefused;
  const auto start = std::chrono::steady_clock::now();
  const layout::LayoutResult result =
      layout::layoutGenogram(lists->nodes, lists->edges, lists->ordreDisposition, options);
  const double milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  doc::Json output = layout::layoutSummary(result);
  if (measures) {
    const layout::LayoutMeasures m = layout::measureLayout(result.places, lists->edges);
    output["measures"] = {{"straightCrossings", m.straight.fil + m.straight.conj},
                          {"couplesApart", m.couplesApart},
                          {"textOverlaps", m.textOverlaps},
                          {"symbolsOnForeignLines", m.faults.symbolsOnForeignLines},
                          {"personsBetweenPartners", m.faults.personsBetweenPartners},
                          {"sibshipsOffCentre", m.faults.sibshipsOffCentre},
                          {"faults", m.faults.details},
                          {"milliseconds", std::round(milliseconds * 100) / 100}};
  }
  io.out << output.dump(2) << "\n";
  return kOk;
}

}  // namespace geno::cli
