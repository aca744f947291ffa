/*
 * Turns genogram records into JSON and back, setting aside members it does not interpret. On
 * reading, a Reader hands out typed members and remembers the names it gave away; what remains
 * becomes the record's `extra`, so rest() has to follow the last member read. On writing, a Writer
 * sets the modelled members in call order and then appends `extra`. Nested records take the same
 * path, from dossier to nodes and edges, down to metadata, identity and events. A malformed node
 * or edge list refuses the dossier, while a smaller oddity costs at most its own member.
 */
#include "core/document/model_json.h"

#include <algorithm>
#include <cmath>

#include "core/base/number_text.h"

namespace geno::doc {
namespace {

// Reads the modelled members of an object; the members it did not take are
// the record's `extra`, in their original order. Nothing is copied but what
// is kept.
class Reader {
 public:
  // The Reader keeps a pointer and not a copy, so `object` must outlive it. A value that is not an
  // object reads as an empty one: no member is found and rest() is empty.
  explicit Reader(const Json& object) : object_(object.is_object() ? &object : &emptyObject()) {}

  // Looks without taking: the member still ends up in rest() unless the caller records its name.
  const Json* find(std::string_view name) const {
    const auto it = object_->find(name);
    return it == object_->end() ? nullptr : &*it;
  }

  // A member that may be absent: taken when it has the right type, else left
  // in the rest.
  std::optional<std::string> text(std::string_view name) {
    const Json* v = find(name);
    if (!v || !v->is_string()) return std::nullopt;
    // The name is recorded only after the type check. A stored "gender" of 3 therefore yields
    // nothing here and survives in `extra` as the number 3.
    taken_.push_back(name);
    return v->get<std::string>();
  }

  std::optional<bool> boolean(std::string_view name) {
    const Json* v = find(name);
    if (!v || !v->is_boolean()) return std::nullopt;
    taken_.push_back(name);
    return v->get<bool>();
  }

  // An integer count or counter; a fraction or a huge number stays raw.
  std::optional<std::int64_t> integer(std::string_view name) {
    const Json* v = find(name);
    if (!v || !v->is_number()) return std::nullopt;
    // Going through double lets 3 and 3.0 both give 3, whereas 2.5 fails the floor test below.
    const double d = v->get<double>();
    // The bound is 2^53 - 1, up to which a double holds whole numbers exactly. These tests also
    // protect the cast below, which is undefined for a value outside the int64 range.
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9007199254740991.0) return std::nullopt;
    taken_.push_back(name);
    return static_cast<std::int64_t>(d);
  }

  // A member every well-formed record has: a text, or a number read as its
  // decimal text so that references still match; anything else is dropped.
  std::string identifier(std::string_view name) {
    const Json* v = find(name);
    if (!v) return {};
    // Recorded before the type is looked at, unlike in text(): an object or a boolean found here
    // reaches neither the result nor `extra`.
    taken_.push_back(name);
    if (v->is_string()) return v->get<std::string>();
    if (v->is_number()) return jsNumberText(v->get<double>());
    return {};
  }

  // A member that must be an object or an array of a given shape; `parse`
  // returns nothing to leave the raw value in the rest.
  template <typename Parse>
  auto take(std::string_view name, Parse parse) -> decltype(parse(std::declval<const Json&>())) {
    const Json* v = find(name);
    if (!v) return std::nullopt;
    auto out = parse(*v);
    // A failed parse leaves the name unrecorded, so rest() keeps the raw value. An empty list
    // still counts as taken, because the optional holds a value.
    if (out) taken_.push_back(name);
    return out;
  }

  // Whatever stands under the name, which leaves the rest.
  const Json* raw(std::string_view name) {
    const Json* v = find(name);
    // From here on the caller answers for the value: whatever it cannot parse will not show up in
    // `extra`.
    if (v) taken_.push_back(name);
    return v;
  }

  Json rest() const {
    Json out = Json::object();
    for (auto it = object_->begin(); it != object_->end(); ++it) {
      // The source is walked in its own order and the ordered object appends new names, which
      // keeps the leftovers in sequence.
      if (std::find(taken_.begin(), taken_.end(), it.key()) == taken_.end()) out[it.key()] = it.value();
    }
    return out;
  }

 private:
  static const Json& emptyObject() {
    // Static, because object_ would dangle if it pointed to a temporary.
    static const Json empty = Json::object();
    return empty;
  }

  const Json* object_;
  std::vector<std::string_view> taken_;
};

// Builds an object in a fixed member order; `finish` appends the extra
// members that a modelled member has not already written.
class Writer {
 public:
  // Assigning a new name appends it, so the order of the put() calls is the order of the written
  // members.
  void put(const char* name, Json value) { out_[name] = std::move(value); }
  template <typename T>
  void put(const char* name, const std::optional<T>& value) {
    // An absent field writes nothing, not even null. That leaves its name free for a raw value
    // waiting in `extra`.
    if (value) out_[name] = *value;
  }
  // Callable on an rvalue alone, since it moves the object out and leaves the Writer spent; hence
  // the std::move(w) in the callers.
  Json finish(const Json& extra) && {
    if (extra.is_object()) {
      for (const auto& [name, value] : extra.items()) {
        // With a gender of "femme" written by put() and a 3 left under "gender" in `extra`, the
        // text stays and the 3 is skipped.
        if (!out_.contains(name)) out_[name] = value;
      }
    }
    return std::move(out_);
  }

 private:
  Json out_ = Json::object();
};

// Whole numbers are written without a fraction, as the records have them.
Json numberJson(double value) {
  // 120.0 is written as 120, while 120.5 stays a fraction. Past 2^53 - 1 the value remains a
  // double, which keeps the cast within the int64 range.
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) <= 9007199254740991.0) {
    return Json(static_cast<std::int64_t>(value));
  }
  return Json(value);
}

std::optional<std::vector<std::string>> textList(const Json& value) {
  if (!value.is_array()) return std::nullopt;
  std::vector<std::string> out;
  out.reserve(value.size());
  for (const Json& element : value) {
    // One element that is not a text refuses the whole list; a partial list would lose that
    // element when written back.
    if (!element.is_string()) return std::nullopt;
    out.push_back(element.get<std::string>());
  }
  return out;
}

// A list whose elements are all objects; one odd element keeps the whole
// list raw, so that it is written back as it was.
template <typename T, typename Read>
std::optional<std::vector<T>> objectList(const Json& value, Read read) {
  if (!value.is_array()) return std::nullopt;
  std::vector<T> out;
  out.reserve(value.size());
  for (const Json& element : value) {
    if (!element.is_object()) return std::nullopt;
    out.push_back(read(element));
  }
  return out;
}

template <typename T>
Json listJson(const std::vector<T>& items) {
  Json out = Json::array();
  // The overload follows the element type, so one template serves the timelines of persons and of
  // edges.
  for (const T& item : items) out.push_back(toJson(item));
  return out;
}

Position positionFromJson(const Json& value) {
  const auto x = value.find("x");
  const auto y = value.find("y");
  // find() returns end() on a value that is not an object, so the lookups may precede the
  // is_object() test. One bad coordinate resets both: an x of 5 beside a textual y reads as (0,
  // 0).
  if (!value.is_object() || x == value.end() || y == value.end() || !x->is_number() || !y->is_number()) return {};
  return {x->get<double>(), y->get<double>()};
}

}  // namespace

Json toJson(const PersonEvent& event) {
  Writer w;
  w.put("date", event.date);
  w.put("description", event.description);
  w.put("type", event.type);
  return std::move(w).finish(event.extra);
}

Json toJson(const EdgeEvent& event) {
  Writer w;
  w.put("date", event.date);
  w.put("description", event.description);
  return std::move(w).finish(event.extra);
}

Json toJson(const Identity& identity) {
  Writer w;
  w.put("firstName", identity.firstName);
  w.put("lastName", identity.lastName);
  w.put("birthDate", identity.birthDate);
  w.put("deathDate", identity.deathDate);
  w.put("manualAge", identity.manualAge);
  w.put("gender", identity.gender);
  w.put("genderHistory", identity.genderHistory);
  w.put("isDeceased", identity.isDeceased);
  w.put("lifeSymbol", identity.lifeSymbol);
  w.put("clinical", identity.clinical);
  return std::move(w).finish(identity.extra);
}

Json toJson(const PersonMetadata& metadata) {
  Writer w;
  // Nested records are converted by their own toJson, so that their member order and their `extra`
  // apply at that level too.
  if (metadata.identity) w.put("identity", toJson(*metadata.identity));
  w.put("isPatient", metadata.isPatient);
  w.put("pinned", metadata.pinned);
  w.put("household", metadata.household);
  w.put("clinicalNotes", metadata.clinicalNotes);
  if (metadata.timeline) w.put("timeline", listJson(*metadata.timeline));
  return std::move(w).finish(metadata.extra);
}

Json toJson(const NodeData& data) {
  Writer w;
  if (data.metadata) w.put("metadata", toJson(*data.metadata));
  return std::move(w).finish(data.extra);
}

Json toJson(const Node& node) {
  Writer w;
  w.put("id", node.id);
  w.put("type", node.type);
  // Position and data are written even if the stored node lacked them: such a node gains an x and
  // y of 0 and an empty data object.
  w.put("position", Json{{"x", numberJson(node.position.x)}, {"y", numberJson(node.position.y)}});
  w.put("data", toJson(node.data));
  w.put("draggable", node.draggable);
  return std::move(w).finish(node.extra);
}

Json toJson(const EdgeData& data) {
  Writer w;
  w.put("structuralType", data.structuralType);
  w.put("emotionalType", data.emotionalType);
  w.put("direction", data.direction);
  w.put("eventLabel", data.eventLabel);
  w.put("clinicalNotes", data.clinicalNotes);
  if (data.timeline) w.put("timeline", listJson(*data.timeline));
  w.put("filiationKind", data.filiationKind);
  w.put("consanguinity", data.consanguinity);
  w.put("dateUnion", data.dateUnion);
  w.put("dateSeparation", data.dateSeparation);
  w.put("dateDivorce", data.dateDivorce);
  w.put("dateDebut", data.dateDebut);
  w.put("dateFin", data.dateFin);
  w.put("siblingClass", data.siblingClass);
  w.put("relationType", data.relationType);
  return std::move(w).finish(data.extra);
}

Json toJson(const Edge& edge) {
  Writer w;
  w.put("id", edge.id);
  w.put("source", edge.source);
  w.put("sourceHandle", edge.sourceHandle);
  w.put("target", edge.target);
  w.put("targetHandle", edge.targetHandle);
  w.put("type", edge.type);
  w.put("data", toJson(edge.data));
  return std::move(w).finish(edge.extra);
}

Json toJson(const OrdreDisposition& ordre) {
  Json out = Json::object();
  // Rows naming the same generation collapse into one member: the later ids replace the earlier
  // ones, at the place of the first row.
  for (const GenerationOrder& row : ordre) out[row.generation] = row.ids;
  return out;
}

Json toJson(std::span<const Node> nodes) {
  Json out = Json::array();
  for (const Node& node : nodes) out.push_back(toJson(node));
  return out;
}

Json toJson(std::span<const Edge> edges) {
  Json out = Json::array();
  for (const Edge& edge : edges) out.push_back(toJson(edge));
  return out;
}

Json toJson(const Document& document) {
  // A Document has no `extra` to merge, so a plain object does. Its nextId is written
  // unconditionally, whereas a dossier record may lack one.
  Json out = Json::object();
  out["nodes"] = toJson(std::span<const Node>(document.nodes));
  out["edges"] = toJson(std::span<const Edge>(document.edges));
  out["nextId"] = document.nextId;
  if (document.ordreDisposition) out["ordreDisposition"] = toJson(*document.ordreDisposition);
  return out;
}

Json toJson(const DossierRecord& record) {
  Writer w;
  w.put("id", record.id);
  w.put("firstName", record.firstName);
  w.put("lastName", record.lastName);
  w.put("birthDate", record.birthDate);
  w.put("createdAt", record.createdAt);
  w.put("updatedAt", record.updatedAt);
  // Both lists are written even when empty, so a record read without them gains two empty arrays.
  w.put("nodes", toJson(std::span<const Node>(record.nodes)));
  w.put("edges", toJson(std::span<const Edge>(record.edges)));
  w.put("nextId", record.nextId);
  if (record.ordreDisposition) w.put("ordreDisposition", toJson(*record.ordreDisposition));
  w.put("exemple", record.exemple);
  w.put("lastExportAt", record.lastExportAt);
  return std::move(w).finish(record.extra);
}

PersonEvent personEventFromJson(const Json& value) {
  Reader r(value);
  PersonEvent event;
  event.date = r.text("date");
  event.description = r.text("description");
  event.type = r.text("type");
  // `extra` is copied out at this point. A member read below this line would be held twice, in its
  // field and in `extra`.
  event.extra = r.rest();
  return event;
}

EdgeEvent edgeEventFromJson(const Json& value) {
  Reader r(value);
  EdgeEvent event;
  event.date = r.text("date");
  event.description = r.text("description");
  event.extra = r.rest();
  return event;
}

Identity identityFromJson(const Json& value) {
  Reader r(value);
  Identity identity;
  identity.firstName = r.text("firstName");
  identity.lastName = r.text("lastName");
  identity.birthDate = r.text("birthDate");
  identity.deathDate = r.text("deathDate");
  identity.manualAge = r.text("manualAge");
  identity.gender = r.text("gender");
  identity.genderHistory = r.text("genderHistory");
  identity.isDeceased = r.boolean("isDeceased");
  identity.lifeSymbol = r.text("lifeSymbol");
  // If textList refuses the list, `clinical` stays empty and the complete stored value moves to
  // `extra`, including its valid entries.
  identity.clinical = r.take("clinical", textList);
  identity.extra = r.rest();
  return identity;
}

PersonMetadata metadataFromJson(const Json& value) {
  Reader r(value);
  PersonMetadata metadata;
  // The lambda wraps the plain result of identityFromJson in the optional that take() relies on to
  // tell success from a wrong shape.
  metadata.identity = r.take("identity", [](const Json& v) -> std::optional<Identity> {
    if (!v.is_object()) return std::nullopt;
    return identityFromJson(v);
  });
  metadata.isPatient = r.boolean("isPatient");
  metadata.pinned = r.boolean("pinned");
  metadata.household = r.text("household");
  metadata.clinicalNotes = r.text("clinicalNotes");
  metadata.timeline = r.take("timeline", [](const Json& v) { return objectList<PersonEvent>(v, personEventFromJson); });
  metadata.extra = r.rest();
  return metadata;
}

NodeData nodeDataFromJson(const Json& value, bool person) {
  Reader r(value);
  NodeData data;
  // On a node that is not a person, "metadata" is left untaken and passes through `extra`
  // unchanged.
  if (person) {
    data.metadata = r.take("metadata", [](const Json& v) -> std::optional<PersonMetadata> {
      if (!v.is_object()) return std::nullopt;
      return metadataFromJson(v);
    });
  }
  data.extra = r.rest();
  return data;
}

std::optional<Node> nodeFromJson(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  Reader r(value);
  Node node;
  node.id = r.identifier("id");
  // Has to be read before the data, because node.type decides whether metadata is modelled.
  node.type = r.identifier("type");
  if (const auto position = r.raw("position")) node.position = positionFromJson(*position);
  // Data of another type than object reads as empty, and since raw() has taken the name, the odd
  // value is not kept in the node's `extra`.
  if (const auto data = r.raw("data")) node.data = nodeDataFromJson(*data, node.type == kPersonType);
  node.draggable = r.boolean("draggable");
  node.extra = r.rest();
  return node;
}

EdgeData edgeDataFromJson(const Json& value) {
  Reader r(value);
  EdgeData data;
  data.structuralType = r.text("structuralType");
  data.emotionalType = r.text("emotionalType");
  data.direction = r.text("direction");
  data.eventLabel = r.text("eventLabel");
  data.clinicalNotes = r.text("clinicalNotes");
  data.timeline = r.take("timeline", [](const Json& v) { return objectList<EdgeEvent>(v, edgeEventFromJson); });
  data.filiationKind = r.text("filiationKind");
  data.consanguinity = r.text("consanguinity");
  data.dateUnion = r.text("dateUnion");
  data.dateSeparation = r.text("dateSeparation");
  data.dateDivorce = r.text("dateDivorce");
  data.dateDebut = r.text("dateDebut");
  data.dateFin = r.text("dateFin");
  data.siblingClass = r.text("siblingClass");
  data.relationType = r.text("relationType");
  data.extra = r.rest();
  return data;
}

std::optional<Edge> edgeFromJson(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  Reader r(value);
  Edge edge;
  edge.id = r.identifier("id");
  edge.source = r.identifier("source");
  // The handles use text() and not identifier(): they may be absent, and a number here stays raw
  // in `extra` instead of becoming text.
  edge.sourceHandle = r.text("sourceHandle");
  edge.target = r.identifier("target");
  edge.targetHandle = r.text("targetHandle");
  edge.type = r.identifier("type");
  if (const auto data = r.raw("data")) edge.data = edgeDataFromJson(*data);
  edge.extra = r.rest();
  return edge;
}

std::optional<OrdreDisposition> ordreFromJson(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  OrdreDisposition ordre;
  // items() follows the stored member order, and the vector preserves it. The generation stays a
  // text, so "-1" is neither parsed nor sorted.
  for (const auto& [generation, ids] : value.items()) {
    auto list = textList(ids);
    // One bad row gives up the whole order; take() in recordFromJson then leaves the stored object
    // raw in `extra`.
    if (!list) return std::nullopt;
    ordre.push_back({generation, std::move(*list)});
  }
  return ordre;
}

std::optional<std::vector<Node>> nodesFromJson(const Json& value) {
  if (!value.is_array()) return std::nullopt;
  std::vector<Node> out;
  out.reserve(value.size());
  for (const Json& element : value) {
    auto node = nodeFromJson(element);
    // An element that is not an object refuses the whole list, and through recordFromJson the
    // dossier. Odd members inside a node do not; nodeFromJson absorbs them.
    if (!node) return std::nullopt;
    out.push_back(std::move(*node));
  }
  return out;
}

std::optional<std::vector<Edge>> edgesFromJson(const Json& value) {
  if (!value.is_array()) return std::nullopt;
  std::vector<Edge> out;
  out.reserve(value.size());
  for (const Json& element : value) {
    auto edge = edgeFromJson(element);
    // Only the element's shape is tested. An edge without a source or target is accepted with
    // empty text, and no check is made that the nodes it names exist.
    if (!edge) return std::nullopt;
    out.push_back(std::move(*edge));
  }
  return out;
}

std::optional<DossierRecord> recordFromJson(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  Reader r(value);
  DossierRecord record;
  record.id = r.identifier("id");
  record.firstName = r.text("firstName");
  record.lastName = r.text("lastName");
  record.birthDate = r.text("birthDate");
  record.createdAt = r.text("createdAt");
  record.updatedAt = r.text("updatedAt");
  // A missing list reads as empty, but one that is present and malformed refuses the dossier:
  // raw() has already taken the name, so going on would lose the stored content without a trace.
  if (const auto nodes = r.raw("nodes")) {
    auto list = nodesFromJson(*nodes);
    if (!list) return std::nullopt;
    record.nodes = std::move(*list);
  }
  if (const auto edges = r.raw("edges")) {
    auto list = edgesFromJson(*edges);
    if (!list) return std::nullopt;
    record.edges = std::move(*list);
  }
  // A counter of 7.5 leaves nextId empty and the number in `extra`, so users of the record must
  // handle an absent counter.
  record.nextId = r.integer("nextId");
  record.ordreDisposition = r.take("ordreDisposition", ordreFromJson);
  record.exemple = r.boolean("exemple");
  record.lastExportAt = r.text("lastExportAt");
  record.extra = r.rest();
  return record;
}

}  // namespace geno::doc
