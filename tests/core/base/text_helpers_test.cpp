/*
 * Checks the small text helpers by fixed examples: numbers written and read, text measured and cut
 * in UTF-16 units, and times written in UTC. The cases sit on the edges where a simpler
 * implementation would differ, such as the switch to exponents, overflow, surrogate pairs and
 * broken UTF-8. No state is shared between the tests.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <limits>

#include "core/base/iso_time.h"
#include "core/base/number_text.h"
#include "core/base/utf16.h"

namespace geno {
namespace {

TEST(JsNumberText, WritesNumbersAsJavaScriptDoes) {
  // The digits are the shortest that read back as the same double. Exponents start at 1e21 on the
  // large side and below 1e-6 on the small side, and negative zero loses its sign.
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.0, "0"},          {-0.0, "0"},           {1, "1"},
      {12345, "12345"},    {-3.5, "-3.5"},        {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},         {1e21, "1e+21"},
      {1e20, "100000000000000000000"},            {123456789012345680000.0, "123456789012345680000"},
      {1e-6, "0.000001"},  {1e-7, "1e-7"},        {1.5e-7, "1.5e-7"},
      {2.5e25, "2.5e+25"}, {1.7976931348623157e308, "1.7976931348623157e+308"},
      {5e-324, "5e-324"},  {std::numeric_limits<double>::infinity(), "Infinity"},
  };
  for (const auto& c : cases) EXPECT_EQ(jsNumberText(c.value), c.text) << c.text;
}

TEST(ParseNumber, AcceptsOnlyWholeFiniteNumbers) {
  EXPECT_EQ(parseNumber("12"), 12.0);
  EXPECT_EQ(parseNumber("-3.5"), -3.5);
  EXPECT_EQ(parseNumber("1e3"), 1000.0);
  // A leading space, trailing letters, an overflow such as 1e999 and the words nan and inf are
  // refused, though strtod would take at least part of most of them.
  for (const char* text : {"", "12a", "abc", " 1", "1e999", "nan", "inf"}) EXPECT_FALSE(parseNumber(text)) << text;
}

TEST(Utf16, CountsAndCutsInCodeUnits) {
  EXPECT_EQ(utf16Length("abc"), 3u);
  EXPECT_EQ(utf16Length("é"), 1u);             // two bytes, one unit
  EXPECT_EQ(utf16Length("\u27E6"), 1u);        // three bytes, one unit
  EXPECT_EQ(utf16Length("\U0001F600"), 2u);    // four bytes, a surrogate pair
  EXPECT_EQ(utf16Prefix("éé", 1), "é");
  // "a" takes one unit and the pair two, so a limit of 2 leaves room only for "a"; a limit of 3
  // takes both.
  EXPECT_EQ(utf16Prefix("a\U0001F600b", 2), "a");  // the pair is not split
  EXPECT_EQ(utf16Prefix("a\U0001F600b", 3), "a\U0001F600");
  EXPECT_EQ(utf16Prefix("abc", 10), "abc");
  EXPECT_EQ(toUtf8(toUtf16("Zoé \U0001F600")), "Zoé \U0001F600");
  EXPECT_EQ(toUtf16("\xff"), u"\uFFFD");
  // A cut or broken sequence is one replacement character, as browsers read it.
  EXPECT_EQ(toUtf16("\xE2\x82" "b"), u"\uFFFDb");
  // The cut sequence must not swallow the start of the next one, which still decodes to the euro
  // sign.
  EXPECT_EQ(toUtf16("\xE2\x82\xE2\x82\xAC"), u"\uFFFD\u20AC");
  // One unit for "a" and one for the four-byte sequence missing its last byte.
  EXPECT_EQ(utf16Length("a\xF0\x9F\x98"), 2u);
}

TEST(IsoTime, WritesUtcWithMilliseconds) {
  using namespace std::chrono;
  // Each part is shorter than its field, so the zeros in 03, 05, 07, 09 and 042 are all tested.
  const TimePoint t = sys_days{2026y / March / 5} + 14h + 7min + 9s + 42ms;
  EXPECT_EQ(isoUtc(t), "2026-03-05T14:07:09.042Z");
  EXPECT_EQ(utcDate(t), "2026-03-05");
}

}  // namespace
}  // namespace geno
