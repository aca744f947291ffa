/*
 * Builds node and edge lists through chained calls that append to one Family and return it.
 * Partner, child and link ids are plain strings that are not checked against the nodes, so a test
 * can also build dangling references. Couple and filiation edge ids derive from the ids they join,
 * which lets expectations name them in advance.
 */
#pragma once

// Small genograms written in a line or two, for the document tests.

#include <string>
#include <vector>

#include "core/document/graph.h"

namespace geno::doc::test {

struct Family {
  std::vector<Node> nodes;
  std::vector<Edge> edges;

  Family& person(const std::string& id, const std::string& firstName = "", double x = 0) {
    Node node = makePersonNode(id, {.firstName = firstName});
    node.position.x = x;
    nodes.push_back(std::move(node));
    return *this;
  }
  // The person has to be added first; an id that matches no node changes nothing.
  Family& patient(const std::string& id) {
    for (Node& node : nodes) {
      if (node.id == id) metadataFor(node).isPatient = true;
    }
    return *this;
  }
  // A union with the given partners (left, then right); no partner is allowed.
  Family& couple(const std::string& unionId, const std::vector<std::string>& partners) {
    nodes.push_back(makeUnionNode(unionId));
    const char* sides[] = {"union-left", "union-right"};
    const char* handles[] = {"right", "left"};
    for (std::size_t i = 0; i < partners.size(); ++i) {
      // Index 0 runs from the partner's right handle to union-left, index 1 from the left handle
      // to union-right.
      edges.push_back(
          makeCoupleEdge("c-" + unionId + "-" + partners[i], partners[i], handles[i % 2], unionId, sides[i % 2]));
    }
    return *this;
  }
  Family& child(const std::string& sourceId, const std::string& childId) {
    // The first letter alone decides: "u1" gives "union-children", "sp" gives "bottom". A person
    // id starting with u would be treated as a union.
    const bool fromUnion = sourceId.rfind("u", 0) == 0;
    edges.push_back(
        makeFiliationEdge("f-" + sourceId + "-" + childId, sourceId, fromUnion ? "union-children" : "bottom", childId));
    return *this;
  }
  Family& link(const std::string& id, const std::string& a, const std::string& b, const std::string& structuralType,
               const std::string& quality = "normale") {
    Edge edge;
    edge.id = id;
    edge.source = a;
    edge.sourceHandle = "right";
    edge.target = b;
    edge.targetHandle = "left";
    edge.type = "relation";
    edge.data = defaultEdgeData(structuralType);
    edge.data.emotionalType = quality;
    edges.push_back(std::move(edge));
    return *this;
  }
};

inline std::vector<std::string> idsOf(const std::vector<Node>& nodes) {
  std::vector<std::string> ids;
  for (const Node& n : nodes) ids.push_back(n.id);
  return ids;
}

inline std::vector<std::string> idsOf(const std::vector<Edge>& edges) {
  std::vector<std::string> ids;
  for (const Edge& e : edges) ids.push_back(e.id);
  return ids;
}

}  // namespace geno::doc::test
