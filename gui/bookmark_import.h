#pragma once
// Reads the XML site-manager export of other desktop FTP clients into
// bookmark folders: <Servers> holding <Server> entries (Host, Port, User,
// Pass, with encoding="base64" or plain, RemoteDir, Name) inside nested
// <Folder> elements whose own text is the folder's name. Unknown elements
// are skipped. Qt's XML reader does the parsing. GUI thread only.
#include <QString>
#include <string>

#include "bookmarks/bookmark_data.h"

namespace drelm::gui {

// Files larger than this are refused before they are read.
inline constexpr qint64 kImportFileMax = 16 * 1024 * 1024;
// The top-level folder that takes the servers outside any folder.
inline constexpr const char* kImportedFolderName = "Imported";

struct TImportResult {
  bool Ok = false;
  // Why the file was refused, with its line number where the XML is broken.
  std::string Error;
  int Servers = 0;
  // Servers left out: no host, or a field that would reach the server with
  // CR, LF or NUL in it.
  int Refused = 0;
};

// Reads the file into new top-level folders of `tree`, after its own. A file
// that cannot be read or is not well-formed XML adds nothing.
TImportResult ImportSiteManagerFile(const QString& fileName, bookmarks::TBookmarkTree& tree);
// The same on XML text already in memory.
TImportResult ImportSiteManagerXml(const QByteArray& xml, bookmarks::TBookmarkTree& tree);

}  // namespace drelm::gui
