#include <gtest/gtest.h>

#include <string>

#include "engine/job_kinds.h"
#include "engine/url_data.h"

using namespace drelm::engine;

namespace {

const std::string kDefaultPassword(kDefaultAnonymousPassword);

struct Accepted {
  const char* name;
  std::string text;
  std::string host, user, password;
  std::uint16_t port;
  std::uint8_t flags;
  std::string remoteDir, fileName;
};

TEST(ParseURL, AcceptedAddresses) {
  const Accepted cases[] = {
      {"ftp host, two directories and a file", "ftp://Files.Example.COM/pub/docs/readme.txt",
       "files.example.com", "anonymous", kDefaultPassword, 21, 0, "/pub/docs/", "readme.txt"},
      {"user info split at its first colon, decimal port", "ftp://joe:se:cret@HOST.example.org:2121/a/b",
       "host.example.org", "joe", "se:cret", 2121, 0, "/a/", "b"},
      {"user without colon gets an empty password", "ftp://joe@host/x", "host", "joe", "", 21, 0, "/", "x"},
      {"empty user info", "ftp://@host/x", "host", "", "", 21, 0, "/", "x"},
      {"only the first @ ends the user info", "ftp://a@b@host/", "b@host", "a", "", 21, 0, "/", ""},
      {"http: port 80, bit 16, escapes left alone", "http://Www.Example.com/dir/a%20b.html%",
       "www.example.com", "anonymous", kDefaultPassword, 80, jfHTTP, "/dir/", "a%20b.html%"},
      {"http with port and user", "http://u:p@web:8080/", "web", "u", "p", 8080, jfHTTP, "/", ""},
      {"no path", "ftp://host", "host", "anonymous", kDefaultPassword, 21, 0, "", ""},
      {"no path, with user and port", "ftp://u:p@host:2121", "host", "u", "p", 2121, 0, "", ""},
      {"root path", "ftp://host/", "host", "anonymous", kDefaultPassword, 21, 0, "/", ""},
      {"directory path", "ftp://host/a/b/", "host", "anonymous", kDefaultPassword, 21, 0, "/a/b/", ""},
      {"escape at the very end", "ftp://host/dir/file%20name%41", "host", "anonymous", kDefaultPassword, 21,
       0, "/dir/", "file nameA"},
      {"every part is decoded; an encoded slash in the path separates folders", "ftp://ho%53t:2%31/a%2Fb",
       "host", "anonymous", kDefaultPassword, 21, 0, "/a/", "b"},
      {"encoded delimiters stay inside user and password", "ftp://me%40mail.com:p%3Aw%2F%40d@host/f", "host",
       "me@mail.com", "p:w/@d", 21, 0, "/", "f"},
      {"upper-case scheme; path keeps its case", "FTP://HOST/Dir/File", "host", "anonymous", kDefaultPassword,
       21, 0, "/Dir/", "File"},
      {"mixed-case http scheme", "HtTp://X/", "x", "anonymous", kDefaultPassword, 80, jfHTTP, "/", ""},
      {"http: the seventh character stands for the second slash", "http:/xexample.com/f", "example.com",
       "anonymous", kDefaultPassword, 80, jfHTTP, "/", "f"},
      {"http scheme alone", "http:/", "", "anonymous", kDefaultPassword, 80, jfHTTP, "", ""},
      {"ftp scheme alone", "ftp://", "", "anonymous", kDefaultPassword, 21, 0, "", ""},
      {"port with leading zeros", "ftp://host:0021/", "host", "anonymous", kDefaultPassword, 21, 0, "/", ""},
      {"largest port", "ftp://host:65535/", "host", "anonymous", kDefaultPassword, 65535, 0, "/", ""},
      {"port 0", "ftp://host:0", "host", "anonymous", kDefaultPassword, 0, 0, "", ""},
      {"only ASCII letters are lowered", "ftp://H\xC4St/", "h\xC4st", "anonymous", kDefaultPassword, 21, 0,
       "/", ""},
  };
  for (const Accepted& c : cases) {
    SCOPED_TRACE(c.name);
    TURLData url;
    ASSERT_TRUE(ParseURL(c.text, url)) << c.text;
    EXPECT_EQ(url.Host, c.host);
    EXPECT_EQ(url.Username, c.user);
    EXPECT_EQ(url.Password, c.password);
    EXPECT_EQ(url.Port, c.port);
    EXPECT_EQ(url.Flags, c.flags);
    EXPECT_EQ(url.RemoteDir, c.remoteDir);
    EXPECT_EQ(url.FileName, c.fileName);
  }
}

TEST(ParseURL, RejectedTexts) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"other scheme", "gopher://host/x"},
      {"https", "https://host/x"},
      {"ftps with one slash", "ftps:/host/x"},
      {"ftp with one slash", "ftp:/host/x"},
      {"shorter than a scheme", "http:"},
      {"no scheme", "host/pub/file"},
      {"scheme not at the start", " ftp://host/"},
      {"port not a number", "ftp://host:21x/"},
      {"port with sign", "ftp://host:+21/"},
      {"negative port", "ftp://host:-1/"},
      {"port with a blank", "ftp://host: 21/"},
      {"empty port", "ftp://host:/"},
      {"empty port, no path", "ftp://host:"},
      {"port above 65535", "ftp://host:65536/"},
      {"port that overflows 32 and 64 bits", "ftp://host:99999999999999999999999/"},
      {"second colon in the port", "ftp://host:21:22/"},
      {"http port not a number", "http://host:eighty/"},
      {"escape with non-hex digits", "ftp://host/%zz/f"},
      {"escape with one hex digit", "ftp://host/%4g"},
      {"escape cut at the end, one digit", "ftp://host/dir/%2"},
      {"lone percent at the end", "ftp://host/f%"},
      {"bad escape in the authority", "ftp://ho%t/"},
      // A line break in any part would end the command that carries it.
      {"CR LF in the password", "ftp://u:pw%0D%0ADELE%20x@host/"},
      {"LF in the user", "ftp://u%0Ax:pw@host/"},
      {"CR in the host", "ftp://ho%0Dst/"},
      {"zero byte in the port's place", "ftp://host%00:21/"},
      {"CR LF in the folder", "ftp://host/pub%0D%0ADELE%20x/file"},
      {"LF in the file name", "ftp://host/pub/f%0Aile"},
      {"zero byte in the file name", "ftp://host/pub/f%00"},
      {"lower-case escape", "ftp://host/pub/a%0d%0aDELE%20b"},
      {"raw line break in an ftp URL", "ftp://host/pub/a\r\nDELE b"},
      {"raw line break in an http URL", "http://host/a\r\nHost: evil"},
      {"raw zero byte in an http URL", std::string("http://host/a\0b", 15)},
  };
  for (const auto& c : cases) {
    TURLData url;
    EXPECT_FALSE(ParseURL(c.text, url)) << c.name << ": " << c.text;
  }
}

TEST(ParseURL, ResetsDefaultsAndLeavesLocalDirAlone) {
  TURLData url;
  url.LocalDir = "/home/me/in/";
  ASSERT_TRUE(ParseURL("http://joe:pw@host:8080/a/b", url));
  ASSERT_TRUE(ParseURL("ftp://other/", url));
  EXPECT_EQ(url.Username, "anonymous");
  EXPECT_EQ(url.Password, kDefaultPassword);
  EXPECT_EQ(url.Port, 21);
  EXPECT_EQ(url.Flags, 0);
  EXPECT_EQ(url.Host, "other");
  EXPECT_EQ(url.RemoteDir, "/");
  EXPECT_EQ(url.FileName, "");
  EXPECT_EQ(url.LocalDir, "/home/me/in/");

  // A failed parse still resets the fields of the first step.
  ASSERT_TRUE(ParseURL("http://joe:pw@host:8080/", url));
  EXPECT_FALSE(ParseURL("nntp://x", url));
  EXPECT_EQ(url.Username, "anonymous");
  EXPECT_EQ(url.Port, 21);
  EXPECT_EQ(url.Flags, 0);
}

TEST(ParseURL, DefaultPasswordIsMailShaped) {
  const std::string pw(kDefaultAnonymousPassword);
  const auto at = pw.find('@');
  ASSERT_NE(at, std::string::npos);
  EXPECT_GT(at, 0u);
  EXPECT_NE(pw.find('.', at), std::string::npos);
  EXPECT_EQ(TURLData().Password, pw);
  EXPECT_EQ(TURLData().Username, "anonymous");
  EXPECT_EQ(TURLData().Port, 21);
}

TEST(DecodeURL, ReplacesEscapesAndRejectsBadOnes) {
  const struct {
    std::string in;
    bool ok;
    std::string out;
  } cases[] = {
      {"", true, ""},
      {"plain/text:@", true, "plain/text:@"},
      {"%41%62", true, "Ab"},
      {"a%2fb%2F", true, "a/b/"},
      {"100%25", true, "100%"},
      {"%2541", true, "%41"},  // decoded once, not twice
      {"%ff%00", true, std::string("\xff\0", 2)},
      {"%", false, ""},
      {"%4", false, ""},
      {"ab%4", false, ""},
      {"%GG", false, ""},
      {"x%4G", false, ""},
      {"%%41", false, ""},
      {"% 41", false, ""},
      {"%+1", false, ""},
  };
  for (const auto& c : cases) {
    std::string text = c.in;
    EXPECT_EQ(DecodeURL(text), c.ok) << c.in;
    // A failed decode leaves the text as it was.
    EXPECT_EQ(text, c.ok ? c.out : c.in) << c.in;
  }
}

}  // namespace

TEST(ParseURL, FtpsAddressesAskForImplicitTlsOnItsPort) {
  const struct {
    std::string text;
    bool parsed;
    bool implicit;
    std::uint16_t port;
  } cases[] = {
      {"ftps://host/pub/", true, true, 990},
      {"FTPS://joe:pw@host:2990/f", true, true, 2990},
      {"ftp://host/pub/", true, false, 21},
      {"ftps://host:99999/", false, true, 0},
      {"ftps://host/a%0D%0ADELE%20x", false, true, 0},
      {"ftpss://host/", false, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TURLData url;
    ASSERT_EQ(ParseURL(c.text, url), c.parsed);
    if (!c.parsed) continue;
    EXPECT_EQ(url.ImplicitTls, c.implicit);
    EXPECT_EQ(url.Port, c.port);
    EXPECT_EQ(url.Host, "host");
    EXPECT_EQ(url.Flags, 0);
  }
  // A parse after an ftps address starts afresh.
  TURLData url;
  ASSERT_TRUE(ParseURL("ftps://host/", url));
  ASSERT_TRUE(ParseURL("ftp://host/", url));
  EXPECT_FALSE(url.ImplicitTls);
}
