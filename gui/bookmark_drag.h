#pragma once
// What a drag in the bookmark manager carries: whether a folder of the tree
// or rows of the list are on the way, in a type of our own with the process
// that made it. The dragged items themselves stay with the manager's logic,
// which noted its selected folder when the drag started. GUI thread only.
#include <optional>

#include "bookmarks/bookmark_manager_form.h"

class QMimeData;

namespace drelm::gui {

inline constexpr const char* kBookmarkDragMimeType = "application/x-drelmftp-bookmarks";

QMimeData* MakeBookmarkDragData(bookmarks::TBookmarkDrag kind);
// The kind of a drag this process started; none for anything else.
std::optional<bookmarks::TBookmarkDrag> BookmarkDragKind(const QMimeData& data);

}  // namespace drelm::gui
