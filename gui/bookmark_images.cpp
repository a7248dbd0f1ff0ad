#include "gui/bookmark_images.h"

#include <QPainter>
#include <QPixmap>
#include <QStyle>

namespace drelm::gui {

namespace {

// `source` at exactly `size`: a picture the theme or style has only in a
// smaller size is scaled up.
QPixmap AtSize(const QIcon& source, const QSize& size) {
  QPixmap picture = source.pixmap(size);
  if (picture.isNull() || picture.size() == size) return picture;
  return picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// Both sizes of `source`, each drawn at its own size.
QIcon TwoSizes(const QIcon& source) {
  QIcon icon;
  for (const QSize& size : {kSmallBookmarkImage, kLargeBookmarkImage}) icon.addPixmap(AtSize(source, size));
  return icon;
}

// `base` with `badge` over its lower right quarter (a little more at the
// small size, where a quarter would be too small to read).
QIcon WithBadge(const QIcon& base, const QIcon& badge) {
  QIcon icon;
  for (const QSize& size : {kSmallBookmarkImage, kLargeBookmarkImage}) {
    QPixmap picture = AtSize(base, size);
    const int side = size.width() <= 16 ? size.width() * 5 / 8 : size.width() / 2;
    QPainter painter(&picture);
    painter.drawPixmap(picture.width() - side, picture.height() - side, AtSize(badge, QSize(side, side)));
    painter.end();
    icon.addPixmap(picture);
  }
  return icon;
}

}  // namespace

TBookmarkImages::TBookmarkImages(const QStyle& style)
    : folder_(TwoSizes(QIcon::fromTheme("folder", style.standardIcon(QStyle::SP_DirIcon)))),
      plain_(TwoSizes(QIcon::fromTheme("network-server", style.standardIcon(QStyle::SP_DriveNetIcon)))),
      secured_(WithBadge(
          plain_, QIcon::fromTheme("changes-prevent", style.standardIcon(QStyle::SP_MessageBoxWarning)))) {}

}  // namespace drelm::gui
