#pragma once

// The records of one dossier's genogram, as plain values.
//
// A genogram is a graph: persons and unions are nodes, every line between
// them is a relation edge. A couple is a union node joined to each partner by
// a couple edge; the couple's children hang from the union by filiation
// edges; emotional, sibling and twin links join two persons directly.
//
// Stored names and enumeration values are texts, exactly as they stand in the
// records: a value this program does not know (written by a later version, or
// by hand) must survive reading and writing. The functions ending in `Of`
// give the value a field *reads as* (an unknown direction reads as
// unspecified, a missing quality as "normale" …).
//
// How odd records are read (see model_json.h):
// - A member that a well-formed record may lack is a std::optional. When it is
//   present with the wrong JSON type, the optional stays empty and the raw
//   value is kept in the `extra` object of its record under its own name; the
//   normalisers (normalise.h) look there, so that they repair what a record
//   really holds.
// - Members every well-formed record has (node id, type, position and data;
//   edge id, source, target, type and data; the dossier id) are plain values.
//   Absent, they read as empty text, (0, 0) or empty data; a number where an
//   identifier belongs reads as its decimal text, so that an edge still names
//   its node; any other type is dropped. Import validation refuses such files.
// - Every member the model does not know (canvas bookkeeping such as `width`,
//   `height`, `selected`, `dragging`, `positionAbsolute`; fields of later
//   versions) is kept in `extra`, in its original order.
// Writing gives the modelled members in their fixed order, then the extra
// members in theirs; a modelled member that is set wins over a raw value of
// the same name left in `extra`.

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace geno::doc {

using Json = nlohmann::ordered_json;

// ---------------------------------------------------------------------------
// Enumerations (stored values)

inline constexpr std::string_view kPersonType = "genogram";
inline constexpr std::string_view kUnionType = "union";
inline constexpr std::string_view kEdgeType = "relation";

// Attachment points. Persons: top, bottom, left, right; unions: the three
// union-* points.
namespace handle {
inline constexpr std::string_view kTop = "top";
inline constexpr std::string_view kBottom = "bottom";
inline constexpr std::string_view kLeft = "left";
inline constexpr std::string_view kRight = "right";
inline constexpr std::string_view kUnionLeft = "union-left";
inline constexpr std::string_view kUnionRight = "union-right";
inline constexpr std::string_view kUnionChildren = "union-children";
}  // namespace handle

namespace gender {
inline constexpr std::string_view kHomme = "homme";
inline constexpr std::string_view kFemme = "femme";
inline constexpr std::string_view kNonBinaire = "non-binaire";
}  // namespace gender
// Empty (not given) first, in the order the person inspector offers them.
inline constexpr std::array<std::string_view, 4> kGenders = {"", gender::kHomme, gender::kFemme, gender::kNonBinaire};

namespace gender_history {
inline constexpr std::string_view kAssigneeFemme = "assignee-femme";
inline constexpr std::string_view kAssigneHomme = "assigne-homme";
}  // namespace gender_history
inline constexpr std::array<std::string_view, 3> kGenderHistories = {"", gender_history::kAssigneeFemme,
                                                                     gender_history::kAssigneHomme};

namespace life_symbol {
inline constexpr std::string_view kGrossesse = "grossesse";
inline constexpr std::string_view kFausseCouche = "fausse-couche";
inline constexpr std::string_view kIvg = "ivg";
inline constexpr std::string_view kMortNe = "mort-ne";
}  // namespace life_symbol
inline constexpr std::array<std::string_view, 5> kLifeSymbols = {
    "", life_symbol::kGrossesse, life_symbol::kFausseCouche, life_symbol::kIvg, life_symbol::kMortNe};

// Clinical conditions, in their canonical order.
namespace condition {
inline constexpr std::string_view kAddiction = "addiction";
inline constexpr std::string_view kIllnessPhysical = "illnessPhysical";
inline constexpr std::string_view kIllnessMental = "illnessMental";
inline constexpr std::string_view kRecovery = "recovery";
}  // namespace condition
inline constexpr std::array<std::string_view, 4> kConditions = {condition::kAddiction, condition::kIllnessPhysical,
                                                                condition::kIllnessMental, condition::kRecovery};

// Person event categories, in their order.
namespace event_type {
inline constexpr std::string_view kDeuil = "deuil";
inline constexpr std::string_view kSante = "sante";
inline constexpr std::string_view kPsy = "psy";
inline constexpr std::string_view kMigration = "migration";
inline constexpr std::string_view kTravail = "travail";
inline constexpr std::string_view kScolarite = "scolarite";
inline constexpr std::string_view kJustice = "justice";
inline constexpr std::string_view kViolence = "violence";
inline constexpr std::string_view kAutre = "autre";
}  // namespace event_type
inline constexpr std::array<std::string_view, 9> kEventTypes = {
    event_type::kDeuil,     event_type::kSante,   event_type::kPsy,      event_type::kMigration, event_type::kTravail,
    event_type::kScolarite, event_type::kJustice, event_type::kViolence, event_type::kAutre};

// Structural types, in the order the link inspector offers them.
namespace structural {
inline constexpr std::string_view kMariage = "mariage";
inline constexpr std::string_view kUnionLibre = "union-libre";
inline constexpr std::string_view kFiancailles = "fiancailles";
inline constexpr std::string_view kSeparation = "separation";
inline constexpr std::string_view kDivorce = "divorce";
inline constexpr std::string_view kFiliation = "filiation";
inline constexpr std::string_view kGermain = "germain";
inline constexpr std::string_view kJumeaux = "jumeaux";
inline constexpr std::string_view kJumeauxMono = "jumeaux-mono";
inline constexpr std::string_view kNormal = "normal";
}  // namespace structural
inline constexpr std::array<std::string_view, 10> kStructuralTypes = {
    structural::kMariage,     structural::kUnionLibre, structural::kFiancailles, structural::kSeparation,
    structural::kDivorce,     structural::kFiliation,  structural::kGermain,     structural::kJumeaux,
    structural::kJumeauxMono, structural::kNormal};

// Relationship qualities: ten qualities, then the four abuse qualities.
namespace quality {
inline constexpr std::string_view kProche = "proche";
inline constexpr std::string_view kProcheConflictuelle = "proche-conflictuelle";
inline constexpr std::string_view kFusionnelle = "fusionnelle";
inline constexpr std::string_view kFusionnelleConflictuelle = "fusionnelle-conflictuelle";
inline constexpr std::string_view kDistante = "distante";
inline constexpr std::string_view kDistanteConflictuelle = "distante-conflictuelle";
inline constexpr std::string_view kConflictuelle = "conflictuelle";
inline constexpr std::string_view kRompue = "rompue";
inline constexpr std::string_view kRompueReparee = "rompue-reparee";
inline constexpr std::string_view kNormale = "normale";
inline constexpr std::string_view kViolencePhysique = "violence-physique";
inline constexpr std::string_view kViolencePsychologique = "violence-psychologique";
inline constexpr std::string_view kViolenceSexuelle = "violence-sexuelle";
inline constexpr std::string_view kNegligence = "negligence";
}  // namespace quality
inline constexpr std::array<std::string_view, 10> kQualities = {
    quality::kProche,        quality::kProcheConflictuelle,
    quality::kFusionnelle,   quality::kFusionnelleConflictuelle,
    quality::kDistante,      quality::kDistanteConflictuelle,
    quality::kConflictuelle, quality::kRompue,
    quality::kRompueReparee, quality::kNormale};
inline constexpr std::array<std::string_view, 4> kAbuseQualities = {
    quality::kViolencePhysique, quality::kViolencePsychologique, quality::kViolenceSexuelle, quality::kNegligence};

// Direction of an abuse link, relative to the edge's own source and target.
namespace direction {
inline constexpr std::string_view kAToB = "aToB";
inline constexpr std::string_view kBToA = "bToA";
inline constexpr std::string_view kMutuelle = "mutuelle";
}  // namespace direction
inline constexpr std::array<std::string_view, 3> kDirections = {direction::kAToB, direction::kBToA,
                                                                direction::kMutuelle};

namespace consanguinity {
inline constexpr std::string_view kAuto = "auto";
inline constexpr std::string_view kForce = "force";
inline constexpr std::string_view kOff = "off";
}  // namespace consanguinity
inline constexpr std::array<std::string_view, 3> kConsanguinitySettings = {consanguinity::kAuto, consanguinity::kForce,
                                                                           consanguinity::kOff};

namespace filiation {
inline constexpr std::string_view kBiologique = "biologique";
inline constexpr std::string_view kAdoption = "adoption";
inline constexpr std::string_view kPlacement = "placement";
}  // namespace filiation
inline constexpr std::array<std::string_view, 3> kFiliationKinds = {filiation::kBiologique, filiation::kAdoption,
                                                                    filiation::kPlacement};

template <std::size_t N>
constexpr bool isOneOf(std::string_view value, const std::array<std::string_view, N>& values) {
  for (std::string_view v : values) {
    if (v == value) return true;
  }
  return false;
}

// "mariage", "union-libre", "fiancailles", "separation", "divorce", "filiation".
bool isFamilyLineType(std::string_view structuralType);
// "jumeaux", "jumeaux-mono".
bool isTwinType(std::string_view structuralType);
// Family-line or twin: the line's shape carries the notation.
bool isStructuralNotation(std::string_view structuralType);
// "germain" and the twin types: at most one of them joins two persons.
bool isSiblingOrTwinType(std::string_view structuralType);
// The four abuse qualities, the only ones that use a direction.
bool isAbuseQuality(std::string_view emotionalType);

// Catalogue keys under which the values are shown.
std::string genderKey(std::string_view gender);  // any unknown value: the "inconnu" entry
std::string genderHistoryKey(std::string_view genderHistory);
std::string lifeSymbolKey(std::string_view lifeSymbol);
std::string conditionKey(std::string_view condition);
std::string eventTypeKey(std::string_view eventType);
std::string structuralTypeKey(std::string_view structuralType);
std::string qualityKey(std::string_view emotionalType);  // lien.maltraitance.* for abuse
std::string filiationKindKey(std::string_view filiationKind);
std::string consanguinityKey(std::string_view setting);

// ---------------------------------------------------------------------------
// Records

struct Position {
  double x = 0;
  double y = 0;
  friend bool operator==(const Position&, const Position&) = default;
};

// Element of a person's timeline.
struct PersonEvent {
  std::optional<std::string> date;
  std::optional<std::string> description;
  std::optional<std::string> type;  // a category; see eventTypeOf
  Json extra = Json::object();
  friend bool operator==(const PersonEvent&, const PersonEvent&) = default;
};

// Element of an edge's timeline: no category.
struct EdgeEvent {
  std::optional<std::string> date;
  std::optional<std::string> description;
  Json extra = Json::object();
  friend bool operator==(const EdgeEvent&, const EdgeEvent&) = default;
};

struct Identity {
  std::optional<std::string> firstName;
  std::optional<std::string> lastName;
  std::optional<std::string> birthDate;
  std::optional<std::string> deathDate;
  std::optional<std::string> manualAge;
  std::optional<std::string> gender;
  std::optional<std::string> genderHistory;
  std::optional<bool> isDeceased;
  std::optional<std::string> lifeSymbol;
  std::optional<std::vector<std::string>> clinical;
  Json extra = Json::object();
  friend bool operator==(const Identity&, const Identity&) = default;
};

struct PersonMetadata {
  std::optional<Identity> identity;
  std::optional<bool> isPatient;
  std::optional<bool> pinned;
  std::optional<std::string> household;
  std::optional<std::string> clinicalNotes;
  std::optional<std::vector<PersonEvent>> timeline;
  Json extra = Json::object();
  friend bool operator==(const PersonMetadata&, const PersonMetadata&) = default;
};

// A node's `data`: the metadata of a person; a union's is empty. Display-only
// members (labels, `evenements`, `analyse`, `editing`) land in `extra`.
struct NodeData {
  std::optional<PersonMetadata> metadata;  // read on person nodes only
  Json extra = Json::object();
  friend bool operator==(const NodeData&, const NodeData&) = default;
};

struct Node {
  std::string id;
  std::string type;  // kPersonType or kUnionType
  Position position;
  NodeData data;
  std::optional<bool> draggable;
  Json extra = Json::object();
  friend bool operator==(const Node&, const Node&) = default;
};

// An edge's `data`. The display's derived fields (consanguineous, incest,
// staggers …) are not modelled: a stored record that carries them has them in
// `extra` until the edge normaliser removes them.
struct EdgeData {
  std::optional<std::string> structuralType;
  std::optional<std::string> emotionalType;
  std::optional<std::string> direction;
  std::optional<std::string> eventLabel;
  std::optional<std::string> clinicalNotes;
  std::optional<std::vector<EdgeEvent>> timeline;
  std::optional<std::string> filiationKind;
  std::optional<std::string> consanguinity;
  std::optional<std::string> dateUnion;
  std::optional<std::string> dateSeparation;
  std::optional<std::string> dateDivorce;
  std::optional<std::string> dateDebut;
  std::optional<std::string> dateFin;
  std::optional<std::string> siblingClass;
  std::optional<std::string> relationType;  // older records only
  Json extra = Json::object();
  friend bool operator==(const EdgeData&, const EdgeData&) = default;
};

struct Edge {
  std::string id;
  std::string source;
  std::optional<std::string> sourceHandle;
  std::string target;
  std::optional<std::string> targetHandle;
  std::string type;  // kEdgeType
  EdgeData data;
  Json extra = Json::object();
  friend bool operator==(const Edge&, const Edge&) = default;
};

// One generation's remembered left-to-right order. `generation` is the
// generation number as written in the record (decimal text, maybe negative).
struct GenerationOrder {
  std::string generation;
  std::vector<std::string> ids;
  friend bool operator==(const GenerationOrder&, const GenerationOrder&) = default;
};
// In the order of the stored object's members.
using OrdreDisposition = std::vector<GenerationOrder>;

// The part of a dossier the editor works on and the undo history keeps.
struct Document {
  std::vector<Node> nodes;
  std::vector<Edge> edges;
  std::int64_t nextId = 2;
  std::optional<OrdreDisposition> ordreDisposition;
  friend bool operator==(const Document&, const Document&) = default;
};

// One dossier as the store holds it (in plain form).
struct DossierRecord {
  std::string id;
  std::optional<std::string> firstName;
  std::optional<std::string> lastName;
  std::optional<std::string> birthDate;
  std::optional<std::string> createdAt;
  std::optional<std::string> updatedAt;
  std::vector<Node> nodes;
  std::vector<Edge> edges;
  std::optional<std::int64_t> nextId;
  std::optional<OrdreDisposition> ordreDisposition;
  std::optional<bool> exemple;
  std::optional<std::string> lastExportAt;
  Json extra = Json::object();
  friend bool operator==(const DossierRecord&, const DossierRecord&) = default;
};

// ---------------------------------------------------------------------------
// Reading fields as the rules read them

// The text of a field that may be absent.
const std::string& textOf(const std::optional<std::string>& field);

bool isPerson(const Node& node);
bool isUnion(const Node& node);

// A person's identity and metadata; empty ones when the node has none.
const PersonMetadata& metadataOf(const Node& node);
const Identity& identityOf(const Node& node);
// The same, created empty when missing, for building and editing.
PersonMetadata& metadataFor(Node& node);
Identity& identityFor(Node& node);

bool isPatient(const Node& node);
bool isPinned(const Node& node);

// "normal" when absent.
std::string_view structuralTypeOf(const EdgeData& data);
// "normale" when absent.
std::string_view emotionalTypeOf(const EdgeData& data);
// One of the three directions, or empty (unspecified) for anything else.
std::string_view directionOf(const EdgeData& data);
// "force" or "off" as stored; "auto" for anything else.
std::string_view consanguinityOf(const EdgeData& data);
// "adoption" or "placement" as stored; "biologique" for anything else.
std::string_view filiationKindOf(const EdgeData& data);
// The category, or "autre" when missing or not one of the nine.
std::string_view eventTypeOf(const PersonEvent& event);

}  // namespace geno::doc
