/*
 * Tests the language file reader's three helpers, each on fixed input. ReadLanguageSection cuts
 * one tagged section out of the file text and returns its lines, or no value at all. SectionValue
 * looks up a key among such lines. ValueField takes one field out of a separated value. The cases
 * trace how tags, comments, line ends, duplicate keys and empty fields are handled.
 */
#include "language/language_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace drelm::language;

namespace {

using TLines = std::vector<std::string>;

}  // namespace

// Tags match in any letter case, so "<MAINFORM>" … "</mainform>" is the section "Mainform". Line
// ends are stripped, and lines that are empty or start with ';' are dropped. The section stops at
// its end tag, so "after=the end" is not part of it.
TEST(LanguageSection, TagsInAnyLetterCaseWithCommentsAndBlankLinesSkipped) {
  const std::string file =
      "<Other>\r\nx=1\r\n</Other>\r\n"
      "<MAINFORM>\r\n"
      "; a comment\r\n"
      "\r\n"
      "ConnectButton=Verbinden\r\n"
      "  ; not a comment: it starts with a blank\r\n"
      "</mainform>\r\n"
      "after=the end\r\n";
  EXPECT_EQ(ReadLanguageSection(file, "Mainform"),
            (TLines{"ConnectButton=Verbinden", "  ; not a comment: it starts with a blank"}));
  EXPECT_EQ(ReadLanguageSection(file, "other"), TLines{"x=1"});
}

// Only the first "#13#10" in each line becomes CR LF: "two#13#10lines#13#10as typed" gives
// "two\r\nlines#13#10as typed". A line holding only the mark turns into "\r\n", not an empty line,
// so it is kept.
TEST(LanguageSection, OnlyTheFirstLineBreakMarkIsReplaced) {
  const auto lines = ReadLanguageSection("<S>\nLabel1=two#13#10lines#13#10as typed\n#13#10\n</S>\n", "S");
  EXPECT_EQ(lines, (TLines{"Label1=two\r\nlines#13#10as typed", "\r\n"}));
}

// No value means no section. An empty vector means the section was found but has no lines. The
// start tag must fill its whole line and be followed by another line.
TEST(LanguageSection, WhereSectionsAreNotFound) {
  struct {
    const char* Name;
    std::string File;
    std::optional<TLines> Expected;
  } const cases[] = {
      {"missing", "<A>\nx\n</A>\n", std::nullopt},
      {"start tag on the last line", "<S>", std::nullopt},
      {"start tag on the last line with its line end", "<S>\r\n", std::nullopt},
      {"start tag with a trailing blank", "<S> \nx\n</S>\n", std::nullopt},
      {"start tag inside a line", "x<S>\ny\n</S>\n", std::nullopt},
      {"empty section", "<S>\n</S>\n", TLines{}},
      {"no end tag: runs to the end", "<S>\na\nb", TLines{"a", "b"}},
      {"first of two sections", "<S>\na\n</S>\n<S>\nb\n</S>\n", TLines{"a"}},
      {"line feeds only", "<S>\na\n</S>", TLines{"a"}},
      {"carriage return inside a line stays", "<S>\na\rb\r\n</S>", TLines{"a\rb"}},
      {"empty file", "", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadLanguageSection(c.File, "S"), c.Expected) << c.Name;
}

// The key is compared, ignoring case, with the text before the first '='. The first match wins,
// and everything after that '=' is kept. A line without '=' and a mere prefix ("Versio") both give
// "".
TEST(LanguageSection, KeyedLookupTakesTheFirstKeyIgnoringCase) {
  const TLines lines = {"Version=13207",     "language=Deutsch", "Language=second",
                        "Url=http://x/?a=b", "NoEquals",         "=empty key"};
  EXPECT_EQ(SectionValue(lines, "LANGUAGE"), "Deutsch");
  EXPECT_EQ(SectionValue(lines, "url"), "http://x/?a=b");
  EXPECT_EQ(SectionValue(lines, "Author"), "");
  EXPECT_EQ(SectionValue(lines, "NoEquals"), "");
  EXPECT_EQ(SectionValue(lines, "Versio"), "");
}

// Fields are counted from 1; field 0 or a field past the end gives "". An empty field inside the
// value keeps its place, but a leading separator is skipped, so "@Name@Size" has "Name" as field
// 1.
TEST(LanguageSection, FieldsOfSeparatedValues) {
  struct {
    const char* Value;
    int N;
    const char* Expected;
  } const cases[] = {
      {"Name@Size@Date", 1, "Name"},
      {"Name@Size@Date", 3, "Date"},
      {"Name@Size@Date", 4, ""},
      {"Name@@Date", 2, ""},
      {"Name@@Date", 3, "Date"},
      {"@Name@Size", 1, "Name"},
      {"Name@Size@", 2, "Size"},
      {"Name@Size@", 3, ""},
      {"", 1, ""},
      {"@", 1, ""},
      {"Name", 1, "Name"},
      {"Name", 0, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ValueField(c.Value, '@', c.N), c.Expected) << c.Value << " field " << c.N;
}
