/*
 * Runs the listing readers over one listing. Begin resets the per-listing state and seeds the
 * output with a made-up parent entry. Each ParseLine call then skips a leading "total" line and
 * empty lines, fixes the format from the first other line, and appends one entry per readable
 * line. The clock is read once per Begin, so every Unix date in a listing shares one "today".
 */
#include "engine/listing_parser.h"

#include <utility>

#include "transport/line_cut.h"

namespace drelm::engine {

namespace {

constexpr std::string_view kTotalPrefix = "total";

}  // namespace

// An empty clock falls back to Now, so clock_ can always be called.
TListingParser::TListingParser(TClock clock) : clock_(clock ? std::move(clock) : TClock(Now)) { Restart(); }

void TListingParser::Restart() {
  now_ = clock_();
  today_ = DecodeDate(now_);
  format_ = TListingFormat::Undetermined;
  firstLine_ = true;
}

void TListingParser::Begin(std::vector<TDirListEntry>& out) {
  Restart();
  out.clear();
  TDirListEntry parent;
  parent.Kind = dkDirectory;
  parent.Name = "..";
  parent.Date = now_;
  out.push_back(std::move(parent));
}

TLineReading TListingParser::ReadLine(std::string_view text, TListingLine& line) const {
  switch (format_) {
    case TListingFormat::Dos:
      return ReadDosLine(text, line);
    case TListingFormat::FixedColumns:
      return ReadFixedColumnLine(text, line);
    case TListingFormat::Unix: {
      const TLineReading first = ReadUnixLine(text, today_, line);
      if (first != TLineReading::Failed) return first;
      // The first reading may have filled some fields before failing; clearing them keeps its
      // leftovers out of the second reading.
      line = TListingLine();
      return ReadUnixLineByTokens(text, today_, line);
    }
    case TListingFormat::Undetermined:
    case TListingFormat::Unknown:
      break;
  }
  return TLineReading::Failed;
}

TLineResult TListingParser::ParseLine(std::string_view text, std::vector<TDirListEntry>& out) {
  // Every call clears the first-line flag, so "total" is skipped only as the very first line; an
  // empty first line uses up that chance.
  const bool first = std::exchange(firstLine_, false);
  if (first && text.size() < 15 && text.starts_with(kTotalPrefix)) return TLineResult::Skipped;
  if (text.empty()) return TLineResult::Skipped;
  // Once fixed, the format holds until Begin; Unknown makes ReadLine fail every later line.
  if (format_ == TListingFormat::Undetermined) format_ = DetectListingFormat(text);

  TListingLine line;
  switch (ReadLine(text, line)) {
    case TLineReading::Skipped:
      return TLineResult::Skipped;
    case TLineReading::Failed:
      return TLineResult::Error;
    case TLineReading::Read:
      break;
  }
  TDirListEntry& entry = out.emplace_back();
  entry.Kind = line.Kind;
  entry.Name.assign(line.Name);
  entry.Attributes.assign(line.Attributes);
  entry.Size = line.Size;
  entry.Date = line.Date;
  return TLineResult::Added;
}

std::string ListErrorText(std::string_view line) {
  std::string text = "LISTERROR: ";
  text.append(line);
  return text;
}

TParsedListing ParseListing(std::string_view text, const TClock& clock) {
  TParsedListing result;
  TListingParser parser(clock);
  parser.Begin(result.Entries);
  while (!text.empty()) {
    const transport::TCutLine cut = transport::CutLine(text);
    text = cut.Rest;
    // An unreadable line is recorded and parsing goes on with the next one.
    if (parser.ParseLine(cut.Line, result.Entries) == TLineResult::Error) {
      result.ErrorLines.push_back(ListErrorText(cut.Line));
    }
  }
  result.FormatUnknown = parser.FormatUnknown();
  return result;
}

std::string ListingTooLongText(std::size_t mostEntries, std::int64_t mostBytes) {
  // The shift rounds down to whole MiB: 1500000 bytes reads as 1 MiB.
  return "listing too long: more than " + std::to_string(mostEntries) + " entries or " +
         std::to_string(mostBytes >> 20) + " MiB";
}

}  // namespace drelm::engine
