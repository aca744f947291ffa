/*
 * Walks the text once, gathering unmarked characters in a buffer that is flushed as a plain run
 * before each marked run and at the end, so the runs keep the order of the text.
 */
#include "core/i18n/emphasis.h"

namespace geno::i18n {
namespace {

// Length of a run of `marks` asterisks, then at least one non-asterisk, then
// `marks` asterisks, starting at `pos`; 0 when there is none.
std::size_t markedRunLength(std::string_view text, std::size_t pos, std::size_t marks) {
  // The fence is cut from two asterisks, so marks can only be 1 or 2.
  const std::string_view fence = std::string_view("**").substr(0, marks);
  if (text.substr(pos, marks) != fence) return 0;
  std::size_t end = pos + marks;
  while (end < text.size() && text[end] != '*') ++end;
  if (end == pos + marks || text.substr(end, marks) != fence) return 0;
  return end + marks - pos;
}

}  // namespace

std::vector<TextRun> withEmphasis(std::string_view text) {
  std::vector<TextRun> runs;
  std::string plain;
  const auto flushPlain = [&] {
    if (!plain.empty()) runs.push_back({TextRun::Kind::Plain, std::move(plain)});
    // A moved-from string has unspecified content, so it is emptied before reuse.
    plain.clear();
  };
  for (std::size_t pos = 0; pos < text.size();) {
    if (text[pos] == '*') {
      if (const std::size_t n = markedRunLength(text, pos, 2)) {
        flushPlain();
        runs.push_back({TextRun::Kind::Strong, std::string(text.substr(pos + 2, n - 4))});
        pos += n;
        continue;
      }
      if (const std::size_t n = markedRunLength(text, pos, 1)) {
        flushPlain();
        runs.push_back({TextRun::Kind::Emphasis, std::string(text.substr(pos + 1, n - 2))});
        pos += n;
        continue;
      }
    }
    // In "**a*" neither form matches at 0, so that asterisk becomes plain and "*a*" is then found
    // at 1.
    plain.push_back(text[pos++]);
  }
  flushPlain();
  return runs;
}

}  // namespace geno::i18n
