/*
 * Imports a site-manager XML export in two stages: TImporter streams the XML into a separate
 * scratch tree, and only when the whole document parses are that tree's top-level folders moved
 * into the caller's tree. Nested Folder elements become folders, Server elements are read by
 * ReadServer and filtered by Usable, and servers outside any folder share one top-level folder.
 * ImportSiteManagerFile adds an open and a size check before the same path.
 */
#include "gui/bookmark_import.h"

#include <QFile>
#include <QXmlStreamReader>
#include <algorithm>
#include <memory>
#include <vector>

#include "bookmarks/bookmark_file.h"
#include "gui/form_binder.h"

namespace drelm::gui {

namespace {

constexpr std::uint16_t kDefaultPort = 21;

// Reads one <Server> element; the reader stands on its start.
bookmarks::TBookmarkData ReadServer(QXmlStreamReader& xml) {
  bookmarks::TBookmarkData b;
  b.Port = kDefaultPort;
  b.UseProxy = false;
  while (xml.readNextStartElement()) {
    const auto name = xml.name();
    if (name == u"Host") {
      b.Hostname = FromQString(xml.readElementText().trimmed());
    } else if (name == u"Port") {
      bool ok = false;
      const int port = xml.readElementText().trimmed().toInt(&ok);
      // A port that is not a number or lies outside 1..65535 falls back to 21; "0" and "70000"
      // both give 21.
      b.Port = ok && port >= 1 && port <= 65535 ? static_cast<std::uint16_t>(port) : kDefaultPort;
    } else if (name == u"User") {
      b.Username = FromQString(xml.readElementText());
    } else if (name == u"Pass") {
      // Only the attribute value base64 selects decoding; any other value, or none, keeps the text
      // as written.
      const bool base64 = xml.attributes().value("encoding") == u"base64";
      const QString text = xml.readElementText();
      b.Password = base64 ? QByteArray::fromBase64(text.toLatin1()).toStdString() : FromQString(text);
    } else if (name == u"RemoteDir") {
      b.RemoteDir = FromQString(xml.readElementText());
    } else if (name == u"Name") {
      b.Description = FromQString(xml.readElementText());
    } else {
      xml.skipCurrentElement();
    }
  }
  if (b.Description.empty()) b.Description = b.Hostname;
  return b;
}

bool Usable(const bookmarks::TBookmarkData& b) {
  // An empty host is refused, as are CR, LF or NUL in the fields that are sent to the server; the
  // description is not checked here.
  return !b.Hostname.empty() && !bookmarks::HoldsLineBreak(b.Hostname) &&
         !bookmarks::HoldsLineBreak(b.Username) && !bookmarks::HoldsLineBreak(b.Password) &&
         !bookmarks::HoldsLineBreak(b.RemoteDir);
}

// Builds the folders in a tree of their own first, so that a broken file
// adds nothing.
class TImporter {
 public:
  explicit TImporter(QXmlStreamReader& xml) : xml_(xml) {}

  TImportResult Run(bookmarks::TBookmarkTree& built) {
    TImportResult result;
    // The folder of each open <Folder> element, and of the servers outside any.
    std::vector<bookmarks::TBookmarkFolder*> open;
    bookmarks::TBookmarkFolder* loose = nullptr;
    // One entry per open element other than Server, true for Folder, so an end tag can tell
    // whether it closes a folder. ReadServer consumes a Server's end tag itself.
    std::vector<bool> isFolder;
    while (!xml_.atEnd()) {
      const auto token = xml_.readNext();
      if (token == QXmlStreamReader::StartElement) {
        if (xml_.name() == u"Folder") {
          bookmarks::TBookmarkFolder* parent = open.empty() ? &built.Root() : open.back();
          // Once more than kMaxFolderLevel folders are open, a new folder is added beside the
          // deepest one instead of inside it, so the depth stops growing.
          if (static_cast<int>(open.size()) > bookmarks::kMaxFolderLevel) parent = open.back()->Parent;
          // Added with an empty name; the folder's first non-blank text names it, and its end tag
          // falls back to kImportedFolderName.
          bookmarks::TBookmarkFolder& folder = parent->AddChild(std::string());
          open.push_back(&folder);
          isFolder.push_back(true);
        } else if (xml_.name() == u"Server") {
          bookmarks::TBookmarkData b = ReadServer(xml_);
          if (xml_.hasError()) break;
          if (!Usable(b)) {
            ++result.Refused;
            continue;
          }
          bookmarks::TBookmarkFolder* target = open.empty() ? nullptr : open.back();
          if (target == nullptr) {
            // Created only for the first loose server, so a file without any gets no extra folder.
            if (loose == nullptr) loose = &built.AddTopLevel(kImportedFolderName);
            target = loose;
          }
          target->Bookmarks.push_back(std::move(b));
          ++result.Servers;
        } else {
          isFolder.push_back(false);
        }
      } else if (token == QXmlStreamReader::EndElement) {
        if (!isFolder.empty()) {
          if (isFolder.back()) {
            if (open.back()->Name.empty()) open.back()->Name = kImportedFolderName;
            open.pop_back();
          }
          isFolder.pop_back();
        }
      } else if (token == QXmlStreamReader::Characters && !open.empty() && !isFolder.empty() &&
                 isFolder.back() && open.back()->Name.empty()) {
        // A folder's name is its first text of its own.
        std::string name = FromQString(xml_.text().toString().trimmed());
        // Characters that would break a line are blanked before the name is cut to kFolderNameMax.
        std::replace_if(
            name.begin(), name.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; }, ' ');
        open.back()->Name = name.substr(0, bookmarks::kFolderNameMax);
      }
    }
    if (xml_.hasError()) {
      result.Error = "line " + std::to_string(xml_.lineNumber()) + ": " + FromQString(xml_.errorString());
      return result;
    }
    result.Ok = true;
    return result;
  }

 private:
  QXmlStreamReader& xml_;
};

}  // namespace

TImportResult ImportSiteManagerXml(const QByteArray& bytes, bookmarks::TBookmarkTree& tree) {
  QXmlStreamReader xml(bytes);
  bookmarks::TBookmarkTree built;
  TImportResult result = TImporter(xml).Run(built);
  if (!result.Ok) return result;
  // Moving each owning pointer reparents its folder onto the caller's root, after the folders
  // already there; the emptied entries are then cleared from the scratch root.
  for (auto& folder : built.Root().Children) {
    folder->Parent = &tree.Root();
    tree.Root().Children.push_back(std::move(folder));
  }
  built.Root().Children.clear();
  return result;
}

TImportResult ImportSiteManagerFile(const QString& fileName, bookmarks::TBookmarkTree& tree) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return {false, "Cannot open file " + FromQString(fileName), 0, 0};
  // The size is checked before reading, and the read is capped at the same limit.
  if (file.size() > kImportFileMax) return {false, "The file is too large to be a site list", 0, 0};
  return ImportSiteManagerXml(file.read(kImportFileMax), tree);
}

}  // namespace drelm::gui
