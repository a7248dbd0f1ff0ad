#pragma once
// Properties of the listing parser that hold for any input. Shared by the
// libFuzzer target and the bounded random-input test.
#include <cmath>
#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/date_time.h"
#include "engine/dir_list_entry.h"
#include "engine/listing_parser.h"

namespace drelm::fuzz {

namespace listing_detail {

inline bool SameEntry(const engine::TDirListEntry& a, const engine::TDirListEntry& b) {
  return a.Kind == b.Kind && a.Name == b.Name && a.Attributes == b.Attributes && a.Size == b.Size &&
         a.Date == b.Date;
}

inline const char* CheckEntry(const engine::TDirListEntry& entry, std::string_view line,
                              engine::TListingFormat format, engine::TDateTime now) {
  using engine::TListingFormat;
  if (entry.Kind > engine::dkLink) return "Kind out of range";
  if (entry.Name.empty()) return "empty name";
  if (entry.Name == "." || entry.Name == "..") return "\".\" or \"..\" was added";
  if (line.find(entry.Name) == std::string_view::npos) return "name is not part of the line";
  if (entry.Kind != engine::dkLink && !line.ends_with(entry.Name)) return "name does not run to the line end";
  if (line.find(entry.Attributes) == std::string_view::npos) return "attributes are not part of the line";
  if (format != TListingFormat::Unix && !entry.Attributes.empty()) return "attributes outside a Unix listing";
  if (entry.Size < 0) return "negative size";
  if (!std::isfinite(entry.Date)) return "date is not finite";
  const engine::TCivilDate date = engine::DecodeDate(entry.Date);
  if (!engine::IsValidDate(date.Year, date.Month, date.Day)) return "date outside the calendar";
  const engine::TTimeOfDay time = engine::DecodeTime(entry.Date);
  if (time.Second != 0 || time.Millisecond != 0) return "date has seconds";
  if (format != TListingFormat::Unix && (date.Year < 1950 || date.Year > 2049))
    return "two-digit year outside 1950-2049";
  // A Unix date shown with a time of day lies at most until the end of today.
  const bool yearGiven = time.Hour == 12 && time.Minute == 0;
  if (format == TListingFormat::Unix && !yearGiven && entry.Date >= std::floor(now) + 1)
    return "year-less date after today";
  return nullptr;
}

}  // namespace listing_detail

// Parses `text` line by line with "now" at `now` and returns nullptr when
// every property holds, else a description of the first one that does not.
inline const char* CheckListingParser(std::string_view text, engine::TDateTime now) {
  using namespace listing_detail;
  using engine::TLineResult;
  const engine::TClock clock = [now] { return now; };
  engine::TListingParser parser(clock);
  std::vector<engine::TDirListEntry> entries(3);  // Begin must drop these
  parser.Begin(entries);
  if (entries.size() != 1 || entries[0].Name != ".." || entries[0].Kind != engine::dkDirectory ||
      entries[0].Size != 0 || !entries[0].Attributes.empty() || entries[0].Date != now)
    return "Begin did not leave exactly the made-up parent entry";

  std::size_t errors = 0;
  bool firstLine = true;
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    const std::size_t before = entries.size();
    const TLineResult result = parser.ParseLine(line, entries);
    if (result == TLineResult::Error) ++errors;
    if (parser.FormatUnknown() && result != TLineResult::Error && !line.empty() && !firstLine)
      return "a line of a listing of unknown format was not reported";
    firstLine = false;
    if (line.empty() && result != TLineResult::Skipped) return "empty line not skipped";
    if (entries.size() != before + (result == TLineResult::Added ? 1 : 0))
      return "entry count does not match the result";
    if (result == TLineResult::Added) {
      if (const char* broken = CheckEntry(entries.back(), line, parser.Format(), now)) return broken;
    }
  }
  if (parser.FormatUnknown() && entries.size() != 1) return "entries added to a listing of unknown format";

  // The whole-text helper reads the same entries.
  const engine::TParsedListing whole = engine::ParseListing(text, clock);
  if (whole.Entries.size() != entries.size()) return "ParseListing read a different number of entries";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!SameEntry(whole.Entries[i], entries[i])) return "ParseListing read a different entry";
  }
  if (whole.ErrorLines.size() != errors) return "ParseListing reported a different number of errors";
  if (whole.FormatUnknown != parser.FormatUnknown()) return "ParseListing disagrees on the format";
  return nullptr;
}

// The first byte picks "now" (a day in 2023-2025 and a time of day), the rest
// is the listing.
inline const char* CheckListingParserOnBytes(std::string_view input) {
  engine::TDateTime now = engine::EncodeDate(2024, 2, 29) + engine::EncodeTime(10, 30);
  if (!input.empty()) {
    const auto pick = static_cast<unsigned char>(input[0]);
    now = engine::EncodeDate(2023, 1, 1) + pick * 3 + (pick % 24) / 24.0;
    input.remove_prefix(1);
  }
  return CheckListingParser(input, now);
}

}  // namespace drelm::fuzz
