#pragma once
// The window's file image list ("FileImages"): the picture of each icon
// index the logic gives a list row (folders, files, archives, queued jobs of
// each kind ...), taken from the desktop's icon theme with the style's own
// pictures as fallback. GUI thread only.
#include <QIcon>
#include <map>

class QStyle;

namespace drelm::gui {

class TFileImages {
 public:
  explicit TFileImages(const QStyle* style) : style_(style) {}
  // The picture of `index`; an empty one for -1 and unknown indexes.
  QIcon Image(int index) const;

 private:
  const QStyle* style_;
  mutable std::map<int, QIcon> made_;
};

}  // namespace drelm::gui
