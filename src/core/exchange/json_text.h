#pragma once

// JSON read and written exactly as a JavaScript engine reads (JSON.parse) and
// writes (JSON.stringify) it. The genogram file's checksum is the FNV-1a hash
// of a JavaScript serialisation, so files exchanged with other versions of the
// program only check out when every detail agrees: member order, number form,
// string escapes, and the treatment of damaged text.
//
// - Member order follows JavaScript objects: names that are array indices
//   ("0" … "4294967294", no sign, no leading zero) first in ascending order,
//   then the other names in order of creation. A repeated name keeps the
//   place of its first appearance and the value of its last.
// - Texts are held as WTF-8: UTF-8 that may also carry unpaired surrogates
//   (a "\ud800" escape in a file), which JavaScript strings can hold and the
//   checksum must hash. Invalid UTF-8 in a file is replaced by U+FFFD the way
//   a browser decodes it (one U+FFFD per maximal invalid subpart).
// - Numbers are doubles, rounded as JavaScript rounds them: 1e400 is
//   Infinity and -1e-400 is -0; both non-finite values are written null.
//
// A document is held flat, every value in one table and every container as a
// run of indices into it, so that no operation on it (reading, writing,
// copying, destroying) ever recurses: a file nested a million levels deep is
// read and judged without exhausting the call stack.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace geno::exchange {

enum class JsonKind : std::uint8_t { kNull, kBoolean, kNumber, kText, kArray, kObject };

class JsonDocument;

// A read-only view of one value of a document; valid while the document lives.
class JsonValue {
 public:
  JsonKind kind() const;
  bool isNull() const { return kind() == JsonKind::kNull; }
  bool isBoolean() const { return kind() == JsonKind::kBoolean; }
  bool isNumber() const { return kind() == JsonKind::kNumber; }
  bool isText() const { return kind() == JsonKind::kText; }
  bool isArray() const { return kind() == JsonKind::kArray; }
  bool isObject() const { return kind() == JsonKind::kObject; }

  bool boolean() const;                          // false for anything but true
  double number() const;                         // 0 for anything but a number
  std::string_view text() const;                 // WTF-8; empty for anything but a text
  std::size_t size() const;                      // elements of an array, members of an object, else 0
  JsonValue element(std::size_t i) const;        // array element i (i < size())
  std::string_view nameAt(std::size_t i) const;  // object member i's name (WTF-8)
  JsonValue valueAt(std::size_t i) const;        // object member i's value
  // The member of that name, when this is an object that has it.
  std::optional<JsonValue> find(std::string_view name) const;

  struct Storage;

 private:
  friend class JsonDocument;
  friend class JsonBuilder;
  JsonValue(const Storage* storage, std::uint32_t index) : storage_(storage), index_(index) {}
  const Storage* storage_;
  std::uint32_t index_;
};

class JsonDocument {
 public:
  JsonDocument();  // the document `null`
  JsonDocument(const JsonDocument& other);
  JsonDocument& operator=(const JsonDocument& other);
  JsonDocument(JsonDocument&&) noexcept;
  JsonDocument& operator=(JsonDocument&&) noexcept;
  ~JsonDocument();

  // Views stay valid when the document is moved, not when it is destroyed.
  JsonValue root() const;

 private:
  friend class JsonBuilder;
  std::unique_ptr<JsonValue::Storage> storage_;
};

// Builds a document value by value, in document order, applying the member
// order and repeated-name rules; the parser and every writer of a file feed
// one, so those rules live here only.
class JsonBuilder {
 public:
  JsonBuilder();

  void null();
  void boolean(bool value);
  void number(double value);
  // UTF-8 or WTF-8; bytes that are neither become U+FFFD.
  void text(std::string_view value);
  void beginArray();
  void endArray();
  void beginObject();
  // The next value is the member of this name.
  void name(std::string_view memberName);
  void endObject();
  // The finished document; the builder is empty again afterwards.
  JsonDocument finish();

 private:
  friend class JsonParser;
  std::uint32_t addNode(JsonKind kind, std::uint64_t payload, std::uint32_t count);
  void attach(std::uint32_t node);
  std::uint32_t storeText(std::string_view wtf8);

  struct Frame {
    std::size_t firstPending;
    bool isObject;
  };
  JsonDocument document_;
  JsonValue::Storage* storage_;
  std::vector<std::uint32_t> pending_;  // children (and member names) of the open containers
  std::vector<Frame> frames_;
  bool hasRoot_ = false;
};

// The value of a JSON text as JSON.parse gives it, or nothing when
// JSON.parse would throw. The bytes are first decoded as UTF-8 the way a
// browser reads a file: a leading byte-order mark is dropped and invalid
// sequences become U+FFFD.
std::optional<JsonDocument> parseJson(std::string_view bytes);

// JSON.stringify(value): no whitespace.
std::string compactText(JsonValue value);
// JSON.stringify(value, null, 2).
std::string prettyText(JsonValue value);
// One text as a JSON string literal, quotes included, escaped as JavaScript does.
void appendQuoted(std::string& out, std::string_view wtf8);

// 32-bit FNV-1a over the UTF-16 code units of a UTF-8 text.
std::uint32_t fnv1aUtf16(std::string_view utf8);
// The hash as 8 lower-case hexadecimal digits.
std::string hex8(std::uint32_t hash);

// Whether a member name is an array index, which JavaScript orders first.
bool isArrayIndex(std::string_view name);

// The UTF-8 form of a WTF-8 text for everything outside the file format
// (messages, the document model): unpaired surrogates become U+FFFD.
std::string wellFormedUtf8(std::string_view wtf8);

// Conversions at the boundary with the rest of the program, which holds JSON
// as nlohmann::ordered_json. Integral numbers within ±2^53 become integers.
// Texts are made well-formed (see wellFormedUtf8).
nlohmann::ordered_json toOrderedJson(JsonValue value);
JsonDocument fromOrderedJson(const nlohmann::ordered_json& value);
// Adds one nlohmann value to a builder, as the next value.
void appendOrderedJson(JsonBuilder& builder, const nlohmann::ordered_json& value);

}  // namespace geno::exchange
