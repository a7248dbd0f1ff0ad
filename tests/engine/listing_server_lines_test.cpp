// Real listing lines from many kinds of server, each with the entry it must
// give; read alone and together as one listing. "Now" is 15 June 2024 10:30.
#include "tests/engine/listing_server_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/listing_parser.h"
#include "tests/engine/listing_test_support.h"

namespace drelm::engine {
namespace {

using listing_test::DateText;
using listing_test::FixedClock;
using listing_test::kDos;
using listing_test::kFixed;
using listing_test::kServerLines;
using listing_test::kUnix;
using listing_test::TServerLine;

class ServerLine : public ::testing::TestWithParam<TServerLine> {};

void ExpectEntry(const TDirListEntry& entry, const TServerLine& c) {
  EXPECT_EQ(entry.Kind, c.Kind);
  EXPECT_EQ(entry.Name, c.Name);
  EXPECT_EQ(entry.Attributes, c.Attributes);
  EXPECT_EQ(entry.Size, c.Size);
  EXPECT_EQ(DateText(entry.Date), DateText(c.Date));
  EXPECT_DOUBLE_EQ(entry.Date, c.Date);
}

TEST_P(ServerLine, GivesItsEntryWhenReadAlone) {
  const TServerLine& c = GetParam();
  TListingParser parser(FixedClock());
  std::vector<TDirListEntry> entries;
  parser.Begin(entries);
  EXPECT_EQ(parser.ParseLine(c.Line, entries), TLineResult::Added);
  EXPECT_EQ(parser.Format(), c.Format);
  ASSERT_EQ(entries.size(), 2u);
  ExpectEntry(entries[1], c);
}

INSTANTIATE_TEST_SUITE_P(Listing, ServerLine, ::testing::ValuesIn(kServerLines),
                         [](const ::testing::TestParamInfo<TServerLine>& param) {
                           return param.param.Style;
                         });

// Every line of one format, in table order, as one listing with CR LF line
// ends; a Unix listing opens with its "total" line.
TEST(ServerLinesAsOneListing, EachFormatGivesAllItsEntriesInOrder) {
  for (TListingFormat format : {kUnix, kDos, kFixed}) {
    std::string text = format == kUnix ? "total 1234\r\n" : "";
    std::vector<const TServerLine*> cases;
    for (const TServerLine& c : kServerLines) {
      if (c.Format != format) continue;
      text += c.Line;
      text += "\r\n";
      cases.push_back(&c);
    }
    SCOPED_TRACE(text);
    const TParsedListing listing = ParseListing(text, FixedClock());
    EXPECT_TRUE(listing.ErrorLines.empty()) << ::testing::PrintToString(listing.ErrorLines);
    EXPECT_FALSE(listing.FormatUnknown);
    ASSERT_EQ(listing.Entries.size(), cases.size() + 1);
    EXPECT_EQ(listing.Entries[0].Name, "..");
    for (std::size_t i = 0; i < cases.size(); ++i) {
      SCOPED_TRACE(cases[i]->Style);
      ExpectEntry(listing.Entries[i + 1], *cases[i]);
    }
  }
}

}  // namespace
}  // namespace drelm::engine
