#pragma once
// The line formats of remote directory listings: detection from the first
// significant line and one reader per format. Pure functions over one line
// without its line end, any thread; nothing is allocated, every position is
// checked against the line's length, and a line that does not fit its
// format is refused.
#include <cstdint>
#include <string_view>

#include "engine/date_time.h"
#include "engine/dir_list_entry.h"

namespace drelm::engine {

enum class TListingFormat : std::uint8_t { Undetermined, Unknown, Dos, FixedColumns, Unix };

// One line read by a format reader. The views point into the line.
struct TListingLine {
  std::uint8_t Kind = dkFile;
  std::string_view Name;
  std::string_view Attributes;
  std::int64_t Size = 0;
  TDateTime Date = 0;
};

enum class TLineReading : std::uint8_t {
  Read,     // `line` is filled in
  Skipped,  // a line that stands for the directory itself or its parent
  Failed,   // the line does not fit the format
};

// The format of a listing from its first significant line (positions from 1):
// shorter than 40 characters: unknown; "-" at 3 and 6 and ":" at 13: DOS;
// longer than 54 with "-" at 41 and ":" at 49: fixed columns; else Unix.
TListingFormat DetectListingFormat(std::string_view text);

// "MM-DD-YY  HH:MMAM  <DIR>|size  name": the field after the second run of
// blanks is "<DIR>" or the size; a directory's name starts ten characters
// after the start of the third run of blanks (which must all be blanks), a
// file's name right after its first blank.
TLineReading ReadDosLine(std::string_view text, TListingLine& line);

// Size in positions 1-18, "DIR" at 30-32 for a directory, date at 36-43, time
// at 45-51, name from 54.
TLineReading ReadFixedColumnLine(std::string_view text, TListingLine& line);

// Unix long listing, first reading: the size is found as the number followed
// by a three-letter month, so a missing group column does not matter.
TLineReading ReadUnixLine(std::string_view text, const TCivilDate& today, TListingLine& line);

// Unix long listing, second reading by token count: permissions, link count,
// owner, group, size, month, day, time or year, name.
TLineReading ReadUnixLineByTokens(std::string_view text, const TCivilDate& today, TListingLine& line);

}  // namespace drelm::engine
