// The FTP search's request text and the parsing of hit lines, without a
// network: the exact query, its encoding, the proxy form, and hit lines of
// files, directories and broken markup.
#include "online/ftp_search_query.h"

#include <gtest/gtest.h>

#include <string>

using namespace drelm::online;

namespace {

// One hit line of the answer: a count, the mode, the size inside <B>, the date, then anchors for
// the host, the path and the file name.
constexpr const char* kFileHit =
    "     1 -rw-r--r--  <B> 1433600</B> 1998 Dec 12  <A HREF=\"ftp://ftp.a.test\">ftp.a.test</A> "
    "<A HREF=\"ftp://ftp.a.test/pub/tools\">/pub/tools</A> <A "
    "HREF=\"ftp://ftp.a.test/pub/tools/x.zip\">x.zip</A>";
// A directory hit: its mode starts with 'd', and it has only host and path anchors.
constexpr const char* kDirHit =
    "     2 drwxr-xr-x  <B> 512</B> 1999 Jan 02  <A HREF=\"ftp://ftp.b.test\">ftp.b.test</A> "
    "<A HREF=\"ftp://ftp.b.test/mirror/x.zip\">/mirror/x.zip</A>";

TEST(SearchRequest, DirectRequestCarriesEveryQueryKeyInOrder) {
  TServiceAddress address{"search.test", 80, std::nullopt};
  // The sizes 0 leave both limits empty, and sort 0 becomes "none". "/pub" is form-encoded to
  // "%2F".
  const TFTPSearchParams params = MakeSearchParams("x.zip", "de", "/pub", 50, 0, 0, 0);
  EXPECT_EQ(SearchRequest(params, address),
            "GET /cgi-bin/search?form=medium&query=x.zip&doit=Search&type=Case+insensitive+substring+search"
            "&hits=50&matches=&hitsprmatch=&limdom=de&limpath=%2Fpub&limsize1=&limsize2=&f1=Count&f2=Mode"
            "&f3=Size&f4=Date&f5=Host&f6=Path&header=none&sort=none&trlen=20 HTTP/1.0\r\n"
            "Accept: */*\r\nHost: search.test\r\nUser-Agent: DrelmFTP\r\n\r\n");
}

TEST(SearchRequest, ProxyRequestNamesTheServiceAbsolutely) {
  TServiceAddress address{"search.test", 80, drelm::engine::THttpTarget{"127.0.0.1", 3128}};
  const std::string request = SearchRequest(MakeSearchParams("a", "", "", 5, 0, 0, 0), address);
  EXPECT_EQ(request.rfind("GET http://search.test/cgi-bin/search?form=medium&query=a&", 0), 0u) << request;
}

TEST(SearchRequest, SizesAndSortKeywords) {
  struct TCase {
    std::int32_t Min, Max;
    int Sort;
    const char* Expected;
  };
  // Limits of 0 or below are left empty, and positive ones are written as they are. Sort 9 is past
  // the known keywords, so it gives "none", like 5 to 9 in the table below.
  const TCase cases[] = {
      {0, 0, 2, "&limsize1=&limsize2=&"},
      {-5, 100, 3, "&limsize1=&limsize2=100&"},
      {7, -1, 4, "&limsize1=7&limsize2=&"},
      {1, 2, 9, "&limsize1=1&limsize2=2&"},
  };
  const char* sorts[] = {"none", "host", "hostdist", "size", "date", "none", "none", "none", "none", "none"};
  for (const TCase& c : cases) {
    const TFTPSearchParams params = MakeSearchParams("f", "", "", 1, c.Min, c.Max, c.Sort);
    const std::string request = SearchRequest(params, TServiceAddress{"h", 80, std::nullopt});
    EXPECT_NE(request.find(c.Expected), std::string::npos) << request;
    EXPECT_NE(request.find(std::string("&sort=") + sorts[c.Sort] + "&trlen=20 HTTP/1.0\r\n"),
              std::string::npos)
        << request;
  }
}

TEST(SearchRequest, TypedValuesCannotBreakTheRequest) {
  // A blank, CR LF and a header of its own in the name.
  const TFTPSearchParams params = MakeSearchParams("my file\r\nX-Evil: 1", "a&b=c", "p%q", 50, 0, 0, 0);
  const std::string request = SearchRequest(params, TServiceAddress{"h", 80, std::nullopt});
  // Blank, CR, LF, ':', '&', '=' and '%' are all percent- or plus-encoded. The check below finds
  // the first CR LF 9 characters after " HTTP/1.0"'s start, so none sits inside the request line.
  EXPECT_NE(request.find("query=my+file%0D%0AX-Evil%3A+1&"), std::string::npos) << request;
  EXPECT_NE(request.find("limdom=a%26b%3Dc&limpath=p%25q&"), std::string::npos) << request;
  // Exactly four line ends before the empty line, none inside the request line.
  EXPECT_EQ(request.find("\r\n"), request.find(" HTTP/1.0\r\n") + 9);
  EXPECT_EQ(request.find("X-Evil: "), std::string::npos);
}

TEST(SearchHit, FileAndDirectoryLines) {
  // The URL joins the host anchor, the path and the file name's anchor text. The size loses its
  // blank, and the date keeps the two blanks before the first anchor.
  const TFTPSearchResult file = ParseSearchHit(kFileHit);
  EXPECT_EQ(file.URL, "ftp://ftp.a.test/pub/tools/x.zip");
  EXPECT_FALSE(file.IsDirectory);
  EXPECT_EQ(file.Size, "1433600");
  EXPECT_EQ(file.Date, "1998 Dec 12  ");
  const TFTPSearchResult dir = ParseSearchHit(kDirHit);
  EXPECT_EQ(dir.URL, "ftp://ftp.b.test/mirror/x.zip");
  EXPECT_TRUE(dir.IsDirectory);
  EXPECT_EQ(dir.Size, "512");
  EXPECT_EQ(dir.Date, "1999 Jan 02  ");
}

TEST(SearchHit, BrokenMarkupGivesWhatLiesBetweenTheMarkers) {
  struct TCase {
    const char* Line;
    const char* URL;
    bool Directory;
  };
  const TCase cases[] = {
      {"", "ftp://", true},
      {"garbage without any tag", "ftp://garbage without any tag", true},
      {"<B></B><A HREF=\"x\">h</A>", "ftp://h", true},
      {"</A></A>\">", "ftp:///", false},
      {"<A HREF=\"x\">h\x01\x7f\r</A><A HREF=\"y\">/p</A>", "ftp://h/p", true},
  };
  for (const TCase& c : cases) {
    const TFTPSearchResult hit = ParseSearchHit(c.Line);
    EXPECT_EQ(hit.URL, c.URL) << c.Line;
    EXPECT_EQ(hit.IsDirectory, c.Directory) << c.Line;
  }
}

TEST(SearchHit, MarkersOfTheAnswer) {
  // The start marker is "<PRE>" in any case at the line's start. The empty answer must be exactly
  // "<PRE></PRE>". The end is "</PRE>" in capitals, or an empty line.
  EXPECT_TRUE(IsHitsStart("<PRE>"));
  EXPECT_TRUE(IsHitsStart("<pre>     1 -rw"));
  EXPECT_FALSE(IsHitsStart("<pr"));
  EXPECT_TRUE(IsEmptyHits("<PRE></PRE>"));
  EXPECT_FALSE(IsEmptyHits("<PRE></PRE> "));
  EXPECT_TRUE(IsHitsEnd("</PRE>"));
  EXPECT_TRUE(IsHitsEnd(""));
  EXPECT_FALSE(IsHitsEnd("</pre>"));
}

TEST(FormEncode, KeepsUnreservedAndEncodesTheRest) {
  // Letters, digits and -_.*~ are kept, a blank becomes '+', and every other byte becomes %XX in
  // capital hex, NUL and 0xFF included.
  EXPECT_EQ(FormEncode("aZ09-_.*~"), "aZ09-_.*~");
  EXPECT_EQ(FormEncode("a b"), "a+b");
  EXPECT_EQ(FormEncode(std::string("\0\xff/", 3)), "%00%FF%2F");
}

}  // namespace
