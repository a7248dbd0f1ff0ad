#include "engine/listing_parser.h"

#include <utility>

namespace drelm::engine {

namespace {

constexpr std::string_view kTotalPrefix = "total";

}  // namespace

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
  const bool first = std::exchange(firstLine_, false);
  if (first && text.size() < 15 && text.starts_with(kTotalPrefix)) return TLineResult::Skipped;
  if (text.empty()) return TLineResult::Skipped;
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
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    if (parser.ParseLine(line, result.Entries) == TLineResult::Error) {
      result.ErrorLines.push_back(ListErrorText(line));
    }
  }
  result.FormatUnknown = parser.FormatUnknown();
  return result;
}

}  // namespace drelm::engine
