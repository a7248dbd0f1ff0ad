/*
 * Builds the search request from a copied set of parameters and takes hit lines apart by plain
 * substring search: each link's text runs from its "\">" to the next "</A>", and the size and date
 * lie between fixed tags. The functions keep no state.
 */
#include "online/ftp_search_query.h"

#include "engine/text_tools.h"

namespace drelm::online {

namespace {

constexpr std::string_view kLinkEnd = "\">";
constexpr std::string_view kLinkClose = "</A>";

// The text from `from` up to `to` (npos: the end); empty when `to` lies before `from`.
std::string_view Between(std::string_view text, std::size_t from, std::size_t to) {
  // A start that is npos or past the end gives an empty text, so bold + 4 beyond a short line is
  // harmless.
  if (from == std::string_view::npos || from > text.size()) return {};
  if (to == std::string_view::npos) to = text.size();
  return to < from ? std::string_view() : text.substr(from, to - from);
}

// The text of the next link of `text`: after its link end up to the next
// "</A>". `rest` becomes what follows that "</A>".
std::string_view NextLinkText(std::string_view text, std::string_view& rest) {
  const std::size_t linkEnd = text.find(kLinkEnd);
  // Without a link end the text starts at the beginning; without "</A>" it runs to the end and
  // rest is left empty.
  const std::size_t from = linkEnd == std::string_view::npos ? 0 : linkEnd + kLinkEnd.size();
  const std::size_t close = text.find(kLinkClose);
  rest = close == std::string_view::npos ? std::string_view() : text.substr(close + kLinkClose.size());
  return Between(text, from, close);
}

std::string Printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out.push_back(c);
  return out;
}

}  // namespace

const char* SortKeyword(int sortOrder) {
  static constexpr const char* kKeywords[] = {"none", "host", "hostdist", "size", "date"};
  return sortOrder >= 0 && sortOrder <= 4 ? kKeywords[sortOrder] : kKeywords[0];
}

TFTPSearchParams MakeSearchParams(std::string filename, std::string domain, std::string limPath,
                                  std::int32_t maxHits, std::int32_t minSize, std::int32_t maxSize,
                                  int sortOrder) {
  TFTPSearchParams params;
  params.Filename = std::move(filename);
  params.Domain = std::move(domain);
  params.LimPath = std::move(limPath);
  params.MaxHits = maxHits;
  // A size of 0 or below sends an empty limit; 1024 becomes "1024".
  params.MinSize = minSize > 0 ? std::to_string(minSize) : std::string();
  params.MaxSize = maxSize > 0 ? std::to_string(maxSize) : std::string();
  params.SortKeyword = SortKeyword(sortOrder);
  return params;
}

std::string FormEncode(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '*' || c == '~') {
      out.push_back(c);
    } else if (c == ' ') {
      out.push_back('+');
    } else {
      // The hex digits come from the unsigned byte, so "a b/" becomes "a+b%2F" and the byte 0xE9
      // gives "%E9" whatever the sign of char.
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 15]);
    }
  }
  return out;
}

std::string SearchRequest(const TFTPSearchParams& params, const TServiceAddress& address) {
  // RequestPrefix is empty for a direct connection, so the target starts with "/cgi-bin"; through
  // a proxy it is the absolute URL. HTTP/1.0 without keep-alive lets the server close after the
  // answer, and that close is how ReadBodyLine sees the end.
  std::string request =
      "GET " + RequestPrefix(address) + "/cgi-bin/search?form=medium&query=" + FormEncode(params.Filename) +
      "&doit=Search&type=Case+insensitive+substring+search&hits=" + std::to_string(params.MaxHits) +
      "&matches=&hitsprmatch=&limdom=" + FormEncode(params.Domain) +
      "&limpath=" + FormEncode(params.LimPath) + "&limsize1=" + FormEncode(params.MinSize) +
      "&limsize2=" + FormEncode(params.MaxSize) +
      "&f1=Count&f2=Mode&f3=Size&f4=Date&f5=Host&f6=Path&header=none&sort=" + FormEncode(params.SortKeyword) +
      "&trlen=20 HTTP/1.0\r\n";
  request += "Accept: */*\r\n";
  request += HostHeader(address) + "\r\n";
  request += "User-Agent: DrelmFTP\r\n\r\n";
  return request;
}

TFTPSearchResult ParseSearchHit(std::string_view line) {
  TFTPSearchResult result;
  std::string_view rest;
  const std::string_view host = NextLinkText(line, rest);
  std::string_view afterPath;
  const std::string_view path = NextLinkText(rest, afterPath);
  std::string url = "ftp://" + Printable(host) + Printable(path);
  if (afterPath.find(kLinkEnd) != std::string_view::npos) {
    std::string_view ignored;
    url += "/" + Printable(NextLinkText(afterPath, ignored));
    result.IsDirectory = false;
  } else {
    result.IsDirectory = true;
  }
  result.URL = std::move(url);
  // Both texts start one character after their tag, as the service writes
  // a blank there.
  const std::size_t bold = line.find("<B>");
  const std::size_t boldEnd = line.find("</B>");
  // Without "<B>" the start stays npos and the size is empty; without "</B>" the size runs to the
  // end of the line.
  result.Size = Printable(Between(line, bold == std::string_view::npos ? bold : bold + 4, boldEnd));
  const std::size_t firstFileLink = line.find("<A HREF=\"");
  // Without "</B>" the date is empty; without any "<A HREF=\"" it runs to the end of the line.
  result.Date =
      Printable(Between(line, boldEnd == std::string_view::npos ? boldEnd : boldEnd + 5, firstFileLink));
  return result;
}

// substr clamps, so a line shorter than five characters never matches.
bool IsHitsStart(std::string_view line) { return engine::AsciiLowerCopy(line.substr(0, 5)) == "<pre>"; }

bool IsEmptyHits(std::string_view line) { return engine::AsciiLowerCopy(line) == "<pre></pre>"; }

bool IsHitsEnd(std::string_view line) { return line.empty() || line == "</PRE>"; }

}  // namespace drelm::online
