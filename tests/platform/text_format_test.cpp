/*
 * Tests FormatText, which fills printf-like directives (%s, %d, %x, %f, %n, with width, precision,
 * "-" and an "n:" argument index) from a list of typed arguments. Table-driven cases compare whole
 * output strings. A malformed directive, a missing argument or an argument of the wrong type stays
 * as literal text, and a mismatch still uses up its argument. Further tests check the largest
 * width and precision (999), chosen separators, and random formats run under the sanitizers.
 */
#include "platform/text_format.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace drelm::platform;

namespace {

// One table row. Name is printed on failure so the failing row can be found among the others.
struct TFormatCase {
  const char* Name;
  std::string Format;
  std::vector<TFormatArg> Args;
  std::string Expected;
};

std::string Formatted(const TFormatCase& c) {
  // Passes a span over the row's own vector, so FormatText sees exactly the arguments listed.
  return FormatText(c.Format, std::span<const TFormatArg>(c.Args));
}

}  // namespace

TEST(TextFormat, DirectivesOfTheMessageTables) {
  const TFormatCase cases[] = {
      {"plain text", "no directives", {}, "no directives"},
      {"string", "Host: %s\r\nBusy", {"ftp.example.org"}, "Host: ftp.example.org\r\nBusy"},
      {"integer", "%d Items queued.", {42}, "42 Items queued."},
      {"negative integer", "%d", {-7}, "-7"},
      {"most negative 64-bit", "%d", {std::numeric_limits<long long>::min()}, "-9223372036854775808"},
      {"zero padded", "%.2d:%.2d:%.2d", {1, 2, 5}, "01:02:05"},
      {"padding counts digits, not the sign", "%.3d", {-5}, "-005"},
      {"padding shorter than the number", "%.2d", {12345}, "12345"},
      {"hex upper case", "%x", {255}, "FF"},
      {"hex negative is 32-bit two's complement", "%x", {-1}, "FFFFFFFF"},
      {"hex padded", "%.8x", {0xBEEF}, "0000BEEF"},
      {"fixed default two decimals", "%f", {3.14159}, "3.14"},
      {"fixed precision", "%.3f", {2.0}, "2.000"},
      {"fixed takes an integer", "%.1f", {7}, "7.0"},
      {"number with thousands", "%.2n kb/s", {1234567.891}, "1,234,567.89 kb/s"},
      {"number without decimals", "%.0n bytes", {1234567}, "1,234,567 bytes"},
      {"number below a thousand", "%.2n", {999.5}, "999.50"},
      {"negative number", "%.0n", {-1234567.0}, "-1,234,567"},
      {"no negative zero", "%.2n", {-0.001}, "0.00"},
      {"number default precision", "%n", {1000.0}, "1,000.00"},
      {"percent", "100%% done", {}, "100% done"},
      {"string precision cuts", "%.3s", {"abcdef"}, "abc"},
      {"width pads left", "[%5d]", {42}, "[   42]"},
      {"left aligned", "[%-5s]", {"ab"}, "[ab   ]"},
      {"width smaller than text", "[%2s]", {"abcdef"}, "[abcdef]"},
      {"argument index", "%1:s %0:s", {"world", "hello"}, "hello world"},
      {"index then onwards", "%1:s %s", {"a", "b", "c"}, "b c"},
      {"upper-case type", "%D %S", {3, "x"}, "3 x"},
      {"several",
       "DrelmFTP %d Files queued, %d Threads at %.2n kb/s",
       {3, 2, 10.5},
       "DrelmFTP 3 Files queued, 2 Threads at 10.50 kb/s"},
      {"bytes beyond ASCII pass through", "\xe4%s\xff", {"\xfc"}, "\xe4\xfc\xff"},
      {"not a number", "%f", {std::numeric_limits<double>::quiet_NaN()}, "NAN"},
      {"infinite", "%.2n", {-std::numeric_limits<double>::infinity()}, "-INF"},
  };
  for (const TFormatCase& c : cases) EXPECT_EQ(Formatted(c), c.Expected) << c.Name;
}

TEST(TextFormat, HostileFormatsStayLiteral) {
  const TFormatCase cases[] = {
      {"lone percent at the end", "50%", {}, "50%"},
      {"only a percent", "%", {1}, "%"},
      {"dot without digits", "%.", {1}, "%."},
      {"dot without digits before a type", "%.d", {1}, "%.d"},
      {"huge precision", "%.999999999d", {1}, "%.999999999d"},
      {"precision just above the limit", "%.1000d", {1}, "%.1000d"},
      {"huge width", "%99999999999999999999s", {"x"}, "%99999999999999999999s"},
      {"huge index", "%4294967296:s", {"x"}, "%4294967296:s"},
      {"unknown type", "%q %d", {5}, "%q 5"},
      {"pointer and unsigned are not offered", "%p %u", {1, 2}, "%p %u"},
      {"missing arguments", "%s%s%s", {"one"}, "one%s%s"},
      {"no arguments at all", "%d of %d", {}, "%d of %d"},
      {"string for a number", "%n", {"text"}, "%n"},
      {"number for a string", "%s", {5}, "%s"},
      {"floating for an integer", "%d", {1.5}, "%d"},
      {"floating for hex", "%x", {2.5}, "%x"},
      {"a mismatch uses up its argument", "%d %s", {"a", "b"}, "%d b"},
      {"index beyond the arguments", "%5:s", {"a"}, "%5:s"},
      {"star width is not offered", "%*d", {3, 4}, "%*d"},
      {"minus without type", "%-", {1}, "%-"},
      {"percent before percent-directive", "%%%d", {9}, "%9"},
      {"dangling after valid", "%d%", {1}, "1%"},
      {"colon without index", "%:s", {"a"}, "%:s"},
  };
  // Each row expects literal text where a directive cannot be filled, rather than an error or a
  // crash.
  for (const TFormatCase& c : cases) EXPECT_EQ(Formatted(c), c.Expected) << c.Name;
}

TEST(TextFormat, LargestAllowedWidthAndPrecisionAreHonouredAndBounded) {
  // Width 999 on "1" gives 998 blanks and the digit. The hostile cases show that 1000 already
  // stays literal, so 999 is the largest accepted value.
  EXPECT_EQ(FormatText("%999d", {1}).size(), 999u);
  const std::string digits = FormatText("%.999d", {1});
  EXPECT_EQ(digits.size(), 999u);
  EXPECT_EQ(digits.back(), '1');
  // The largest double in fixed notation with the most decimals: long but bounded.
  const std::string huge = FormatText("%.999n", {std::numeric_limits<double>::max()});
  EXPECT_LT(huge.size(), 2000u);
  EXPECT_EQ(huge.substr(0, 4), "179,");
}

TEST(TextFormat, SeparatorsCanBeChosen) {
  // The first member is the thousands separator and the second the decimal mark, as "1.234.567,50"
  // shows; 0 as separator turns grouping off.
  const TNumberFormat german{'.', ','};
  EXPECT_EQ(FormatText("%.2n", {1234567.5}, german), "1.234.567,50");
  // %f uses the decimal mark but never groups, so 1234.26 becomes "1234,3".
  EXPECT_EQ(FormatText("%.1f", {1234.26}, german), "1234,3");
  const TNumberFormat noGrouping{0, '.'};
  EXPECT_EQ(FormatText("%.0n", {1234567}, noGrouping), "1234567");
}

TEST(TextFormat, RandomFormatsNeverReadPastTheirInputs) {
  // Every byte that matters to the parser, in random order, against a few
  // arguments of every type; the sanitizers watch the reads.
  const std::string alphabet = "%%%.-:0123456789sdxfnSDXFN*q ";
  const std::vector<TFormatArg> args = {"str", 12, 3.5, -4, "", 0.0};
  std::uint32_t seed = 12345;
  for (int round = 0; round < 20000; ++round) {
    std::string format;
    // The length, 0 to 23, comes from the seed before any character is drawn.
    const int length = static_cast<int>((seed >> 8) % 24);
    for (int i = 0; i < length; ++i) {
      // A linear congruential step. Bits 16 and up are used because the low bits of such a
      // generator repeat with short periods.
      seed = seed * 1664525u + 1013904223u;
      format += alphabet[(seed >> 16) % alphabet.size()];
    }
    // The extra step keeps the next round's length from reusing the last character's draw.
    seed = seed * 1664525u + 1013904223u;
    const std::string out = FormatText(format, std::span<const TFormatArg>(args));
    // Without directives the text comes back as it was, except "%%".
    if (format.find('%') == std::string::npos) {
      ASSERT_EQ(out, format);
    }
    // Width and precision are capped at 999, so each format byte can expand to about a thousand
    // characters at most, plus a little slack.
    ASSERT_LE(out.size(), format.size() * 1000 + 64) << format;
  }
}
