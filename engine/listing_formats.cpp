#include "engine/listing_formats.h"

#include <optional>

#include "engine/listing_dates.h"
#include "engine/listing_text.h"

namespace drelm::engine {

namespace {

using listing_text::IsBlank;
using listing_text::IsDigit;
using listing_text::ReadSize;
using listing_text::SkipBlanks;
using listing_text::SkipToken;

constexpr std::size_t kNpos = std::string_view::npos;

std::uint8_t KindFromLetter(char c) {
  if (c == 'd') return dkDirectory;
  if (c == 'l') return dkLink;
  return dkFile;
}

// DOS and fixed-column servers list the directory itself and its parent as
// lines ending in " ." and "..".
bool EndsWithDotEntry(std::string_view text) {
  if (text.size() < 2) return false;
  const std::string_view tail = text.substr(text.size() - 2);
  return tail == ".." || tail == " .";
}

// Finishes a Unix reading: a link's name loses " -> target" (a link without
// a name before the arrow is refused), and the directory itself and its
// parent are left out.
TLineReading FinishUnixName(std::string_view name, TListingLine& line) {
  if (line.Kind == dkLink) {
    const std::size_t arrow = name.starts_with("->") ? 0 : name.find(" ->");
    if (arrow != kNpos) name = name.substr(0, arrow);
  }
  if (name.empty()) return TLineReading::Failed;
  if (name == "." || name == "..") return TLineReading::Skipped;
  line.Name = name;
  return TLineReading::Read;
}

// Position of the blank between a size and the three-letter month after it,
// searched from `from`: a digit before it, neither blank nor digit after it,
// and another blank four characters further. kNpos when there is none.
std::size_t FindSizeBeforeMonth(std::string_view text, std::size_t from) {
  if (from == 0) from = 1;
  for (std::size_t at = from; at + 4 < text.size(); ++at) {
    if (IsBlank(text[at]) && IsDigit(text[at - 1]) && !IsBlank(text[at + 1]) && !IsDigit(text[at + 1]) &&
        IsBlank(text[at + 4])) {
      return at;
    }
  }
  return kNpos;
}

}  // namespace

TListingFormat DetectListingFormat(std::string_view text) {
  if (text.size() < 40) return TListingFormat::Unknown;
  if (text[2] == '-' && text[5] == '-' && text[12] == ':') return TListingFormat::Dos;
  if (text.size() > 54 && text[40] == '-' && text[48] == ':') return TListingFormat::FixedColumns;
  return TListingFormat::Unix;
}

TLineReading ReadDosLine(std::string_view text, TListingLine& line) {
  if (EndsWithDotEntry(text)) return TLineReading::Skipped;
  // Starts of the second and third runs of blanks.
  std::size_t runs = 0, second = kNpos, third = kNpos;
  for (std::size_t at = 0; at < text.size();) {
    if (!IsBlank(text[at])) {
      ++at;
      continue;
    }
    ++runs;
    if (runs == 2) second = at;
    if (runs == 3) {
      third = at;
      break;
    }
    at = SkipBlanks(text, at);
  }
  if (third == kNpos) return TLineReading::Failed;
  const std::size_t fieldStart = SkipBlanks(text, second);
  const std::string_view field = text.substr(fieldStart, third - fieldStart);
  std::size_t nameStart;
  if (field == "<DIR>") {
    line.Kind = dkDirectory;
    line.Size = 0;
    nameStart = third + 10;
    // The ten characters skipped must all be blanks, or the name would lose
    // its first letters.
    if (nameStart >= text.size()) return TLineReading::Failed;
    for (std::size_t at = third; at < nameStart; ++at) {
      if (!IsBlank(text[at])) return TLineReading::Failed;
    }
  } else {
    line.Kind = dkFile;
    if (!ReadSize(field, line.Size)) return TLineReading::Failed;
    nameStart = third + 1;
    if (nameStart >= text.size()) return TLineReading::Failed;
  }
  const std::optional<TDateTime> date = ReadDosDate(text.substr(0, 17));
  if (!date) return TLineReading::Failed;
  line.Date = *date;
  line.Name = text.substr(nameStart);
  line.Attributes = {};
  return TLineReading::Read;
}

TLineReading ReadFixedColumnLine(std::string_view text, TListingLine& line) {
  if (EndsWithDotEntry(text)) return TLineReading::Skipped;
  constexpr std::size_t kNameStart = 53;
  if (text.size() <= kNameStart) return TLineReading::Failed;
  const std::string_view sizeField = text.substr(0, 18);
  if (!ReadSize(sizeField.substr(SkipBlanks(sizeField, 0)), line.Size)) return TLineReading::Failed;
  line.Kind = text.substr(29, 3) == "DIR" ? dkDirectory : dkFile;
  char dateText[15];
  text.copy(dateText, 8, 35);
  text.copy(dateText + 8, 7, 44);
  const std::optional<TDateTime> date = ReadDosDate(std::string_view(dateText, sizeof dateText));
  if (!date) return TLineReading::Failed;
  line.Date = *date;
  line.Name = text.substr(kNameStart);
  line.Attributes = {};
  return TLineReading::Read;
}

TLineReading ReadUnixLine(std::string_view text, const TCivilDate& today, TListingLine& line) {
  const std::size_t firstStart = SkipBlanks(text, 0);
  const std::size_t firstEnd = SkipToken(text, firstStart);
  if (firstStart == firstEnd) return TLineReading::Failed;
  line.Kind = KindFromLetter(text[firstStart]);
  std::size_t sizeStart, sizeEnd;
  if (firstEnd - firstStart == 1) {
    // "d [RWCEAFMS] owner size ...": kind letter, attributes, owner, size.
    const std::size_t attrStart = SkipBlanks(text, firstEnd);
    const std::size_t attrEnd = SkipToken(text, attrStart);
    const std::size_t ownerEnd = SkipToken(text, SkipBlanks(text, attrEnd));
    sizeStart = SkipBlanks(text, ownerEnd);
    sizeEnd = SkipToken(text, sizeStart);
    if (sizeStart == sizeEnd) return TLineReading::Failed;
    line.Attributes = text.substr(attrStart, attrEnd - attrStart);
  } else {
    line.Attributes = text.substr(firstStart, firstEnd - firstStart);
    const std::size_t linksStart = SkipBlanks(text, firstEnd);
    const std::size_t linksEnd = SkipToken(text, linksStart);
    if (linksStart == linksEnd) return TLineReading::Failed;
    sizeEnd = FindSizeBeforeMonth(text, linksEnd + 1);
    if (sizeEnd == kNpos) return TLineReading::Failed;
    sizeStart = sizeEnd;
    while (sizeStart > 0 && !IsBlank(text[sizeStart - 1])) --sizeStart;
  }
  if (!ReadSize(text.substr(sizeStart, sizeEnd - sizeStart), line.Size)) return TLineReading::Failed;

  // Month, day, and time or year follow the blank after the size.
  const std::size_t dateStart = sizeEnd + 1;
  const std::size_t monthEnd = SkipToken(text, dateStart);
  if (monthEnd == dateStart) return TLineReading::Failed;
  const std::size_t dayStart = SkipBlanks(text, monthEnd);
  const std::size_t dayEnd = SkipToken(text, dayStart);
  const std::size_t yearStart = SkipBlanks(text, dayEnd);
  const std::size_t yearEnd = SkipToken(text, yearStart);
  if (dayStart == dayEnd || yearStart == yearEnd) return TLineReading::Failed;
  const std::optional<TDateTime> date = ReadUnixDate(text.substr(dateStart, yearEnd - dateStart), today);
  if (!date) return TLineReading::Failed;
  line.Date = *date;

  // The name follows the blank after the time or year. A year written after
  // a single blank ("Nov 20 2019  name") is often left-aligned with two blanks
  // after it; the second one is skipped too, but only when it is a blank.
  std::size_t nameStart = yearEnd + 1;
  if (nameStart > text.size()) return TLineReading::Failed;
  const bool yearAfterSingleBlank =
      !IsBlank(text[dayEnd + 1]) && !(dayEnd + 3 < text.size() && text[dayEnd + 3] == ':');
  if (yearAfterSingleBlank && nameStart < text.size() && IsBlank(text[nameStart])) ++nameStart;
  return FinishUnixName(text.substr(nameStart), line);
}

TLineReading ReadUnixLineByTokens(std::string_view text, const TCivilDate& today, TListingLine& line) {
  std::size_t start[8], end[8];
  std::size_t at = 0;
  for (int token = 0; token < 8; ++token) {
    start[token] = SkipBlanks(text, at);
    end[token] = SkipToken(text, start[token]);
    if (start[token] == end[token]) return TLineReading::Failed;
    at = end[token];
  }
  line.Attributes = text.substr(start[0], end[0] - start[0]);
  line.Kind = KindFromLetter(text[start[0]]);
  if (!ReadSize(text.substr(start[4], end[4] - start[4]), line.Size)) return TLineReading::Failed;
  const std::optional<TDateTime> date = ReadUnixDate(text.substr(start[5], end[7] - start[5]), today);
  if (!date) return TLineReading::Failed;
  line.Date = *date;
  return FinishUnixName(text.substr(SkipBlanks(text, end[7])), line);
}

}  // namespace drelm::engine
