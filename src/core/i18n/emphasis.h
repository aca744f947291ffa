#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace geno::i18n {

// A piece of a translated text with its inline emphasis:
// **strong**, *emphasised*, or plain.
struct TextRun {
  enum class Kind { Plain, Strong, Emphasis };
  Kind kind = Kind::Plain;
  std::string text;

  friend bool operator==(const TextRun&, const TextRun&) = default;
};

// Cuts a text into runs; the asterisks themselves are dropped. A marked run
// holds no asterisk; unpaired asterisks stay plain.
std::vector<TextRun> withEmphasis(std::string_view text);

}  // namespace geno::i18n
