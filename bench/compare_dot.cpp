// genogramme-dot-compare: our automatic layout against Graphviz dot on
// generated families: those the layout benchmarks measure (200, 500 and
// 2,000 nodes) and intermarried ones, several founder couples whose lines
// marry into each other over five generations (600 and 2,000 nodes).
//
// Both layouts are judged the same way: persons and union points are points
// (the centre of each node), every couple edge is a straight segment from the
// partner to the union point and every filiation edge a straight segment from
// the union point (or single parent) to the child; sibling, twin and
// emotional links are left out, as dot is given no such edges. The crossings
// of these segments are counted by our own exact counter (proper crossings
// only, as the layout search counts them). A couple is "apart" when its two
// partners are not in one row, or when another person stands between them in
// their row. Times are wall-clock: our layout in this process, dot as a
// separate program reading the graph from a file. The score's fil and conj
// (crossings of our lines as we draw them: elbow routes, sibling and twin
// lines included), for dot's places too; for our layout only, the texts
// standing over a symbol or
// another text in our drawing; "written" is the written search alone (the
// crossing-reduction stage and the room for couple labels off), for comparison.
//
//   genogramme-dot-compare [--write DIR] [FAMILY...]
//     FAMILY: example, 200 (measured) or i600 (intermarried); --write DIR also writes
//     each family as DIR/FAMILY.json (nodes and edges, unplaced), for
//     `genogramme-cli layout` and `render`.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/document/example_family.h"
#include "core/document/graph.h"
#include "core/document/model_json.h"
#include "core/layout/measures.h"
#include "core/layout/search.h"
#include "testdata/synthetic_family.h"

namespace {

using namespace geno;
using Clock = std::chrono::steady_clock;
using layout::Centre;

std::optional<std::filesystem::path> findDot() {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    const std::filesystem::path candidate = std::filesystem::path(folder.empty() ? "." : folder) / "dot";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

// The family as dot sees it: nodes n0, n1 … (persons as boxes the size of
// our symbols, union points as points as wide as ours), partner → union and
// union → child.
std::string dotGraph(const testdata::Family& family, const std::unordered_map<std::string, std::size_t>& index) {
  std::string text = "digraph genogram {\n  node [shape=box, width=0.83, height=0.83, label=\"\"];\n";
  for (std::size_t i = 0; i < family.nodes.size(); ++i) {
    text += "  n" + std::to_string(i) + (doc::isUnion(family.nodes[i]) ? " [shape=point, width=0.33];\n" : ";\n");
  }
  for (const doc::Edge& edge : family.edges) {
    if (!doc::isCoupleEdge(edge) && !doc::isFiliationEdge(edge)) continue;
    const auto from = index.find(edge.source);
    const auto to = index.find(edge.target);
    if (from == index.end() || to == index.end()) continue;
    text += "  n" + std::to_string(from->second) + " -> n" + std::to_string(to->second) + ";\n";
  }
  return text + "}\n";
}

// Runs dot on the graph and reads back the node centres (points, y down).
std::optional<std::vector<Centre>> runDot(const std::filesystem::path& dot, const std::string& graph, std::size_t count,
                                          double& seconds) {
  char name[] = "/tmp/genogramme-dot-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) return std::nullopt;
  close(fd);
  const std::filesystem::path input(name);
  std::ofstream(input) << graph;
  // Both paths are ours: the program found on PATH and the file just made.
  const std::string command = "'" + dot.string() + "' -Tplain '" + input.string() + "'";
  const auto start = Clock::now();
  FILE* pipe = popen(command.c_str(), "r");
  std::string output;
  if (pipe) {
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  }
  const int status = pipe ? pclose(pipe) : -1;
  seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::filesystem::remove(input);
  if (status != 0) return std::nullopt;

  std::vector<Centre> centres(count);
  std::stringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    std::stringstream words(line);
    std::string kind, id;
    double x = 0, y = 0;
    if (!(words >> kind) || kind != "node" || !(words >> id >> x >> y) || id.size() < 2) continue;
    const std::size_t i = std::stoul(id.substr(1));
    if (i < count) centres[i] = {x * 72, -y * 72};
  }
  return centres;
}

struct Ours {
  layout::LayoutResult result;
  layout::LayoutMeasures measures;
  double seconds = 0;
};

Ours layOut(const testdata::Family& family, bool balanced) {
  Ours ours;
  const auto start = Clock::now();
  ours.result = layout::layoutGenogram(family.nodes, family.edges, std::nullopt, {.balancedPlacement = balanced});
  ours.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  ours.measures = layout::measureLayout(ours.result.places, family.edges);
  return ours;
}

long long total(const layout::CrossingCount& c) { return c.fil + c.conj; }

// "example": the example dossier's family; "200": a generated family of that
// size; "i600": an intermarried one. Empty when the name is none of these.
testdata::Family familyNamed(const std::string& name) {
  if (name == "example") {
    auto example = doc::buildExampleFamily(doc::exampleIndexPerson(), doc::IdCounter{2});
    if (!example) return {};
    return {example.value().nodes, example.value().edges};
  }
  const bool intermarried = !name.empty() && name[0] == 'i';
  const int size = std::atoi(name.c_str() + (intermarried ? 1 : 0));
  if (size <= 0) return {};
  return testdata::syntheticFamily(intermarried ? testdata::intermarriedFamilyOptions(size)
                                                : testdata::measuredFamilyOptions(size));
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> names;
  std::optional<std::filesystem::path> folder;
  for (int k = 1; k < argc; ++k) {
    if (std::string(argv[k]) == "--write" && k + 1 < argc) {
      folder = argv[++k];
    } else {
      names.emplace_back(argv[k]);
    }
  }
  if (names.empty()) names = {"200", "500", "2000", "i600", "i2000"};
  for (const std::string& name : names) {
    if (familyNamed(name).nodes.empty()) {
      std::cerr << "unknown family: " << name << " (example, a size such as 200, or i and a size such as i600)\n";
      return 2;
    }
  }
  const std::optional<std::filesystem::path> dot = findDot();
  if (!dot) {
    std::cerr << "dot (Graphviz) was not found on PATH: install it (Debian package graphviz) to compare.\n";
    return 1;
  }

  std::printf(
      "straight: proper crossings of straight segments between node centres (partner -> union point,\n"
      "union point -> child); fil, conj: our score (dot's places drawn and counted as ours are);\n"
      "apart: couples whose partners are not side by side; on lines: symbols on a line not their own;\n"
      "between: persons between two partners; off-centre: sibships off their union point with room;\n"
      "texts: texts over a symbol or another text. Columns: ours (both placements), the written\n"
      "placement alone, dot. Wall-clock times.\n");
  const auto row = [](const char* what, const std::string& a, const std::string& b, const std::string& c) {
    std::printf("  %-20s %14s %14s %14s\n", what, a.c_str(), b.c_str(), c.c_str());
  };
  const auto n = [](long long value) { return std::to_string(value); };
  for (const std::string& name : names) {
    const testdata::Family family = familyNamed(name);
    std::unordered_map<std::string, std::size_t> index;
    for (std::size_t i = 0; i < family.nodes.size(); ++i) index.emplace(family.nodes[i].id, i);
    if (folder) {
      doc::Json out = doc::Json::object();
      out["nodes"] = doc::toJson(std::span<const doc::Node>(family.nodes));
      out["edges"] = doc::toJson(std::span<const doc::Edge>(family.edges));
      std::ofstream(*folder / (name + ".json")) << out.dump(1) << "\n";
    }

    const Ours ours = layOut(family, true);
    const Ours written = layOut(family, false);
    double dotSeconds = 0;
    const std::optional<std::vector<Centre>> dotCentres =
        runDot(*dot, dotGraph(family, index), family.nodes.size(), dotSeconds);
    if (!dotCentres) {
      std::cerr << "dot failed on the " << name << " family\n";
      return 1;
    }
    // dot's places drawn as we draw ours (elbow routes, sibling bars) and
    // counted by our score and our checks: where the measures disagree.
    std::vector<doc::Node> dotNodes = family.nodes;
    std::vector<doc::Position> dotPlaces;
    for (std::size_t i = 0; i < family.nodes.size(); ++i) {
      const double half = doc::isUnion(family.nodes[i]) ? 12 : 30;
      dotPlaces.push_back({(*dotCentres)[i].x - half, (*dotCentres)[i].y - half});
      dotNodes[i].position = dotPlaces.back();
    }
    const layout::LayoutScore dotScore = layout::scorePlacement(family.nodes, family.edges, dotPlaces);
    const layout::LayoutMeasures theirs = layout::measureLayout(dotNodes, family.edges);
    const auto filConj = [](const layout::LayoutScore& score) {
      return std::to_string(score.fil) + "+" + std::to_string(score.conj);
    };
    const auto seconds = [](double value) {
      char text[32];
      std::snprintf(text, sizeof text, "%.3f s", value);
      return std::string(text);
    };
    std::printf("\n%s: %zu nodes, %zu edges\n", name.c_str(), family.nodes.size(), family.edges.size());
    row("", "ours", "written pl.", "dot");
    row("straight crossings", n(total(ours.measures.straight)), n(total(written.measures.straight)),
        n(total(theirs.straight)));
    row("fil+conj", filConj(ours.result.score), filConj(written.result.score), filConj(dotScore));
    row("couples apart", n(ours.measures.couplesApart), n(written.measures.couplesApart), n(theirs.couplesApart));
    row("symbols on lines", n(ours.measures.faults.symbolsOnForeignLines),
        n(written.measures.faults.symbolsOnForeignLines), n(theirs.faults.symbolsOnForeignLines));
    row("between partners", n(ours.measures.faults.personsBetweenPartners),
        n(written.measures.faults.personsBetweenPartners), n(theirs.faults.personsBetweenPartners));
    row("sibships off-centre", n(ours.measures.faults.sibshipsOffCentre),
        n(written.measures.faults.sibshipsOffCentre), n(theirs.faults.sibshipsOffCentre));
    row("texts overlapping", n(ours.measures.textOverlaps), n(written.measures.textOverlaps),
        n(theirs.textOverlaps));
    row("time", seconds(ours.seconds), seconds(written.seconds), seconds(dotSeconds));
  }
  return 0;
}
