#pragma once
// The pictures of the bookmark manager: the folder of the tree, and a plain
// and a secured bookmark in two sets, large for the list's icon view and
// small for its detail view. Each picture is one QIcon holding both sizes;
// a view draws the size its icon size asks for. Made from the desktop's icon
// theme with the style's own pictures as fallback; the secured bookmark
// carries a warning badge in its corner. GUI thread only.
#include <QIcon>
#include <QSize>

class QStyle;

namespace drelm::gui {

inline constexpr QSize kLargeBookmarkImage{32, 32};
inline constexpr QSize kSmallBookmarkImage{16, 16};

class TBookmarkImages {
 public:
  explicit TBookmarkImages(const QStyle& style);

  const QIcon& Folder() const { return folder_; }
  // The list row's picture by the row's image index (0 plain, 2 secured).
  const QIcon& Bookmark(int image) const { return image == 2 ? secured_ : plain_; }

 private:
  QIcon folder_;
  QIcon plain_;
  QIcon secured_;
};

}  // namespace drelm::gui
