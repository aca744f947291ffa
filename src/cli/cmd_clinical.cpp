#include <ostream>

#include "cli/cli.h"
#include "cli/document_input.h"
#include "core/clinical/analysis.h"
#include "core/clinical/clinical_json.h"
#include "core/clinical/layers.h"

namespace geno::cli {

// analyse FILE: the family analysis of the genogram, texts in the chosen
// language, with the marks each person would carry.
int runAnalyse(std::span<const std::string> args, Io io) {
  if (args.size() != 1) {
    io.err << "usage: genogramme-cli analyse FILE\n";
    return kUsage;
  }
  const std::optional<DocumentLists> lists = readDocumentLists(args[0], io);
  if (!lists) return kRefused;
  const clinical::AnalysisResult result = clinical::computeAnalysis(lists->nodes, lists->edges);
  const auto marks = clinical::analysisMarks(result.compteurs, lists->nodes);
  io.out << clinical::analysisToJson(result, marks).dump(2) << "\n";
  return kOk;
}

// layers FILE: the branches that can be folded, nested, for the patient.
int runLayers(std::span<const std::string> args, Io io) {
  if (args.size() != 1) {
    io.err << "usage: genogramme-cli layers FILE\n";
    return kUsage;
  }
  const std::optional<DocumentLists> lists = readDocumentLists(args[0], io);
  if (!lists) return kRefused;
  const std::optional<std::string> patient = clinical::patientIdOf(lists->nodes);
  const clinical::LayerTree tree = clinical::layerTree(lists->nodes, lists->edges, patient);
  // Compact: the tree nests as deep as the family, and indentation at every
  // level would make a long line of descent's output quadratic in spaces.
  io.out << clinical::layerTreeText(tree) << "\n";
  return kOk;
}

}  // namespace geno::cli
