#pragma once
// Conversions between a bookmark and what the connect dialog, a URL and a
// running session hold. Pure functions on values; any thread.
#include <optional>
#include <string>
#include <string_view>

#include "bookmarks/bookmark_data.h"
#include "engine/tls_mode.h"
#include "settings/connect_form.h"

namespace drelm::client {

// The connection numbers a bookmark made from a URL takes from the settings.
struct TBookmarkNumbers {
  int ConRetries = 0;
  int ConTimeout = 0;
  int RetryDelay = 0;
  int IdleTimeout = 0;
};

// Numbers are cut to their low 16 bits, as the bookmark file keeps them.
bookmarks::TBookmarkData BookmarkFromConnectValues(const settings::TConnectValues& values);
settings::TConnectValues ConnectValuesFromBookmark(const bookmarks::TBookmarkData& bookmark);

// A bookmark from an ftp:// or http:// URL (host, user, password, remote
// folder, port; the numbers from the settings, no login limit, proxy on);
// none when the text is not a URL the parser accepts (which refuses CR, LF
// and NUL anywhere).
std::optional<bookmarks::TBookmarkData> BookmarkFromURL(std::string_view text,
                                                        const TBookmarkNumbers& numbers);

// A bookmark's TLS choice as the engine names it, and back.
bookmarks::TBookmarkTls BookmarkTls(engine::TTlsMode mode);
engine::TTlsMode EngineTls(bookmarks::TBookmarkTls mode);

// Whether a bookmark may be sent to a server: no CR, LF or NUL in a field
// that reaches the control connection, and a host at all.
bool BookmarkUsable(const bookmarks::TBookmarkData& bookmark);

}  // namespace drelm::client
