#pragma once
// ftp:// and http:// addresses: the parsed record and its parser. Pure
// functions on values; any thread.
#include <cstdint>
#include <string>
#include <string_view>

namespace drelm::engine {

// The password given for an anonymous logon unless a URL names another one.
inline constexpr std::string_view kDefaultAnonymousPassword = "drelmftp@example.com";
inline constexpr std::string_view kAnonymousUser = "anonymous";
inline constexpr std::uint16_t kDefaultFTPPort = 21;
inline constexpr std::uint16_t kDefaultHTTPPort = 80;

struct TURLData {
  std::string Host;  // lower case
  std::string Username{kAnonymousUser};
  std::string Password{kDefaultAnonymousPassword};
  std::uint16_t Port = kDefaultFTPPort;
  std::uint8_t Flags = 0;    // jfHTTP for an http:// URL
  bool ImplicitTls = false;  // an ftps:// URL: TLS from the first byte, port 990 unless given
  std::string LocalDir;      // for a job made from the URL; ParseURL leaves it alone
  std::string RemoteDir;     // path up to and including its last "/"
  std::string FileName;      // path after its last "/"
};

// Replaces every "%XX" escape (two hexadecimal digits, either case) by the byte
// it names. A "%" that is not followed by two hexadecimal digits, including one
// too close to the end of the text, is a bad escape: the function then returns
// false and leaves the text as it was.
bool DecodeURL(std::string& text);

// Fills `url` from an ftp://, ftps:// or http:// address and returns true; returns false
// for any other text. The scheme is matched without regard to case. An ftp
// address is percent-decoded: its user information (before the first "@" of
// the part up to the first "/") is cut off and split at its first ":" before
// its two halves are decoded, so encoded delimiters stay inside user name and
// password; the rest is decoded as a whole and then split into host, port and
// path. An http address is taken as it stands (and its second slash is
// assumed, not checked). No ":" in the user information gives an empty
// password. A port after ":" must be one or more decimal digits with a
// value of at most 65535; anything else (empty, signed, too large), like a bad
// escape, fails the parse, and so does a CR, LF or zero byte anywhere in
// the address, encoded or not (it would reach a command line: HoldsCommandBreak).
// An ftps:// address is read as an ftp:// one, with ImplicitTls set and port
// 990 unless it names one.
// On false the record holds the defaults (anonymous user, default password,
// port 21, no flags) plus whatever was parsed before the failure: do not use it.
// Never throws on any input.
bool ParseURL(const std::string& text, TURLData& url);

}  // namespace drelm::engine
