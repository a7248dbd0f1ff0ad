/*
 * FormatText scans the format once, copying literal text and turning each "%" into a directive:
 * ParseDirective reads index, alignment, width, precision and type into a TDirective, Render turns
 * the chosen argument into text through Decimal, Hexadecimal or Fixed, and AppendPadded pads it to
 * the width. One running argument position is shared by all directives of a call: an index sets
 * it, and every well-formed directive advances it by one, rendered or not. Whatever cannot be
 * parsed or rendered is copied from the format as it stands.
 */
#include "platform/text_format.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace drelm::platform {

namespace {

// One parsed directive. Index is set only when "n:" was written, Precision only when digits
// followed ".", and End lets the caller resume scanning or copy the raw directive when rendering
// fails.
struct TDirective {
  std::optional<int> Index;
  bool LeftAlign = false;
  int Width = 0;
  std::optional<int> Precision;
  char Type = 0;        // lower case
  std::size_t End = 0;  // position after the type letter
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a run of digits at `i`. Returns nothing when there are none; a value
// above kMaxFormatWidth comes back as kMaxFormatWidth + 1 (without overflow).
std::optional<int> ReadNumber(std::string_view format, std::size_t& i) {
  if (i >= format.size() || !IsDigit(format[i])) return std::nullopt;
  int value = 0;
  while (i < format.size() && IsDigit(format[i])) {
    // Once the value passes kMaxFormatWidth it stops growing, so it stays at most 9999 and cannot
    // overflow; "12345" stops at 1234 and comes back as 1000.
    if (value <= kMaxFormatWidth) value = value * 10 + (format[i] - '0');
    ++i;
  }
  return value > kMaxFormatWidth ? kMaxFormatWidth + 1 : value;
}

bool TooLarge(const std::optional<int>& n) { return n && *n > kMaxFormatWidth; }

// Parses the directive whose "%" is at `start`; nothing when it is malformed.
std::optional<TDirective> ParseDirective(std::string_view format, std::size_t start) {
  TDirective d;
  std::size_t i = start + 1;
  // A leading number is an index only when ":" follows it. Otherwise it is the width and no "-" is
  // looked for after it; "%3:-5d" gives index 3, left aligned, width 5.
  std::optional<int> first = ReadNumber(format, i);
  if (first && i < format.size() && format[i] == ':') {
    d.Index = first;
    ++i;
    first.reset();
  }
  if (first) {
    d.Width = *first;
  } else {
    if (i < format.size() && format[i] == '-') {
      d.LeftAlign = true;
      ++i;
    }
    const std::optional<int> width = ReadNumber(format, i);
    if (TooLarge(width)) return std::nullopt;
    d.Width = width.value_or(0);
  }
  // Checks the index and a width that came from the leading number; a width read after the
  // optional "-" was checked above.
  if (TooLarge(d.Index) || d.Width > kMaxFormatWidth) return std::nullopt;
  if (i < format.size() && format[i] == '.') {
    ++i;
    d.Precision = ReadNumber(format, i);
    // A "." needs digits after it, so "%.d" is malformed and copied as text.
    if (!d.Precision || TooLarge(d.Precision)) return std::nullopt;
  }
  if (i >= format.size()) return std::nullopt;
  char type = format[i];
  // Only ASCII upper case is folded, so "%D" and "%N" act as "%d" and "%n".
  if (type >= 'A' && type <= 'Z') type = static_cast<char>(type - 'A' + 'a');
  if (type != 's' && type != 'd' && type != 'x' && type != 'f' && type != 'n') return std::nullopt;
  d.Type = type;
  d.End = i + 1;
  return d;
}

// Precision is a minimum digit count: "7" with precision 3 becomes "007", and longer digits are
// left as they are.
std::string ZeroPadded(std::string digits, const std::optional<int>& precision) {
  if (precision && digits.size() < static_cast<std::size_t>(*precision))
    digits.insert(0, static_cast<std::size_t>(*precision) - digits.size(), '0');
  return digits;
}

// The sign is added after zero padding, so -5 with precision 3 gives "-005": the minus is not
// counted in the precision.
std::string Decimal(std::int64_t value, const std::optional<int>& precision) {
  const bool negative = value < 0;
  // Magnitude without overflow for the most negative value.
  std::uint64_t magnitude =
      negative ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
  std::string digits;
  // The do loop writes at least one digit, so zero gives "0".
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  digits = ZeroPadded(std::move(digits), precision);
  return negative ? "-" + digits : digits;
}

// Values from INT32_MIN to -1 use their 32-bit pattern (-1 gives "FFFFFFFF"); smaller values use
// all 64 bits (INT32_MIN - 1 gives "FFFFFFFF7FFFFFFF").
std::string Hexadecimal(std::int64_t value, const std::optional<int>& precision) {
  std::uint64_t bits =
      value < 0 && value >= INT32_MIN ? static_cast<std::uint32_t>(value) : static_cast<std::uint64_t>(value);
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string digits;
  do {
    digits.insert(digits.begin(), kDigits[bits & 0xF]);
    bits >>= 4;
  } while (bits != 0);
  return ZeroPadded(std::move(digits), precision);
}

// snprintf is called once to measure and once to write; its text is then split at "." so that the
// separators of `numbers` replace it.
std::string Fixed(double value, int decimals, bool grouped, const TNumberFormat& numbers) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  const int size = std::snprintf(nullptr, 0, "%.*f", decimals, value);
  // A failed measure gives empty text, which still counts as rendered.
  if (size <= 0) return {};
  std::vector<char> buffer(static_cast<std::size_t>(size) + 1);
  std::snprintf(buffer.data(), buffer.size(), "%.*f", decimals, value);
  std::string text(buffer.data(), static_cast<std::size_t>(size));

  bool negative = !text.empty() && text[0] == '-';
  if (negative) text.erase(0, 1);
  if (text.find_first_not_of("0.") == std::string::npos) negative = false;  // no "-0.00"
  const std::size_t point = text.find('.');
  std::string whole = text.substr(0, point);
  std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
  if (grouped && numbers.ThousandSeparator != 0) {
    // Walks from the right, putting a separator before each group of three while more digits
    // remain to its left: "1234567" becomes "1,234,567". A zero ThousandSeparator turns grouping
    // off.
    for (std::size_t at = whole.size(); at > 3;) {
      at -= 3;
      whole.insert(at, 1, numbers.ThousandSeparator);
    }
  }
  std::string result = negative ? "-" + whole : whole;
  // The decimal separator is written only with a fraction, so precision 0 ends in no separator.
  if (!fraction.empty()) result += numbers.DecimalSeparator + fraction;
  return result;
}

// The directive's text for its argument; nothing when the argument does not fit.
std::optional<std::string> Render(const TDirective& d, const TFormatArg& arg, const TNumberFormat& numbers) {
  switch (d.Type) {
    case 's':
      if (const std::string* text = arg.Text()) {
        if (d.Precision && text->size() > static_cast<std::size_t>(*d.Precision))
          return text->substr(0, static_cast<std::size_t>(*d.Precision));
        return *text;
      }
      return std::nullopt;
    case 'd':
      if (const std::int64_t* n = arg.Integer()) return Decimal(*n, d.Precision);
      return std::nullopt;
    case 'x':
      if (const std::int64_t* n = arg.Integer()) return Hexadecimal(*n, d.Precision);
      return std::nullopt;
    case 'f':
    // Integer arguments are converted to double. The precision defaults to 2, and only %n groups
    // thousands.
    case 'n': {
      double value = 0;
      if (const double* f = arg.Floating()) {
        value = *f;
      } else if (const std::int64_t* n = arg.Integer()) {
        value = static_cast<double>(*n);
      } else {
        return std::nullopt;
      }
      return Fixed(value, d.Precision.value_or(2), d.Type == 'n', numbers);
    }
    default:
      return std::nullopt;
  }
}

// Width is a minimum: "abcdef" under "%3s" is written whole, six characters.
void AppendPadded(std::string& out, const std::string& text, const TDirective& d) {
  const std::size_t width = static_cast<std::size_t>(d.Width);
  const std::size_t pad = text.size() < width ? width - text.size() : 0;
  if (!d.LeftAlign) out.append(pad, ' ');
  out += text;
  if (d.LeftAlign) out.append(pad, ' ');
}

}  // namespace

std::string FormatText(std::string_view format, std::span<const TFormatArg> args,
                       const TNumberFormat& numbers) {
  std::string out;
  out.reserve(format.size());
  std::size_t next = 0;  // the argument the next directive takes
  std::size_t i = 0;
  while (i < format.size()) {
    const std::size_t percent = format.find('%', i);
    if (percent == std::string_view::npos) {
      out.append(format.substr(i));
      break;
    }
    out.append(format.substr(i, percent - i));
    // "%%" is handled before parsing, so it never uses up an argument position.
    if (percent + 1 < format.size() && format[percent + 1] == '%') {
      out += '%';
      i = percent + 2;
      continue;
    }
    const std::optional<TDirective> directive = ParseDirective(format, percent);
    if (!directive) {
      out += '%';  // malformed: the rest is copied as ordinary text
      // Scanning resumes right after the "%", so the following characters are copied as text up to
      // the next "%".
      i = percent + 1;
      continue;
    }
    // An index moves the running position for the directives after it: "%1:s %s" takes arguments 1
    // and 2.
    if (directive->Index) next = static_cast<std::size_t>(*directive->Index);
    std::optional<std::string> text;
    // A position past the last argument leaves text empty; the position still advances, so later
    // directives keep their arguments.
    if (next < args.size()) text = Render(*directive, args[next], numbers);
    ++next;
    if (text) {
      AppendPadded(out, *text, *directive);
    } else {
      // The unused directive is copied as written, from "%" through its type letter.
      out.append(format.substr(percent, directive->End - percent));
    }
    i = directive->End;
  }
  return out;
}

std::string FormatText(std::string_view format, std::initializer_list<TFormatArg> args,
                       const TNumberFormat& numbers) {
  // An initializer list's elements are contiguous and live through the call, so they can be viewed
  // as a span.
  return FormatText(format, std::span<const TFormatArg>(args.begin(), args.size()), numbers);
}

}  // namespace drelm::platform
