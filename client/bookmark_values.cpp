/*
 * Copies fields between bookmarks and connect-dialog values, builds a bookmark from a parsed URL,
 * and maps the TLS choice between the two enums by its number. Only the direction toward the
 * bookmark narrows numbers.
 */
#include "client/bookmark_values.h"

#include "engine/command_text.h"
#include "engine/job_kinds.h"
#include "engine/url_data.h"

namespace drelm::client {

namespace {

// The TLS conversions below cast by number, so the four values must stand at the same numbers in
// both enums; if either enum changes, the build stops here.
static_assert(static_cast<int>(bookmarks::btPlain) == engine::tmPlain);
static_assert(static_cast<int>(bookmarks::btExplicitIfOffered) == engine::tmExplicitIfOffered);
static_assert(static_cast<int>(bookmarks::btExplicitRequired) == engine::tmExplicitRequired);
static_assert(static_cast<int>(bookmarks::btImplicit) == engine::tmImplicit);

// Keeps only the low 16 bits: 70000 becomes 4464 (70000 - 65536).
std::uint16_t Low16(std::int64_t value) { return static_cast<std::uint16_t>(value & 0xFFFF); }

}  // namespace

bookmarks::TBookmarkData BookmarkFromConnectValues(const settings::TConnectValues& values) {
  bookmarks::TBookmarkData b;
  b.Hostname = values.Hostname;
  b.Username = values.Username;
  b.Password = values.Password;
  b.LocalDir = values.LocalDir;
  b.RemoteDir = values.RemoteDir;
  b.Port = values.Port;
  b.ConRetries = values.ConRetries;
  b.Timeout = Low16(values.Timeout);
  b.RetryDelay = Low16(values.RetryDelay);
  b.Idletimeout = Low16(values.Idletimeout);
  b.MaxLogin = values.MaxLogin;
  b.UseProxy = values.UseProxy;
  b.Tls = BookmarkTls(values.Tls);
  return b;
}

settings::TConnectValues ConnectValuesFromBookmark(const bookmarks::TBookmarkData& bookmark) {
  settings::TConnectValues v;
  v.Hostname = bookmark.Hostname;
  v.Username = bookmark.Username;
  v.Password = bookmark.Password;
  v.LocalDir = bookmark.LocalDir;
  v.RemoteDir = bookmark.RemoteDir;
  v.Port = bookmark.Port;
  v.ConRetries = bookmark.ConRetries;
  // This direction copies the bookmark's numbers without any cut.
  v.Timeout = bookmark.Timeout;
  v.RetryDelay = bookmark.RetryDelay;
  v.Idletimeout = bookmark.Idletimeout;
  v.MaxLogin = bookmark.MaxLogin;
  v.UseProxy = bookmark.UseProxy;
  v.Tls = EngineTls(bookmark.Tls);
  return v;
}

std::optional<bookmarks::TBookmarkData> BookmarkFromURL(std::string_view text,
                                                        const TBookmarkNumbers& numbers) {
  engine::TURLData url;
  if (!engine::ParseURL(std::string(text), url)) return std::nullopt;
  bookmarks::TBookmarkData b;
  b.Hostname = url.Host;
  b.Username = url.Username;
  b.Password = url.Password;
  b.RemoteDir = url.RemoteDir;
  b.Port = url.Port;
  b.ConRetries = Low16(numbers.ConRetries);
  b.Timeout = Low16(numbers.ConTimeout);
  b.RetryDelay = Low16(numbers.RetryDelay);
  b.Idletimeout = Low16(numbers.IdleTimeout);
  b.MaxLogin = 0;
  b.UseProxy = true;
  // A new ftp:// bookmark asks for TLS when the server offers it.
  if (url.ImplicitTls)
    b.Tls = bookmarks::btImplicit;
  else if ((url.Flags & engine::jfHTTP) == 0)
    b.Tls = bookmarks::btExplicitIfOffered;
  return b;
}

bookmarks::TBookmarkTls BookmarkTls(engine::TTlsMode mode) {
  // An engine mode beyond tmImplicit becomes btPlain instead of being cast to a bookmark value
  // with no name.
  return mode <= engine::tmImplicit ? static_cast<bookmarks::TBookmarkTls>(mode) : bookmarks::btPlain;
}

engine::TTlsMode EngineTls(bookmarks::TBookmarkTls mode) {
  // In the same way, a bookmark value beyond btImplicit becomes tmPlain.
  return mode <= bookmarks::btImplicit ? static_cast<engine::TTlsMode>(mode) : engine::tmPlain;
}

bool BookmarkUsable(const bookmarks::TBookmarkData& b) {
  // An empty user, password or folder passes; only the host must be non-empty.
  return !b.Hostname.empty() && !engine::HoldsCommandBreak(b.Hostname) &&
         !engine::HoldsCommandBreak(b.Username) && !engine::HoldsCommandBreak(b.Password) &&
         !engine::HoldsCommandBreak(b.RemoteDir) && !engine::HoldsCommandBreak(b.LocalDir);
}

}  // namespace drelm::client
