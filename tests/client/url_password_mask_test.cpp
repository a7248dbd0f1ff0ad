// URLs are logged with their passwords masked, at exactly the place where
// the URL parser finds the password.
#include "client/url_password_mask.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/url_data.h"

using drelm::client::MaskURLPassword;

namespace {

TEST(URLPasswordMask, ThePasswordIsMaskedWhereTheParserFindsIt) {
  struct TCase {
    const char* URL;
    const char* Masked;
  } const cases[] = {
      {"ftp://bob:s3cret@files.example.org/pub/", "ftp://bob:*****@files.example.org/pub/"},
      {"FTP://bob:s3cret@files.example.org:2121/a.bin", "FTP://bob:*****@files.example.org:2121/a.bin"},
      {"ftp://bob:s3:cr%40et@files.example.org", "ftp://bob:*****@files.example.org"},
      {"ftp://bob:pw%0D%0ADELE%20x@files.example.org/", "ftp://bob:*****@files.example.org/"},
      {"ftp://:only-password@files.example.org/", "ftp://:*****@files.example.org/"},
      {"ftp://bob:@files.example.org/", "ftp://bob:*****@files.example.org/"},
      {"ftp://bob:a@b@files.example.org/", "ftp://bob:*****@b@files.example.org/"},
      {"http://web:pass@www.example.org/index.html", "http://web:*****@www.example.org/index.html"},
      {"HTTP:/xweb:pass@www.example.org/", "HTTP:/xweb:*****@www.example.org/"},
      // Nothing to mask.
      {"ftp://bob@files.example.org/pub/", "ftp://bob@files.example.org/pub/"},
      {"ftp://files.example.org/pub/a:b@c", "ftp://files.example.org/pub/a:b@c"},
      {"ftp://files.example.org:21/", "ftp://files.example.org:21/"},
      {"files.example.org", "files.example.org"},
      {"ftp://", "ftp://"},
      {"", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.URL);
    const std::string masked = MaskURLPassword(c.URL);
    EXPECT_EQ(masked, c.Masked);
    // The masked URL reads as the original one with "*****" for a password
    // the parser took from it.
    drelm::engine::TURLData original, shown;
    if (!drelm::engine::ParseURL(c.URL, original)) continue;
    ASSERT_TRUE(drelm::engine::ParseURL(masked, shown));
    EXPECT_EQ(shown.Host, original.Host);
    EXPECT_EQ(shown.Username, original.Username);
    EXPECT_EQ(shown.Port, original.Port);
    EXPECT_EQ(shown.RemoteDir + shown.FileName, original.RemoteDir + original.FileName);
    const bool hadPassword = std::string(c.URL) != c.Masked;
    EXPECT_EQ(shown.Password, hadPassword ? "*****" : original.Password);
  }
}

}  // namespace
