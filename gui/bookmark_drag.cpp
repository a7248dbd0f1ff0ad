#include "gui/bookmark_drag.h"

#include <QCoreApplication>
#include <QMimeData>

namespace drelm::gui {

namespace {

// The drag names the process that started it, so that a drag from another
// instance of the program is not taken for ours.
QByteArray Owner() { return QByteArray::number(QCoreApplication::applicationPid()) + "\n"; }

QByteArray KindText(bookmarks::TBookmarkDrag kind) {
  return kind == bookmarks::TBookmarkDrag::Folder ? "folder" : "bookmarks";
}

}  // namespace

QMimeData* MakeBookmarkDragData(bookmarks::TBookmarkDrag kind) {
  auto* data = new QMimeData();
  data->setData(kBookmarkDragMimeType, Owner() + KindText(kind));
  return data;
}

std::optional<bookmarks::TBookmarkDrag> BookmarkDragKind(const QMimeData& data) {
  if (!data.hasFormat(kBookmarkDragMimeType)) return std::nullopt;
  const QByteArray bytes = data.data(kBookmarkDragMimeType);
  for (bookmarks::TBookmarkDrag kind :
       {bookmarks::TBookmarkDrag::Folder, bookmarks::TBookmarkDrag::Bookmarks})
    if (bytes == Owner() + KindText(kind)) return kind;
  return std::nullopt;
}

}  // namespace drelm::gui
