#include "gui/file_images.h"

#include <QStyle>

namespace drelm::gui {

namespace {

struct TImage {
  int Index;
  const char* Theme;
  QStyle::StandardPixmap Fallback;
};

// The indexes keep their meanings: 0 the parent folder, 1 a link, 2 a
// folder, 3 a file, 4 a text file, 9 an archive, 12 anything else, and the
// queued jobs: 18 walk a remote folder, 19 download, 20 walk a local folder,
// 21 upload, 28 HTTP, 29 delete a tree.
constexpr TImage kImages[] = {
    {0, "go-up", QStyle::SP_FileDialogToParent},
    {1, "emblem-symbolic-link", QStyle::SP_FileLinkIcon},
    {2, "folder", QStyle::SP_DirIcon},
    {3, "text-x-generic", QStyle::SP_FileIcon},
    {4, "text-x-readme", QStyle::SP_FileDialogContentsView},
    {9, "package-x-generic", QStyle::SP_DriveFDIcon},
    {12, "unknown", QStyle::SP_FileIcon},
    {18, "folder-remote", QStyle::SP_DirLinkIcon},
    {19, "go-down", QStyle::SP_ArrowDown},
    {20, "folder-open", QStyle::SP_DirOpenIcon},
    {21, "go-up", QStyle::SP_ArrowUp},
    {28, "applications-internet", QStyle::SP_DriveNetIcon},
    {29, "edit-delete", QStyle::SP_TrashIcon},
};

}  // namespace

QIcon TFileImages::Image(int index) const {
  auto found = made_.find(index);
  if (found != made_.end()) return found->second;
  QIcon image;
  for (const TImage& entry : kImages) {
    if (entry.Index == index) image = QIcon::fromTheme(entry.Theme, style_->standardIcon(entry.Fallback));
  }
  made_.emplace(index, image);
  return image;
}

}  // namespace drelm::gui
