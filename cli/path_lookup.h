#pragma once
// What a path names on an FTP server, found out with the commands every
// server has: change into the path, and when that is refused, list the
// folder above it and look for the name there. Main thread.
#include <string>

#include "cli/main_connection.h"
#include "engine/dir_list_entry.h"
#include "engine/url_data.h"

namespace drelm::cli {

enum class TPathKind {
  Folder,        // entered: the connection is in it now
  ClosedFolder,  // listed as a folder above, but refused entry
  File,          // listed as a file (or a link) above
  Missing,       // the folder above was listed, without the name
  Unknown,       // refused entry, and the folder above could not be entered or listed
};

struct TPathLookup {
  // Lost or Interrupted: Kind says nothing, Problem says why.
  TStepEnd End = TStepEnd::Done;
  TPathKind Kind = TPathKind::Unknown;
  engine::TDirListEntry Entry;  // a File's entry in the listing above
  // The server's answer to entering the path (unless Folder), or why the
  // connection was lost.
  std::string Problem;
};

// The path of a URL, parent folder and name, on a logged-on connection.
// `parent` ends with "/" ("/" for the top); `name` is not empty.
TPathLookup LookUpPath(TMainConnection& connection, const std::string& parent, const std::string& name);

// Looks up the paths of URLs on their servers. An interface, so that what is
// planned from the answers can be tried without a server.
class TPathLookups {
 public:
  virtual ~TPathLookups() = default;
  // The URL's RemoteDir and FileName (not empty). Throws std::runtime_error
  // when nobody can log on as the URL's user (a usage error).
  virtual TPathLookup LookUp(const engine::TURLData& url) = 0;
  // The folder the server puts the URL's user in after log-on ("/home/u/"),
  // from its answer to PWD. Done with `folder` not empty, or else `problem`
  // says why. Throws as LookUp.
  virtual TStepEnd LogOnFolder(const engine::TURLData& url, std::string& folder, std::string& problem) = 0;
};

}  // namespace drelm::cli
