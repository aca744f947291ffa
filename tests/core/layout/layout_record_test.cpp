#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "core/document/example_family.h"
#include "core/document/graph.h"
#include "core/layout/search.h"
#include "testdata/synthetic_family.h"

// The layout's results recorded as they stand: making the layout faster must
// not move anybody. A deliberate change of the arrangement records the new
// fingerprints (printed by a failing run) in the same commit.

namespace geno::layout {
namespace {

// FNV-1a over every node's id and exact position, then the remembered order.
std::uint64_t fingerprint(const LayoutResult& result) {
  std::uint64_t h = 1469598103934665603ULL;
  const auto mix = [&h](std::uint64_t v) {
    for (int k = 0; k < 8; ++k) {
      h ^= (v >> (8 * k)) & 0xff;
      h *= 1099511628211ULL;
    }
  };
  const auto text = [&](const std::string& s) {
    for (unsigned char c : s) mix(c);
    mix(s.size());
  };
  for (const doc::Node& node : result.places) {
    text(node.id);
    mix(std::bit_cast<std::uint64_t>(node.position.x));
    mix(std::bit_cast<std::uint64_t>(node.position.y));
  }
  for (const doc::GenerationOrder& row : result.ordre) {
    text(row.generation);
    for (const std::string& id : row.ids) text(id);
  }
  return h;
}

struct Recorded {
  std::string name;
  std::vector<doc::Node> nodes;
  std::vector<doc::Edge> edges;
  std::uint64_t laidOut;   // from unplaced nodes
  std::uint64_t reopened;  // laid out again from that result, one couple divorced
  std::uint64_t written;   // the written search alone
};

// The middle couple of the family divorced, as the link inspector writes it.
void divorceMiddleCouple(std::vector<doc::Edge>& edges) {
  std::vector<doc::Edge*> couples;
  for (doc::Edge& edge : edges) {
    if (doc::isCoupleEdge(edge)) couples.push_back(&edge);
  }
  const std::string target = couples.at(couples.size() / 2)->target;
  for (doc::Edge* edge : couples) {
    if (edge->target != target) continue;
    edge->data.structuralType = "divorce";
    edge->data.dateDivorce = "1998-06-01";
  }
}

TEST(LayoutRecord, PositionsAndOrdersAreThoseRecorded) {
  auto example = doc::buildExampleFamily(doc::exampleIndexPerson(), doc::IdCounter{2});
  ASSERT_TRUE(example);
  const testdata::Family generated = testdata::syntheticFamily(testdata::measuredFamilyOptions(500));
  const testdata::Family intermarried = testdata::syntheticFamily(testdata::intermarriedFamilyOptions(600));
  const std::vector<Recorded> families{
      {"example", example.value().nodes, example.value().edges, 0xa85e60babf12b444, 0x2e5ecb58617245a3, 0x9ee5605da524c8a5},
      {"generated 500", generated.nodes, generated.edges, 0x71eae4f27464ed7e, 0x54de1c9bfcb58c06, 0x71eae4f27464ed7e},
      {"intermarried 600", intermarried.nodes, intermarried.edges, 0xd4194bb92d9069bd, 0x550f53c669b57766, 0x1ffe6daefaac2647},
  };
  for (const Recorded& f : families) {
    const LayoutResult laidOut = layoutGenogram(f.nodes, f.edges, std::nullopt);
    std::vector<doc::Edge> changed = f.edges;
    divorceMiddleCouple(changed);
    const LayoutResult reopened = layoutGenogram(laidOut.places, changed, laidOut.ordre);
    const LayoutResult written = layoutGenogram(f.nodes, f.edges, std::nullopt, {.reduceCrossings = false});
    EXPECT_EQ(fingerprint(laidOut), f.laidOut) << f.name << " laid out: 0x" << std::hex << fingerprint(laidOut);
    EXPECT_EQ(fingerprint(reopened), f.reopened) << f.name << " reopened: 0x" << std::hex << fingerprint(reopened);
    EXPECT_EQ(fingerprint(written), f.written) << f.name << " written search: 0x" << std::hex << fingerprint(written);
  }
}

}  // namespace
}  // namespace geno::layout
