// Arbitrary bytes through everything the editor does with a genogram that
// passed the limits of an incoming file: the normalisers and the pruning of
// orphan unions, the layout (generations, initial order, search), kinship,
// layers, the analysis, every anonymity mode and the drawing with its legend
// and SVG text. Never crash, never hang.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/clinical/analysis.h"
#include "core/clinical/anonymise.h"
#include "core/clinical/clinical_json.h"
#include "core/clinical/layers.h"
#include "core/document/graph.h"
#include "core/exchange/file_flows.h"
#include "core/exchange/genogram_file.h"
#include "core/layout/kinship.h"
#include "core/layout/search.h"
#include "core/notation/standalone.h"
#include "core/notation/svg_writer.h"

using namespace geno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const exchange::IncomingRecord incoming =
      exchange::readIncomingRecord(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!incoming.record) return 0;
  doc::Document document = exchange::genogramOfFile(incoming.record->root(), 1);
  doc::PrunedLists pruned = doc::pruneOrphanUnions(document.nodes, document.edges);

  (void)layout::layoutGenogram(pruned.nodes, pruned.edges, document.ordreDisposition);
  std::vector<std::string> persons;
  for (const doc::Node& node : pruned.nodes) {
    if (doc::isPerson(node) && persons.size() < 3) persons.push_back(node.id);
  }
  for (std::size_t a = 0; a < persons.size(); ++a) {
    for (std::size_t b = a + 1; b < persons.size(); ++b) {
      (void)layout::kinshipBetween(persons[a], persons[b], pruned.nodes, pruned.edges);
    }
  }
  const clinical::LayerTree tree = clinical::layerTree(pruned.nodes, pruned.edges, clinical::patientIdOf(pruned.nodes));
  (void)clinical::layerTreeText(tree);
  (void)clinical::layerRows(tree, {});
  const clinical::AnalysisResult analysis = clinical::computeAnalysis(pruned.nodes, pruned.edges);
  (void)clinical::analysisMarks(analysis.compteurs, pruned.nodes);
  for (const std::string_view mode : clinical::kAnonymityModes) {
    const clinical::AnonymisedGenogram shown = clinical::anonymiseGenogram(pruned.nodes, pruned.edges, mode);
    notation::StandaloneOptions options;
    options.legende = true;
    options.evenements = true;
    if (const auto drawing = notation::standaloneDrawing(shown.nodes, shown.edges, options)) {
      (void)notation::svgDocument(*drawing);
    }
  }
  return 0;
}
