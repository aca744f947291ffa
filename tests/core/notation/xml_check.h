/*
 * Turns a text into a flat list of elements, or into the first reason why it isn't well-formed.
 * parseXml walks the text once, keeps a stack of the open elements, and links parents and children
 * by their index in the list. Character data and attribute values are decoded on the way, so
 * callers compare plain characters. It covers what the drawing tests need and isn't a full XML
 * parser.
 */
#pragma once

// A small XML reader for the drawing tests: checks that a text is
// well-formed (one root, balanced tags, quoted attributes, known entities,
// no raw '<' or '&') and gives the elements with their attributes and text.

#include <cctype>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace geno::testing {

struct XmlElement {
  std::string name;
  std::map<std::string, std::string> attributes;  // entities decoded
  std::string text;                               // direct character data, decoded
  // Indexes rather than pointers, since the vector moves its elements when it grows.
  std::vector<int> children;                      // indexes into XmlDocument::elements
  // Stays -1 for the root.
  int parent = -1;
};

struct XmlDocument {
  std::vector<XmlElement> elements;  // in document order; 0 is the root
  // Searches the whole document at any depth and returns indexes in document order; an unknown
  // name gives an empty list.
  std::vector<int> named(const std::string& name) const {
    std::vector<int> out;
    for (int i = 0; i < static_cast<int>(elements.size()); ++i) {
      if (elements[static_cast<std::size_t>(i)].name == name) out.push_back(i);
    }
    return out;
  }
};

// The document, or the reason it is not well-formed.
struct XmlResult {
  std::optional<XmlDocument> document;
  // Empty on success; otherwise it holds the reason, and document is empty.
  std::string error;
};

inline XmlResult parseXml(const std::string& text) {
  XmlDocument doc;
  // Indexes of the elements not yet closed, innermost last. Empty means the reader is outside the
  // root.
  std::vector<int> open;
  std::size_t i = 0;
  bool rootClosed = false;
  // Captures i by reference, so the message gives the byte offset reached at the moment of
  // failure.
  const auto fail = [&](const std::string& why) { return XmlResult{std::nullopt, why + " at " + std::to_string(i)}; };
  // Appends the decoded text to out, and returns false on a raw '<', an '&' without ';' or an
  // entity other than the five below. Numeric references such as &#233; are refused as well.
  const auto decode = [](const std::string& raw, std::string& out) -> bool {
    for (std::size_t k = 0; k < raw.size(); ++k) {
      // Matters for attribute values; character data is already cut at the next '<' before it
      // comes here.
      if (raw[k] == '<') return false;
      if (raw[k] != '&') {
        out += raw[k];
        continue;
      }
      const std::size_t end = raw.find(';', k);
      if (end == std::string::npos) return false;
      const std::string entity = raw.substr(k + 1, end - k - 1);
      static const std::map<std::string, char> known = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
      const auto it = known.find(entity);
      if (it == known.end()) return false;
      out += it->second;
      // Moves to the ';', and the loop's own step then goes past it: "&lt;a" gives "<a".
      k = end;
    }
    return true;
  };
  const auto isNameChar = [](char c) {
    // The cast is needed because isalnum is undefined for negative values, which bytes of accented
    // letters can be.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':' || c == '.';
  };
  while (i < text.size()) {
    if (text[i] != '<') {
      const std::size_t next = text.find('<', i);
      const std::string raw = text.substr(i, next == std::string::npos ? std::string::npos : next - i);
      std::string decoded;
      if (!decode(raw, decoded)) return fail("bad character data");
      if (open.empty()) {
        // Only white space may stand before or after the root.
        if (raw.find_first_not_of(" \t\r\n") != std::string::npos) return fail("text outside the root");
      } else {
        // Appended, not assigned: the text around a child element is joined, so "a<b/>c" gives
        // "ac".
        doc.elements[static_cast<std::size_t>(open.back())].text += decoded;
      }
      i = next == std::string::npos ? text.size() : next;
      continue;
    }
    if (text.compare(i, 2, "</") == 0) {
      const std::size_t end = text.find('>', i);
      if (end == std::string::npos || open.empty()) return fail("stray end tag");
      const std::string name = text.substr(i + 2, end - i - 2);
      // The name runs up to the '>' and must match exactly, so a space before the '>' counts as a
      // mismatch.
      if (doc.elements[static_cast<std::size_t>(open.back())].name != name) return fail("mismatched end tag " + name);
      open.pop_back();
      // Remembered apart from the stack, which is also empty before the root has begun.
      if (open.empty()) rootClosed = true;
      i = end + 1;
      continue;
    }
    if (text.compare(i, 2, "<?") == 0 || text.compare(i, 4, "<!--") == 0) {
      const std::size_t end = text.find(text[i + 1] == '?' ? "?>" : "-->", i);
      if (end == std::string::npos) return fail("unclosed declaration");
      i = end + 2;
      continue;
    }
    // Only start tags get this far, so one that comes after the root has closed would begin
    // another root.
    if (rootClosed) return fail("second root");
    ++i;
    XmlElement element;
    while (i < text.size() && isNameChar(text[i])) element.name += text[i++];
    if (element.name.empty()) return fail("empty tag name");
    bool selfClosing = false;
    // Each round reads one attribute or the end of the tag.
    while (true) {
      while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
      if (i >= text.size()) return fail("unclosed tag");
      if (text[i] == '>') {
        ++i;
        break;
      }
      if (text.compare(i, 2, "/>") == 0) {
        selfClosing = true;
        i += 2;
        break;
      }
      std::string name;
      while (i < text.size() && isNameChar(text[i])) name += text[i++];
      // The bounds test comes first, so that text[i] and text[i + 1] exist when they are read.
      if (name.empty() || i + 1 >= text.size() || text[i] != '=' || (text[i + 1] != '"' && text[i + 1] != '\''))
        return fail("bad attribute");
      const char quote = text[i + 1];
      // The value ends at the same kind of quote that opened it, so the other kind may stand
      // inside.
      const std::size_t end = text.find(quote, i + 2);
      if (end == std::string::npos) return fail("unclosed attribute");
      std::string value;
      if (!decode(text.substr(i + 2, end - i - 2), value)) return fail("bad attribute value");
      // emplace leaves the first value in place and reports the repeat, which XML forbids.
      if (!element.attributes.emplace(name, value).second) return fail("repeated attribute " + name);
      i = end + 1;
    }
    // The index the element is about to get. It has to be read before push_back, as the parent's
    // child list and the stack both use it.
    const int index = static_cast<int>(doc.elements.size());
    element.parent = open.empty() ? -1 : open.back();
    if (!open.empty()) doc.elements[static_cast<std::size_t>(open.back())].children.push_back(index);
    doc.elements.push_back(std::move(element));
    if (selfClosing) {
      // A root written as a single closed tag is never pushed, so it is marked closed here.
      if (open.empty()) rootClosed = true;
    } else {
      open.push_back(index);
    }
  }
  // Also covers an empty text, where no element was read at all.
  if (!open.empty() || doc.elements.empty()) return XmlResult{std::nullopt, "unclosed root"};
  return XmlResult{std::move(doc), ""};
}

}  // namespace geno::testing
