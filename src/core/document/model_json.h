#pragma once

// JSON form of the genogram records. Reading never throws: odd members are
// kept or dropped as model.h describes, and writing gives back every member
// that was kept. Members are written in a fixed order (the order of the
// fields in model.h), then the extra members in their original order, so a
// record already in that order reads and writes back to the same text.

#include <optional>
#include <span>

#include "core/document/model.h"

namespace geno::doc {

Json toJson(const Node& node);
Json toJson(const NodeData& data);
Json toJson(const Edge& edge);
Json toJson(const EdgeData& data);
Json toJson(const PersonMetadata& metadata);
Json toJson(const Identity& identity);
Json toJson(const PersonEvent& event);
Json toJson(const EdgeEvent& event);
Json toJson(const OrdreDisposition& ordre);
// {nodes, edges, nextId, ordreDisposition (when there is one)}.
Json toJson(const Document& document);
Json toJson(const DossierRecord& record);
Json toJson(std::span<const Node> nodes);
Json toJson(std::span<const Edge> edges);

// Nothing when the value is not an object.
std::optional<Node> nodeFromJson(const Json& value);
std::optional<Edge> edgeFromJson(const Json& value);
// Data that is not an object reads as empty data.
EdgeData edgeDataFromJson(const Json& value);
NodeData nodeDataFromJson(const Json& value, bool isPerson);
PersonMetadata metadataFromJson(const Json& value);
Identity identityFromJson(const Json& value);
PersonEvent personEventFromJson(const Json& value);
EdgeEvent edgeEventFromJson(const Json& value);
// Nothing unless the value is an object whose members are all arrays of texts.
std::optional<OrdreDisposition> ordreFromJson(const Json& value);

// Nothing when the value is not an array or holds an element that is not an
// object: such a list is outside what the program can open.
std::optional<std::vector<Node>> nodesFromJson(const Json& value);
std::optional<std::vector<Edge>> edgesFromJson(const Json& value);

// Nothing when the value is not an object, or when its `nodes` or `edges` is
// present but not a list of objects. Missing lists read as empty.
std::optional<DossierRecord> recordFromJson(const Json& value);

}  // namespace geno::doc
