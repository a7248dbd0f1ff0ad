#pragma once
// Properties of ParseURL and DecodeURL that hold for any input. Shared by the
// libFuzzer target and the bounded random-input test.
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/command_text.h"
#include "engine/job_kinds.h"
#include "engine/url_data.h"

namespace drelm::fuzz {

namespace parse_url_detail {

inline bool HasUpperAscii(std::string_view s) {
  for (char c : s)
    if (c >= 'A' && c <= 'Z') return true;
  return false;
}

inline bool StartsWithNoCase(std::string_view s, std::string_view upperPrefix) {
  if (s.size() < upperPrefix.size()) return false;
  for (std::size_t i = 0; i < upperPrefix.size(); ++i) {
    const char c = (s[i] >= 'a' && s[i] <= 'z') ? static_cast<char>(s[i] - 32) : s[i];
    if (c != upperPrefix[i]) return false;
  }
  return true;
}

inline std::string EncodeEveryByte(std::string_view s) {
  static constexpr char kHex[] = "0123456789aBcDeF";  // mixed case on purpose
  std::string out;
  for (char c : s) {
    const auto b = static_cast<unsigned char>(c);
    out += '%';
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

inline bool SameParse(const engine::TURLData& a, const engine::TURLData& b) {
  return a.Host == b.Host && a.Username == b.Username && a.Password == b.Password && a.Port == b.Port &&
         a.Flags == b.Flags && a.RemoteDir == b.RemoteDir && a.FileName == b.FileName;
}

}  // namespace parse_url_detail

// Returns nullptr when every property holds, else a description of the first
// one that does not.
inline const char* CheckParseURL(std::string_view input) {
  using namespace parse_url_detail;
  using engine::TURLData;
  const std::string text(input);

  // DecodeURL: failure leaves the text alone; success drops two bytes per "%".
  std::string decoded = text;
  const bool decodes = engine::DecodeURL(decoded);
  if (!decodes && decoded != text) return "DecodeURL changed the text although it failed";
  if (decodes) {
    std::size_t percents = 0;
    for (char c : text) percents += c == '%';
    if (decoded.size() != text.size() - 2 * percents) return "DecodeURL result has the wrong length";
  }
  // Any bytes survive a round trip through escapes.
  std::string roundTrip = EncodeEveryByte(text);
  if (!engine::DecodeURL(roundTrip) || roundTrip != text) return "escape round trip lost bytes";

  const std::string kLocalMark = "\x01local";
  TURLData url;
  url.LocalDir = kLocalMark;
  const bool parsed = engine::ParseURL(text, url);
  if (url.LocalDir != kLocalMark) return "ParseURL touched LocalDir";

  const bool isFTP = StartsWithNoCase(text, "FTP://");
  const bool isHTTP = StartsWithNoCase(text, "HTTP:/");
  if (!isFTP && !isHTTP) return parsed ? "ParseURL accepted a text without ftp:// or http:/" : nullptr;
  if (isFTP && !decodes && parsed) return "ParseURL accepted an ftp URL with a bad escape";
  if (!parsed) return nullptr;

  if (url.Flags != (isHTTP ? engine::jfHTTP : 0)) return "Flags do not match the scheme";
  // Every part may end up inside a command: none holds a line break.
  for (const std::string* part : {&url.Host, &url.Username, &url.Password, &url.RemoteDir, &url.FileName})
    if (engine::HoldsCommandBreak(*part)) return "a parsed part holds CR, LF or NUL";
  if (HasUpperAscii(url.Host)) return "Host is not lower case";
  if (url.Host.find_first_of(":/") != std::string::npos) return "Host holds ':' or '/'";
  // In an ftp URL, user and password may hold delimiters only where they
  // were written encoded; an http URL is not decoded at all.
  if (isHTTP || text.find('%') == std::string_view::npos) {
    if (url.Username.find_first_of(":/@") != std::string::npos) return "Username holds ':', '/' or '@'";
    if (url.Password != engine::kDefaultAnonymousPassword &&
        url.Password.find_first_of("/@") != std::string::npos)
      return "Password from the URL holds '/' or '@'";
  }
  if (url.FileName.find('/') != std::string::npos) return "FileName holds '/'";
  if (!url.RemoteDir.empty() && (url.RemoteDir.front() != '/' || url.RemoteDir.back() != '/'))
    return "RemoteDir does not start and end with '/'";
  if (url.RemoteDir.empty() && !url.FileName.empty()) return "FileName without RemoteDir";

  // Whatever the record held before does not matter.
  TURLData again;
  again.Host = "x";
  again.Username = "u";
  again.Password = "p";
  again.Port = 1;
  again.Flags = 0xff;
  again.RemoteDir = "/r/";
  again.FileName = "f";
  if (!engine::ParseURL(text, again) || !SameParse(url, again)) return "ParseURL depends on the old record";
  return nullptr;
}

}  // namespace drelm::fuzz
