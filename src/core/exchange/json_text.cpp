/*
 * Turns JSON bytes into a flat table of values, and that table back into text, a hash or an
 * nlohmann value. JsonParser checks the grammar and feeds a JsonBuilder, whose stack of open
 * containers also tells the parser where it stands. The builder appends nodes to a Storage and
 * finish() hands that over as a JsonDocument, which JsonValue views then read by index. Conversion
 * from nlohmann::ordered_json feeds the same builder, so both routes get the same member order and
 * text cleaning. Writing and converting walk the views with explicit stacks.
 */
#include "core/exchange/json_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <unordered_map>

#include "core/base/number_text.h"
#include "core/base/std_compat.h"
#include "core/base/utf16.h"

namespace geno::exchange {
namespace {

// A decoder result equal to this is ambiguous: it stands for damaged bytes or for a genuine U+FFFD
// in the text. Callers tell them apart by comparing the consumed bytes with EF BF BD.
constexpr char32_t kReplacement = 0xFFFD;

bool isHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Like decodeUtf8, but also reads the three-byte form of a surrogate, which
// WTF-8 uses for an unpaired one.
char32_t decodeWtf8(std::string_view s, std::size_t& pos) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  // ED followed by A0 to BF is the range plain UTF-8 forbids. ED A0 80 gives 0xD000 | 0x800 | 0 =
  // 0xD800, and ED BF BF gives 0xDFFF, so exactly the surrogates are caught here and everything
  // else goes to decodeUtf8.
  if (b(pos) == 0xED && pos + 2 < s.size() && b(pos + 1) >= 0xA0 && b(pos + 1) <= 0xBF && (b(pos + 2) & 0xC0) == 0x80) {
    const char32_t unit = 0xD000 | ((b(pos + 1) & 0x3F) << 6) | (b(pos + 2) & 0x3F);
    pos += 3;
    return unit;
  }
  return decodeUtf8(s, pos);
}

// Appends a WTF-8 text to `out`, turning every byte that is neither UTF-8 nor
// an unpaired surrogate into U+FFFD. Valid input is copied as it stands.
void appendCleanWtf8(std::string& out, std::string_view s) {
  std::size_t pos = 0;
  while (pos < s.size()) {
    const std::size_t start = pos;
    const char32_t cp = decodeWtf8(s, pos);
    if (cp == kReplacement && s.substr(start, pos - start) != "\xEF\xBF\xBD") {
      appendUtf8(out, kReplacement);
    } else {
      out.append(s.substr(start, pos - start));
    }
  }
}

bool isWhitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The double a JSON number lexeme denotes, rounded to nearest. Out of range
// means the rounded value is zero or infinite; which one follows from the
// decimal exponent of the first significant digit.
double numberValue(std::string_view lexeme) {
  // Worked cases: 1e400 has magnitude 0 and exponent 400, a positive sum, so it becomes infinity;
  // -1e-400 has a negative sum and becomes -0. The lexeme must already have passed
  // JsonParser::number(), because the scan below relies on its grammar.
  double value = 0;
  const auto result = compat::fromChars(lexeme.data(), lexeme.data() + lexeme.size(), value);
  if (result.ec == std::errc()) return value;
  const bool negative = lexeme.front() == '-';
  std::size_t i = negative ? 1 : 0;
  long long magnitude = 0;  // exponent of the first significant digit, before the explicit exponent
  bool seenPoint = false;
  bool seenDigit = false;
  for (; i < lexeme.size() && lexeme[i] != 'e' && lexeme[i] != 'E'; ++i) {
    if (lexeme[i] == '.') {
      seenPoint = true;
    } else if (!seenDigit && lexeme[i] == '0') {
      if (seenPoint) --magnitude;
    } else if (!seenDigit) {
      seenDigit = true;
    } else if (!seenPoint) {
      ++magnitude;
    }
  }
  long long exponent = 0;
  if (i < lexeme.size()) {
    ++i;
    const bool minus = lexeme[i] == '-';
    if (lexeme[i] == '-' || lexeme[i] == '+') ++i;
    // The cap stops a very long exponent from overflowing. It still dwarfs any magnitude the
    // digits can build up, since parseJson refuses inputs of 4 GiB, so capping cannot change the
    // sign of the sum.
    for (; i < lexeme.size(); ++i) exponent = std::min<long long>(exponent * 10 + (lexeme[i] - '0'), 1LL << 40);
    if (minus) exponent = -exponent;
  }
  // Without seenDigit, a zero with a large exponent would count as huge.
  const bool huge = seenDigit && magnitude + exponent > 0;
  const double size = huge ? std::numeric_limits<double>::infinity() : 0.0;
  return negative ? -size : size;
}

}  // namespace

// ---------------------------------------------------------------------------
// Values

struct JsonValue::Storage {
  // Nodes refer to each other and to the texts by index or offset, never by pointer, so the
  // vectors may grow and a whole Storage may be copied as it is. A container's node is added when
  // it closes, after its children, so the root is normally not node 0.
  struct Node {
    std::uint64_t payload;  // number bits, or offset into texts or slots
    std::uint32_t count;    // text bytes, array elements or object members; a boolean's value
    JsonKind kind;
  };
  std::vector<Node> nodes;
  // Children of containers: one slot per array element; two per object
  // member (the node of its name, then the node of its value).
  std::vector<std::uint32_t> slots;
  std::string texts;
  std::uint32_t root = 0;

  const Node& node(std::uint32_t i) const { return nodes[i]; }
};

JsonKind JsonValue::kind() const { return storage_->node(index_).kind; }

bool JsonValue::boolean() const { return isBoolean() && storage_->node(index_).count != 0; }

// The bits are stored unchanged, so -0 and the infinities survive the round trip.
double JsonValue::number() const { return isNumber() ? compat::bitCast<double>(storage_->node(index_).payload) : 0.0; }

std::string_view JsonValue::text() const {
  if (!isText()) return {};
  const auto& n = storage_->node(index_);
  // The view points into the shared text buffer, so it lasts only while that buffer neither grows
  // nor goes away.
  return std::string_view(storage_->texts).substr(n.payload, n.count);
}

std::size_t JsonValue::size() const { return isArray() || isObject() ? storage_->node(index_).count : 0; }

// Neither the kind nor the index is checked here or in nameAt and valueAt: the caller must know
// the kind and keep i below size().
JsonValue JsonValue::element(std::size_t i) const {
  return JsonValue(storage_, storage_->slots[storage_->node(index_).payload + i]);
}

std::string_view JsonValue::nameAt(std::size_t i) const {
  return JsonValue(storage_, storage_->slots[storage_->node(index_).payload + 2 * i]).text();
}

JsonValue JsonValue::valueAt(std::size_t i) const {
  return JsonValue(storage_, storage_->slots[storage_->node(index_).payload + 2 * i + 1]);
}

// A linear scan. endObject() has already merged repeated names, so the first match is the only
// one.
std::optional<JsonValue> JsonValue::find(std::string_view name) const {
  if (!isObject()) return std::nullopt;
  for (std::size_t i = 0; i < size(); ++i) {
    if (nameAt(i) == name) return valueAt(i);
  }
  return std::nullopt;
}

// A single null node at index 0, which is also the default root, makes root() valid on a fresh
// document.
JsonDocument::JsonDocument() : storage_(std::make_unique<JsonValue::Storage>()) {
  storage_->nodes.push_back({0, 0, JsonKind::kNull});
}
// Copying duplicates the tables in full. Views taken from the source keep pointing at the source's
// storage, not at the copy's.
JsonDocument::JsonDocument(const JsonDocument& other)
    : storage_(std::make_unique<JsonValue::Storage>(*other.storage_)) {}
JsonDocument& JsonDocument::operator=(const JsonDocument& other) {
  if (this != &other) storage_ = std::make_unique<JsonValue::Storage>(*other.storage_);
  return *this;
}
// Defaulted here because Storage is a complete type only in this file. Moving passes on the heap
// object, so views stay valid, but the moved-from document holds no storage and must be assigned
// again before root() or a copy is taken.
JsonDocument::JsonDocument(JsonDocument&&) noexcept = default;
JsonDocument& JsonDocument::operator=(JsonDocument&&) noexcept = default;
JsonDocument::~JsonDocument() = default;

JsonValue JsonDocument::root() const { return JsonValue(storage_.get(), storage_->root); }

bool isArrayIndex(std::string_view name) {
  // The largest index has ten digits, so longer names are refused at once and std::stoull below
  // cannot overflow. "0" and "4294967294" pass; "01" and "4294967295" do not.
  if (name.empty() || name.size() > 10) return false;
  if (name.size() > 1 && name.front() == '0') return false;
  if (!std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  return std::stoull(std::string(name)) <= 4294967294ULL;
}

// ---------------------------------------------------------------------------
// Building

JsonBuilder::JsonBuilder() : storage_(document_.storage_.get()) { storage_->nodes.clear(); }

std::uint32_t JsonBuilder::addNode(JsonKind kind, std::uint64_t payload, std::uint32_t count) {
  // Node numbers are 32-bit in slots and views, so the table has to stop before a number would
  // wrap.
  if (storage_->nodes.size() >= std::numeric_limits<std::uint32_t>::max()) throw std::length_error("JSON too large");
  storage_->nodes.push_back({payload, count, kind});
  return static_cast<std::uint32_t>(storage_->nodes.size() - 1);
}

std::uint32_t JsonBuilder::storeText(std::string_view wtf8) {
  const std::size_t offset = storage_->texts.size();
  appendCleanWtf8(storage_->texts, wtf8);
  // Measured after cleaning, because replacement can lengthen a text: a single byte FF becomes the
  // three bytes of U+FFFD.
  const std::size_t length = storage_->texts.size() - offset;
  if (length > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("JSON text too long");
  return addNode(JsonKind::kText, offset, static_cast<std::uint32_t>(length));
}

// With no container open the value is the root itself; otherwise it waits in pending_ until its
// container closes. Closing methods must therefore pop their own frame first, or the container
// would be attached to itself.
void JsonBuilder::attach(std::uint32_t node) {
  if (frames_.empty()) {
    storage_->root = node;
    hasRoot_ = true;
  } else {
    pending_.push_back(node);
  }
}

void JsonBuilder::null() { attach(addNode(JsonKind::kNull, 0, 0)); }
void JsonBuilder::boolean(bool value) { attach(addNode(JsonKind::kBoolean, 0, value ? 1 : 0)); }
void JsonBuilder::number(double value) { attach(addNode(JsonKind::kNumber, compat::bitCast<std::uint64_t>(value), 0)); }
void JsonBuilder::text(std::string_view value) { attach(storeText(value)); }

// All open containers share pending_ as one stack, and firstPending marks where this one's
// children begin. For [1,[2,3]] the inner array starts at 1; closing it moves two nodes to slots,
// cuts pending_ back to one entry and then pushes the array's own node.
void JsonBuilder::beginArray() { frames_.push_back({pending_.size(), false}); }
void JsonBuilder::beginObject() { frames_.push_back({pending_.size(), true}); }
// The name goes straight into pending_, so names and values alternate there. endObject() reads
// them in pairs, hence each name must be followed by exactly one value.
void JsonBuilder::name(std::string_view memberName) { pending_.push_back(storeText(memberName)); }

void JsonBuilder::endArray() {
  const std::size_t first = frames_.back().firstPending;
  frames_.pop_back();
  const std::size_t offset = storage_->slots.size();
  // Children become a contiguous run in slots only now, since nested containers have already
  // written their own runs while this one was open.
  storage_->slots.insert(storage_->slots.end(), pending_.begin() + static_cast<std::ptrdiff_t>(first), pending_.end());
  const auto count = static_cast<std::uint32_t>(pending_.size() - first);
  pending_.resize(first);
  attach(addNode(JsonKind::kArray, offset, count));
}

void JsonBuilder::endObject() {
  const std::size_t first = frames_.back().firstPending;
  frames_.pop_back();
  struct Member {
    std::string_view name;
    std::uint32_t nameNode;
    std::uint32_t valueNode;
  };
  std::vector<Member> members;
  members.reserve((pending_.size() - first) / 2);
  // These views into the text buffer serve as member names and hash keys below. They hold because
  // nothing is added to the texts before this method ends.
  const auto nameOf = [&](std::uint32_t node) { return JsonValue(storage_, node).text(); };

  // A repeated name keeps its first place and takes the last value.
  const auto keep = [&](std::uint32_t nameNode, std::uint32_t valueNode, std::optional<std::size_t> existing) {
    // {"a":1,"b":2,"a":3} leaves a with 3, then b with 2. The first value's node stays in the
    // table, with no slot pointing at it.
    if (existing) {
      members[*existing].valueNode = valueNode;
    } else {
      members.push_back({nameOf(nameNode), nameNode, valueNode});
    }
  };
  constexpr std::size_t kLinearSearchUpTo = 16;
  // Each member takes two pending entries, so up to 16 members are compared one by one, and larger
  // objects use a hash map to avoid a quadratic search.
  if (pending_.size() - first <= 2 * kLinearSearchUpTo) {
    for (std::size_t i = first; i + 1 < pending_.size(); i += 2) {
      const std::string_view n = nameOf(pending_[i]);
      std::optional<std::size_t> existing;
      for (std::size_t m = 0; m < members.size(); ++m) {
        if (members[m].name == n) existing = m;
      }
      keep(pending_[i], pending_[i + 1], existing);
    }
  } else {
    std::unordered_map<std::string_view, std::size_t> seen;
    for (std::size_t i = first; i + 1 < pending_.size(); i += 2) {
      // members.size() is the place a new name is about to take. For a repeated name try_emplace
      // leaves the map alone and it->second gives the place of its first appearance.
      const auto [it, inserted] = seen.try_emplace(nameOf(pending_[i]), members.size());
      keep(pending_[i], pending_[i + 1], inserted ? std::nullopt : std::optional<std::size_t>(it->second));
    }
  }
  pending_.resize(first);

  // Array indices first, ascending; a stable partition keeps the rest in order.
  const auto split =
      std::stable_partition(members.begin(), members.end(), [](const Member& m) { return isArrayIndex(m.name); });
  // Indices have no leading zeros, so a shorter one is smaller and equal lengths compare as text:
  // "9" comes before "10", and "10" before "12".
  std::sort(members.begin(), split, [](const Member& a, const Member& b) {
    return a.name.size() != b.name.size() ? a.name.size() < b.name.size() : a.name < b.name;
  });

  const std::size_t offset = storage_->slots.size();
  for (const Member& m : members) {
    storage_->slots.push_back(m.nameNode);
    storage_->slots.push_back(m.valueNode);
  }
  attach(addNode(JsonKind::kObject, offset, static_cast<std::uint32_t>(members.size())));
}

// Every container must be closed before this call, because open frames and their pending children
// are discarded. A builder that received nothing yields the document null.
JsonDocument JsonBuilder::finish() {
  if (!hasRoot_) null();
  JsonDocument done = std::move(document_);
  // The move has emptied document_, so it gets a new storage, and the cached pointer and the node
  // table are reset just as in the constructor.
  document_ = JsonDocument();
  storage_ = document_.storage_.get();
  storage_->nodes.clear();
  pending_.clear();
  frames_.clear();
  hasRoot_ = false;
  return done;
}

// ---------------------------------------------------------------------------
// Parsing

class JsonParser {
 public:
  explicit JsonParser(std::string_view bytes) : s_(bytes) {
    // Skipped only at the very start of the input; the same bytes later on are ordinary content.
    if (s_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
  }

  std::optional<JsonDocument> run() {
    skipWhitespace();
    // Each turn reads one value, descending through any openings before it, and the inner loop
    // then closes as many containers as end there. After a comma the outer loop demands another
    // value, so [1,] fails because ']' starts none.
    while (true) {
      if (!value()) return std::nullopt;
      // After a value: close containers or move to the next element.
      while (true) {
        skipWhitespace();
        if (builder_.frames_.empty()) {
          // Only whitespace may follow the root value; anything else refuses the whole text.
          if (pos_ != s_.size()) return std::nullopt;
          return builder_.finish();
        }
        const bool inObject = builder_.frames_.back().isObject;
        const char c = peek();
        if (c == (inObject ? '}' : ']')) {
          ++pos_;
          inObject ? builder_.endObject() : builder_.endArray();
          continue;
        }
        if (c != ',') return std::nullopt;
        ++pos_;
        skipWhitespace();
        // In an object the name and colon must be read before value() runs again, which also
        // refuses a comma just before the closing brace.
        if (inObject && !memberName()) return std::nullopt;
        break;
      }
    }
  }

 private:
  // The end of input reads as a NUL, which matches no token, so callers need no separate bounds
  // check.
  char peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }
  void skipWhitespace() {
    while (pos_ < s_.size() && isWhitespace(s_[pos_])) ++pos_;
  }

  // A value, or the opening of a container and the start of its first value.
  bool value() {
    // Goes round once for each opening: for [[1 it opens two frames and returns after the 1,
    // leaving both for run() to close. Whitespace before the next value has been skipped by then.
    while (true) {
      const char c = peek();
      if (c == '{') {
        ++pos_;
        builder_.beginObject();
        skipWhitespace();
        // An empty container is closed here because run() looks for a closing bracket only after a
        // complete value.
        if (peek() == '}') {
          ++pos_;
          builder_.endObject();
          return true;
        }
        if (!memberName()) return false;
      } else if (c == '[') {
        ++pos_;
        builder_.beginArray();
        skipWhitespace();
        if (peek() == ']') {
          ++pos_;
          builder_.endArray();
          return true;
        }
      } else if (c == '"') {
        if (!string()) return false;
        builder_.text(scratch_);
        return true;
      } else if (c == '-' || (c >= '0' && c <= '9')) {
        return number();
      } else {
        return literal();
      }
    }
  }

  // `"name"`, the colon and the whitespace before the value.
  bool memberName() {
    if (peek() != '"' || !string()) return false;
    builder_.name(scratch_);
    skipWhitespace();
    if (peek() != ':') return false;
    ++pos_;
    skipWhitespace();
    return true;
  }

  bool literal() {
    // The numbers select the call: 1 is true, 0 is false, a negative one is null. Only the word
    // itself is matched; with truex, the leftover x makes run() fail.
    for (const auto& [word, kind] : {std::pair{"true", 1}, std::pair{"false", 0}, std::pair{"null", -1}}) {
      const std::string_view w(word);
      if (s_.substr(pos_, w.size()) == w) {
        pos_ += w.size();
        kind < 0 ? builder_.null() : builder_.boolean(kind == 1);
        return true;
      }
    }
    return false;
  }

  bool number() {
    const std::size_t start = pos_;
    const auto digits = [&] {
      const std::size_t from = pos_;
      while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_;
      return pos_ > from;
    };
    if (peek() == '-') ++pos_;
    // A leading zero stands alone: for 01 this reads 0, and run() then refuses the 1 as neither a
    // comma nor a closing bracket.
    if (peek() == '0') {
      ++pos_;
    } else if (!digits()) {
      return false;
    }
    if (peek() == '.') {
      ++pos_;
      if (!digits()) return false;
    }
    if (peek() == 'e' || peek() == 'E') {
      ++pos_;
      if (peek() == '+' || peek() == '-') ++pos_;
      // At least one digit is required after the point and after the exponent sign, so 1. and 1e+
      // are refused and numberValue never meets an empty exponent.
      if (!digits()) return false;
    }
    builder_.number(numberValue(s_.substr(start, pos_ - start)));
    return true;
  }

  // Reads a string literal into scratch_ as WTF-8.
  bool string() {
    ++pos_;  // opening quote
    scratch_.clear();
    // Zero means none is held, which no surrogate can equal. An unpaired half must be flushed
    // before anything else is written, or the characters would change order.
    char32_t heldHigh = 0;  // a high surrogate from an escape, waiting for its low half
    const auto flushHigh = [&] {
      if (heldHigh != 0) appendUtf8(scratch_, heldHigh);
      heldHigh = 0;
    };
    while (true) {
      if (pos_ >= s_.size()) return false;
      const auto c = static_cast<unsigned char>(s_[pos_]);
      if (c == '"') {
        ++pos_;
        flushHigh();
        return true;
      }
      // JSON allows control characters in a string only as escapes, so a raw tab or line break
      // refuses the text.
      if (c < 0x20) return false;
      if (c == '\\') {
        if (pos_ + 1 >= s_.size()) return false;
        const char e = s_[pos_ + 1];
        pos_ += 2;
        if (e == 'u') {
          if (pos_ + 4 > s_.size()) return false;
          char32_t unit = 0;
          for (int i = 0; i < 4; ++i) {
            const int d = hexDigit(s_[pos_ + static_cast<std::size_t>(i)]);
            if (d < 0) return false;
            unit = (unit << 4) | static_cast<char32_t>(d);
          }
          pos_ += 4;
          if (heldHigh != 0 && isLowSurrogate(unit)) {
            appendUtf8(scratch_, 0x10000 + ((heldHigh - 0xD800) << 10) + (unit - 0xDC00));
            heldHigh = 0;
            continue;
          }
          flushHigh();
          // A high half waits for the next escape. A low half arriving without one is unpaired for
          // good and is written at once, like an ordinary unit.
          if (isHighSurrogate(unit)) {
            heldHigh = unit;
          } else {
            appendUtf8(scratch_, unit);
          }
          continue;
        }
        flushHigh();
        switch (e) {
          case '"':
            scratch_.push_back('"');
            break;
          case '\\':
            scratch_.push_back('\\');
            break;
          case '/':
            scratch_.push_back('/');
            break;
          case 'b':
            scratch_.push_back('\b');
            break;
          case 'f':
            scratch_.push_back('\f');
            break;
          case 'n':
            scratch_.push_back('\n');
            break;
          case 'r':
            scratch_.push_back('\r');
            break;
          case 't':
            scratch_.push_back('\t');
            break;
          default:
            return false;
        }
        continue;
      }
      flushHigh();
      if (c < 0x80) {
        // A run of plain ASCII is copied at once.
        const std::size_t from = pos_;
        // The scan starts on the character already tested above, so it advances by at least one
        // and the outer loop cannot stall.
        while (pos_ < s_.size()) {
          const auto d = static_cast<unsigned char>(s_[pos_]);
          if (d < 0x20 || d >= 0x80 || d == '"' || d == '\\') break;
          ++pos_;
        }
        scratch_.append(s_.substr(from, pos_ - from));
      } else {
        const std::size_t from = pos_;
        // Raw bytes go through decodeUtf8 rather than decodeWtf8: a surrogate may enter only by an
        // escape, and its raw three-byte form counts as damaged UTF-8.
        const char32_t cp = decodeUtf8(s_, pos_);
        if (cp == kReplacement && s_.substr(from, pos_ - from) != "\xEF\xBF\xBD") {
          appendUtf8(scratch_, kReplacement);
        } else {
          scratch_.append(s_.substr(from, pos_ - from));
        }
      }
    }
  }

  std::string_view s_;
  std::size_t pos_ = 0;
  // Reused for every name and text, so its content must reach the builder before string() runs
  // again.
  std::string scratch_;
  JsonBuilder builder_;
};

std::optional<JsonDocument> parseJson(std::string_view bytes) {
  // Offsets within a run, lengths and node numbers are kept in 32 bits, so larger inputs are
  // refused before any parsing.
  if (bytes.size() >= std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return JsonParser(bytes).run();
}

// ---------------------------------------------------------------------------
// Writing

void appendQuoted(std::string& out, std::string_view wtf8) {
  static constexpr char kHex[] = "0123456789abcdef";
  const auto unicodeEscape = [&](char32_t unit) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(unit >> shift) & 0xF]);
  };
  out.push_back('"');
  std::size_t pos = 0;
  while (pos < wtf8.size()) {
    const auto c = static_cast<unsigned char>(wtf8[pos]);
    if (c >= 0x80) {
      const std::size_t from = pos;
      const char32_t cp = decodeWtf8(wtf8, pos);
      // An unpaired surrogate is written as an escape, since its raw bytes would not be valid
      // UTF-8. Other non-ASCII characters are copied unescaped.
      if (cp >= 0xD800 && cp <= 0xDFFF) {
        unicodeEscape(cp);
      } else {
        out.append(wtf8.substr(from, pos - from));
      }
      continue;
    }
    ++pos;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          unicodeEscape(c);
        } else {
          // The slash and the DEL character also end up here and stay unescaped, as JSON.stringify
          // leaves them.
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out.push_back('"');
}

namespace {

void appendScalar(std::string& out, JsonValue v) {
  switch (v.kind()) {
    case JsonKind::kNull:
      out += "null";
      break;
    case JsonKind::kBoolean:
      out += v.boolean() ? "true" : "false";
      break;
    case JsonKind::kNumber:
      out += std::isfinite(v.number()) ? jsNumberText(v.number()) : "null";
      break;
    case JsonKind::kText:
      appendQuoted(out, v.text());
      break;
    default:
      break;
  }
}

// JSON.stringify with an indentation of `indent` spaces (0: compact).
std::string writeJson(JsonValue root, int indent) {
  struct Frame {
    JsonValue container;
    std::size_t next;
  };
  std::string out;
  std::vector<Frame> stack;
  const auto newline = [&](std::size_t depth) {
    if (indent == 0) return;
    out.push_back('\n');
    out.append(depth * static_cast<std::size_t>(indent), ' ');
  };
  const auto open = [&](JsonValue v) {
    if (!v.isArray() && !v.isObject()) return appendScalar(out, v);
    // Empty containers are written whole and never pushed, so an indented text shows [] without a
    // line break inside.
    if (v.size() == 0) {
      out += v.isArray() ? "[]" : "{}";
      return;
    }
    out.push_back(v.isArray() ? '[' : '{');
    stack.push_back({v, 0});
  };
  open(root);
  while (!stack.empty()) {
    Frame& top = stack.back();
    // Copied out of the frame because pop_back() and open() can both invalidate top; for the same
    // reason next is advanced before the child is opened.
    const JsonValue container = top.container;
    if (top.next == container.size()) {
      stack.pop_back();
      // After the pop the stack size is the parent's depth, which lines the closing bracket up
      // with the line that opened it. With an indent of 2, {"a":[1]} puts "a" at 2 spaces, 1 at 4
      // and ] at 2.
      newline(stack.size());
      out.push_back(container.isArray() ? ']' : '}');
      continue;
    }
    const std::size_t i = top.next++;
    if (i > 0) out.push_back(',');
    newline(stack.size());
    if (container.isArray()) {
      open(container.element(i));
    } else {
      appendQuoted(out, container.nameAt(i));
      out += indent > 0 ? ": " : ":";
      open(container.valueAt(i));
    }
  }
  return out;
}

}  // namespace

std::string compactText(JsonValue value) { return writeJson(value, 0); }
std::string prettyText(JsonValue value) { return writeJson(value, 2); }

std::uint32_t fnv1aUtf16(std::string_view utf8) {
  std::uint32_t hash = 2166136261u;
  // Each UTF-16 unit is mixed whole, not byte by byte, so the result differs from a byte-wise
  // FNV-1a even for plain ASCII of several characters only through the units' width; the
  // multiplication wraps modulo 2^32 by design.
  const auto mix = [&](char32_t unit) {
    hash ^= static_cast<std::uint32_t>(unit);
    hash *= 16777619u;
  };
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const char32_t cp = decodeWtf8(utf8, pos);
    // Characters above U+FFFF are split back into two units, as JavaScript stores them: U+1F600 is
    // mixed as D83D, then DE00.
    if (cp >= 0x10000) {
      mix(0xD800 + ((cp - 0x10000) >> 10));
      mix(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      mix(cp);
    }
  }
  return hash;
}

std::string hex8(std::uint32_t hash) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out(8, '0');
  // Filled from the right over eight zeros, so leading zeros are kept: 0xAB gives 000000ab.
  for (int i = 7; i >= 0; --i, hash >>= 4) out[static_cast<std::size_t>(i)] = kHex[hash & 0xF];
  return out;
}

std::string wellFormedUtf8(std::string_view wtf8) {
  std::string out;
  out.reserve(wtf8.size());
  std::size_t pos = 0;
  while (pos < wtf8.size()) {
    const std::size_t from = pos;
    const char32_t cp = decodeWtf8(wtf8, pos);
    // This is the one difference from appendCleanWtf8, which keeps unpaired surrogates for the
    // checksum.
    if (cp >= 0xD800 && cp <= 0xDFFF) {
      appendUtf8(out, kReplacement);
    } else if (cp == kReplacement && wtf8.substr(from, pos - from) != "\xEF\xBF\xBD") {
      appendUtf8(out, kReplacement);
    } else {
      out.append(wtf8.substr(from, pos - from));
    }
  }
  return out;
}

// ---------------------------------------------------------------------------
// The program's JSON

nlohmann::ordered_json toOrderedJson(JsonValue value) {
  using Json = nlohmann::ordered_json;
  const auto scalar = [](JsonValue v) -> Json {
    switch (v.kind()) {
      case JsonKind::kBoolean:
        return v.boolean();
      case JsonKind::kNumber: {
        const double d = v.number();
        constexpr double kExact = 9007199254740992.0;  // 2^53
        // Finiteness is tested first because casting an infinity to an integer is undefined. 5.0
        // becomes the integer 5, while 1.5 and -0 stay doubles; an integer would lose the sign of
        // -0.
        if (std::isfinite(d) && d == std::trunc(d) && std::abs(d) <= kExact && !(d == 0 && std::signbit(d))) {
          return static_cast<std::int64_t>(d);
        }
        return d;
      }
      case JsonKind::kText:
        return wellFormedUtf8(v.text());
      case JsonKind::kArray:
        return Json::array();
      case JsonKind::kObject:
        return Json::object();
      default:
        return nullptr;
    }
  };
  // Every container is given its full size before its children are added, so
  // the addresses of the children stay put while they are filled in turn.
  struct Frame {
    JsonValue source;
    Json* target;
  };
  Json root = scalar(value);
  std::vector<Frame> stack{{value, &root}};
  while (!stack.empty()) {
    const Frame frame = stack.back();
    stack.pop_back();
    const JsonValue& source = frame.source;
    if (source.isArray()) {
      auto& array = frame.target->get_ref<Json::array_t&>();
      array.reserve(source.size());
      for (std::size_t i = 0; i < source.size(); ++i) array.push_back(scalar(source.element(i)));
      // Children are taken from the stack last first, which does not matter because each writes
      // only to its own target. Scalars are pushed too, but are already complete and simply
      // popped.
      for (std::size_t i = 0; i < source.size(); ++i) stack.push_back({source.element(i), &array[i]});
    } else if (source.isObject()) {
      // Member names are unique already: append without the map's search.
      auto& members =
          static_cast<std::vector<std::pair<const std::string, Json>>&>(frame.target->get_ref<Json::object_t&>());
      members.reserve(source.size());
      for (std::size_t i = 0; i < source.size(); ++i) {
        members.emplace_back(wellFormedUtf8(source.nameAt(i)), scalar(source.valueAt(i)));
      }
      for (std::size_t i = 0; i < source.size(); ++i) stack.push_back({source.valueAt(i), &members[i].second});
    }
  }
  return root;
}

void appendOrderedJson(JsonBuilder& builder, const nlohmann::ordered_json& value) {
  using Json = nlohmann::ordered_json;
  struct Frame {
    const Json* container;
    Json::const_iterator it;
  };
  std::vector<Frame> stack;
  const auto open = [&](const Json& v) {
    switch (v.type()) {
      case Json::value_t::boolean:
        builder.boolean(v.get<bool>());
        break;
      case Json::value_t::number_integer:
        // Integers beyond 2^53 are rounded to a nearby double here, since the document holds no
        // other number type.
        builder.number(static_cast<double>(v.get<std::int64_t>()));
        break;
      case Json::value_t::number_unsigned:
        builder.number(static_cast<double>(v.get<std::uint64_t>()));
        break;
      case Json::value_t::number_float:
        builder.number(v.get<double>());
        break;
      case Json::value_t::string:
        builder.text(v.get_ref<const std::string&>());
        break;
      case Json::value_t::array:
        builder.beginArray();
        stack.push_back({&v, v.begin()});
        break;
      case Json::value_t::object:
        builder.beginObject();
        stack.push_back({&v, v.begin()});
        break;
      // Besides null, this takes nlohmann's binary and discarded values, which have no JSON form.
      default:
        builder.null();
        break;
    }
  };
  open(value);
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.it == top.container->end()) {
      top.container->is_array() ? builder.endArray() : builder.endObject();
      stack.pop_back();
      continue;
    }
    // The iterator moves on before open() is called, because open() may push a frame and
    // reallocate the stack, leaving top dangling.
    const auto it = top.it++;
    if (top.container->is_object()) builder.name(it.key());
    open(*it);
  }
}

// The builder's ordering applies here as well, so an object holding "b" and then "2" comes out
// with "2" first.
JsonDocument fromOrderedJson(const nlohmann::ordered_json& value) {
  JsonBuilder builder;
  appendOrderedJson(builder, value);
  return builder.finish();
}

}  // namespace geno::exchange
