#pragma once
// Turns the lines of a remote directory listing into entries. The worker
// thread that reads the data connection drives it line by line; it does no
// I/O and keeps no state beyond the listing in progress, so one parser serves
// one listing at a time (Begin starts the next). Any thread, one at a time.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/date_time.h"
#include "engine/dir_list_entry.h"
#include "engine/listing_formats.h"

namespace drelm::engine {

enum class TLineResult : std::uint8_t {
  Added,    // an entry was appended
  Skipped,  // a "total" line, an empty line, or the directory itself or its parent
  Error,    // the line cannot be read: report ListErrorText(line) and go on
};

class TListingParser {
 public:
  // `clock` gives "now": the date of the made-up parent entry and the year of
  // Unix dates shown with a time of day. It is read once per listing.
  explicit TListingParser(TClock clock = Now);

  // Starts a listing: empties `out` and adds the made-up parent entry
  // (directory "..", no attributes, size 0, dated now).
  void Begin(std::vector<TDirListEntry>& out);

  // Reads one line without its line end. The first significant line fixes
  // the format for the rest of the listing.
  TLineResult ParseLine(std::string_view line, std::vector<TDirListEntry>& out);

  TListingFormat Format() const { return format_; }
  // True once the first significant line was too short to tell the format:
  // every line is then an error and the listing as a whole has failed.
  bool FormatUnknown() const { return format_ == TListingFormat::Unknown; }

 private:
  void Restart();
  TLineReading ReadLine(std::string_view text, TListingLine& line) const;

  TClock clock_;
  TDateTime now_ = 0;
  TCivilDate today_;
  TListingFormat format_ = TListingFormat::Undetermined;
  bool firstLine_ = true;
};

// The response line that reports a line the parser could not read.
std::string ListErrorText(std::string_view line);
// The failure of a listing cut off at its bounds: "listing too long: more
// than <entries> entries or <MiB> MiB".
std::string ListingTooLongText(std::size_t mostEntries, std::int64_t mostBytes);

// A whole listing at once, split at line feeds (a carriage return before the
// line feed is dropped). For tests and tools; the worker uses TListingParser.
struct TParsedListing {
  std::vector<TDirListEntry> Entries;   // starting with the made-up ".."
  std::vector<std::string> ErrorLines;  // ListErrorText of each unreadable line
  bool FormatUnknown = false;
};
TParsedListing ParseListing(std::string_view text, const TClock& clock);

}  // namespace drelm::engine
