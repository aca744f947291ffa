// genogramme-dot-compare: our automatic layout against Graphviz dot on the
// generated families of 200, 500 and 2,000 nodes.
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
// separate program reading the graph from a file. For reference, the last
// column gives the crossings of our lines as we draw them (elbow routes,
// sibling and twin lines included), the count our layout search minimises.
//
//   genogramme-dot-compare [NODES...]

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/document/graph.h"
#include "core/layout/crossings.h"
#include "core/layout/search.h"
#include "testdata/synthetic_family.h"

namespace {

using namespace geno;
using Clock = std::chrono::steady_clock;

struct Centre {
  double x = 0;
  double y = 0;
};

struct Judgement {
  layout::CrossingCount crossings;
  int couplesApart = 0;
};

// The structural edges as straight segments between node centres.
Judgement judge(const testdata::Family& family, const std::vector<Centre>& centres,
                const std::unordered_map<std::string, std::size_t>& index) {
  Judgement result;
  std::vector<layout::CountedLine> lines;
  std::map<std::size_t, std::vector<std::size_t>> partners;  // union → partners
  for (const doc::Edge& edge : family.edges) {
    const bool couple = doc::isCoupleEdge(edge);
    if (!couple && !doc::isFiliationEdge(edge)) continue;
    const auto from = index.find(edge.source);
    const auto to = index.find(edge.target);
    if (from == index.end() || to == index.end()) continue;
    const Centre a = centres[from->second];
    const Centre b = centres[to->second];
    layout::CountedLine line;
    line.strokes.push_back({{a.x, a.y}, {b.x, b.y}});
    line.couple = couple;
    line.filiation = !couple;
    line.unionNode = static_cast<int>(couple ? to->second : from->second);
    lines.push_back(std::move(line));
    if (couple) partners[to->second].push_back(from->second);
  }
  result.crossings = layout::countCrossings(lines);

  for (const auto& [unionNode, people] : partners) {
    if (people.size() != 2) continue;
    const Centre a = centres[people[0]];
    const Centre b = centres[people[1]];
    bool apart = std::abs(a.y - b.y) > 1;
    for (std::size_t i = 0; i < family.nodes.size() && !apart; ++i) {
      if (i == people[0] || i == people[1] || !doc::isPerson(family.nodes[i])) continue;
      const Centre c = centres[i];
      apart = std::abs(c.y - a.y) <= 1 && c.x > std::min(a.x, b.x) && c.x < std::max(a.x, b.x);
    }
    if (apart) ++result.couplesApart;
  }
  return result;
}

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

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int k = 1; k < argc; ++k) sizes.push_back(std::atoi(argv[k]));
  if (sizes.empty()) sizes = {200, 500, 2000};
  const std::optional<std::filesystem::path> dot = findDot();
  if (!dot) {
    std::cerr << "dot (Graphviz) was not found on PATH: install it (Debian package graphviz) to compare.\n";
    return 1;
  }

  std::printf(
      "Counted for both layouts: proper crossings of straight segments between node centres\n"
      "(partner -> union point, union point -> child), with our exact crossing counter;\n"
      "couples apart: partners not in one row, or another person between them. Wall-clock times.\n\n");
  std::printf("%6s %6s | %21s | %21s | %17s | %s\n", "nodes", "edges", "crossings ours / dot", "time ours / dot (s)",
              "couples apart", "ours as drawn");
  for (const int size : sizes) {
    const testdata::Family family = testdata::syntheticFamily(testdata::measuredFamilyOptions(size));
    std::unordered_map<std::string, std::size_t> index;
    for (std::size_t i = 0; i < family.nodes.size(); ++i) index.emplace(family.nodes[i].id, i);

    const auto start = Clock::now();
    const layout::LayoutResult ours = layout::layoutGenogram(family.nodes, family.edges, std::nullopt);
    const double ourSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<Centre> ourCentres;
    for (const doc::Node& node : ours.places) {
      const double half = doc::isUnion(node) ? 12 : 30;
      ourCentres.push_back({node.position.x + half, node.position.y + half});
    }
    const Judgement mine = judge(family, ourCentres, index);

    double dotSeconds = 0;
    const std::optional<std::vector<Centre>> dotCentres =
        runDot(*dot, dotGraph(family, index), family.nodes.size(), dotSeconds);
    if (!dotCentres) {
      std::cerr << "dot failed on the " << size << "-node family\n";
      return 1;
    }
    const Judgement theirs = judge(family, *dotCentres, index);
    std::printf("%6zu %6zu | %10lld / %-8lld | %9.3f / %-9.3f | %7d / %-7d | %lld\n", family.nodes.size(),
                family.edges.size(), mine.crossings.fil + mine.crossings.conj,
                theirs.crossings.fil + theirs.crossings.conj, ourSeconds, dotSeconds, mine.couplesApart,
                theirs.couplesApart, ours.score.fil + ours.score.conj);
  }
  return 0;
}
