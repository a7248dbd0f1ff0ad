#pragma once
// The bookmark file ("BOOKMARK.DAT" in the data folder): the whole folder
// tree with the bookmarks of every folder, read whole and written whole.
//
// Layout, numbers little-endian, strings and words as TEnhFileStream writes
// them (strings scrambled):
//   header, 27 bytes: 24, "DrelmFTP Bookmark File.", 0x1A, version (word)
//   then one block per folder in pre-order, 264 bytes: name length (byte),
//   255 name bytes (the rest zero), level (int32, 0 for the top level),
//   number of bookmarks N (int32); after the block its N entries: the
//   strings Hostname, Username, Password, Description, LocalDir, RemoteDir,
//   UsagePassword, the words Port, ConRetries, Timeout, RetryDelay,
//   Idletimeout, MaxLogin and the byte UseProxy.
// Older versions lack fields at the end of each entry: below 4097
// RetryDelay, below 4098 Idletimeout, below 4099 MaxLogin, below 4101
// UseProxy; they take the values of TBookmarkDefaults, 0 and true.
//
// FTP over TLS. A plain bookmark is written as above, byte for byte. A
// bookmark that must not be reached without TLS (required or implicit) has
// its host name followed by NUL and the mode's name ("explicit-required",
// "implicit"): a reader that does not know this refuses the entry, as it
// refuses every host holding NUL, instead of connecting in clear text. A
// bookmark that asks for TLS when the server offers it is marked in its
// folder's block, in the name bytes after the name, which such a reader
// never looks at: "TL" and one bit per bookmark of the folder (bit i%8 of
// byte i/8 for the folder's bookmark i); that reader takes it as a plain
// bookmark, which is what it can do. When the folder's name leaves no room
// for its bit, the bookmark is written with "explicit" after its host name
// like the other two.
//
// Used on the main thread only.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "bookmarks/bookmark_data.h"
#include "bookmarks/enh_file_stream.h"

namespace drelm::bookmarks {

inline constexpr const char* kBookmarkFileName = "BOOKMARK.DAT";
inline constexpr const char* kBookmarkFileCorruptText = "bookmark file corrupt";
inline constexpr std::uint16_t kBookmarkFileVersion = 4101;
inline constexpr std::size_t kBookmarkHeaderSize = 27;
inline constexpr std::size_t kFolderBlockSize = 264;
inline constexpr std::size_t kFolderNameMax = 255;
// Folders nest at most this deep when a file is read: a hostile file could
// otherwise describe a chain as deep as the file is long. A deeper folder
// is placed beside the deepest one instead.
inline constexpr int kMaxFolderLevel = 63;

// A file that is not a bookmark file.
class EBookMarkException : public std::runtime_error {
 public:
  explicit EBookMarkException(const std::string& message) : std::runtime_error(message) {}
};

// The values old files lack: the low 16 bits of the RetryDelay and
// IdleTimeout settings.
struct TBookmarkDefaults {
  std::uint16_t RetryDelay = 0;
  std::uint16_t Idletimeout = 0;
};

struct TBookmarkLoadResult {
  // The file was there and could be opened.
  bool Opened = false;
  // Entries left out because a field that reaches the server (host, user,
  // password, remote folder) holds CR, LF or NUL.
  int Refused = 0;
};

// Empties the tree, then reads the file into it. A missing file or one that
// cannot be opened leaves the tree empty without an error. A wrong header
// throws EBookMarkException (kBookmarkFileCorruptText) with nothing loaded;
// an entry cut short throws EStreamError ("eof") with every folder and
// bookmark before the cut kept in the tree.
TBookmarkLoadResult LoadBookmarkFile(const std::string& fileName, TBookmarkTree& tree,
                                     const TBookmarkDefaults& defaults);

// Writes the whole tree with the current version to a temporary file and
// puts it in place (mode 0600). Throws EStreamError when the file cannot be
// made or written; the old file then stays as it was.
void SaveBookmarkFile(const std::string& fileName, const TBookmarkTree& tree, TSaveFault fault = {});

// True when the text holds CR, LF or NUL.
bool HoldsLineBreak(const std::string& text);

}  // namespace drelm::bookmarks
