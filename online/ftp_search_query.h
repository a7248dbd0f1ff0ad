#pragma once
// What the FTP search sends and how it reads a hit: the parameters of one
// search, the request, and the parsing of one hit line of the service's
// HTML answer. Pure functions, any thread.
#include <cstdint>
#include <string>
#include <string_view>

#include "online/service_address.h"

namespace drelm::online {

// The order of the hits, as the search window's "Sort order:" list offers it.
enum class TSearchSortOrder { None = 0, Host = 1, HostDistance = 2, Size = 3, Date = 4 };

// "none", "host", "hostdist", "size", "date"; "none" for a value out of range.
const char* SortKeyword(int sortOrder);

// The copy of the parameters a search's worker takes at start.
struct TFTPSearchParams {
  std::string Filename;
  std::string Domain;
  std::string LimPath;
  std::int32_t MaxHits = 50;
  std::string MinSize;  // empty, or the decimal form of a positive size
  std::string MaxSize;
  std::string SortKeyword = "none";
};

// Builds the parameters: sizes of 0 or less are sent empty.
TFTPSearchParams MakeSearchParams(std::string filename, std::string domain, std::string limPath,
                                  std::int32_t maxHits, std::int32_t minSize, std::int32_t maxSize,
                                  int sortOrder);

// A query value as a form sends it: letters, digits and "-_.*~" as they
// are, a blank as "+", every other byte as "%XX". A typed name can never
// break the request line or add a header.
std::string FormEncode(std::string_view value);

// The whole request: the GET line with the query, "Accept: */*", the Host
// line, "User-Agent: DrelmFTP" and the empty line, each ended by CR LF.
std::string SearchRequest(const TFTPSearchParams& params, const TServiceAddress& address);

// One hit.
struct TFTPSearchResult {
  std::string URL;  // "ftp://" + host + path (+ "/" + file name)
  std::string Date;
  std::string Size;
  bool IsDirectory = false;
};

// Reads one hit line: the host and path links, the file link when there is
// one (a directory when not), the size between "<B>" and "</B>", the date
// between "</B>" and the first file link. Markers that are missing give
// empty texts; no line is refused. Control characters are left out.
TFTPSearchResult ParseSearchHit(std::string_view line);

// The line that starts the hits: its first five characters are "<pre>" in
// any letter case.
bool IsHitsStart(std::string_view line);
// "<pre></pre>" in any letter case: the answer has no hits.
bool IsEmptyHits(std::string_view line);
// "</PRE>" exactly, or an empty line: the hits have ended.
bool IsHitsEnd(std::string_view line);

}  // namespace drelm::online
