#pragma once

// Small hand-drawn families for the layout and kinship tests, built with the
// same constructors the editor uses.

#include <string>
#include <vector>

#include "core/document/graph.h"

namespace geno::testing {

class Family {
 public:
  std::vector<doc::Node> nodes;
  std::vector<doc::Edge> edges;

  // Persons are added on first mention.
  Family& person(const std::string& id) {
    if (!doc::findNode(nodes, id)) nodes.push_back(doc::makePersonNode(id, {}));
    return *this;
  }
  Family& patient(const std::string& id) {
    person(id);
    for (doc::Node& node : nodes) {
      if (node.id == id) doc::metadataFor(node).isPatient = true;
    }
    return *this;
  }
  // A couple: `a` on the left of the union, `b` (when given) on the right.
  Family& couple(const std::string& unionId, const std::string& a, const std::string& b = "") {
    nodes.push_back(doc::makeUnionNode(unionId));
    person(a);
    edges.push_back(doc::makeCoupleEdge(nextEdgeId(), a, doc::handle::kRight, unionId, doc::handle::kUnionLeft));
    if (!b.empty()) {
      person(b);
      edges.push_back(doc::makeCoupleEdge(nextEdgeId(), b, doc::handle::kLeft, unionId, doc::handle::kUnionRight));
    }
    return *this;
  }
  // Children of a union, or of a single parent person.
  Family& children(const std::string& parent, const std::vector<std::string>& ids) {
    person(parent);  // a single parent, unless the id names a union already
    const bool fromUnion = doc::isUnion(*doc::findNode(nodes, parent));
    for (const std::string& id : ids) {
      person(id);
      edges.push_back(doc::makeFiliationEdge(nextEdgeId(), parent,
                                             fromUnion ? doc::handle::kUnionChildren : doc::handle::kBottom, id));
    }
    return *this;
  }
  // A person-to-person link of the given quality.
  Family& link(const std::string& a, const std::string& b, std::string_view quality) {
    doc::Edge edge;
    edge.id = nextEdgeId();
    edge.source = a;
    edge.sourceHandle = std::string(doc::handle::kRight);
    edge.target = b;
    edge.targetHandle = std::string(doc::handle::kLeft);
    edge.type = doc::kEdgeType;
    edge.data = doc::defaultEdgeData(doc::structural::kNormal);
    edge.data.emotionalType = std::string(quality);
    edges.push_back(std::move(edge));
    return *this;
  }

 private:
  std::string nextEdgeId() { return "e" + std::to_string(edges.size() + 1); }
};

}  // namespace geno::testing
