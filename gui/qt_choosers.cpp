/*
 * Each chooser opens a blocking standard Qt dialog over parent_, converts between the logic's
 * types and Qt's, and returns nullopt when the user cancels.
 */
#include "gui/qt_choosers.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>

#include "gui/form_binder.h"
#include "gui/qt_colors.h"

namespace drelm::gui {

std::optional<settings::TFontChoice> TQtChoosers::ChooseFont(const settings::TFontChoice& current) {
  bool ok = false;
  // Only family and point size go in and come back; a font sized in pixels gives a pointSize of
  // -1.
  const QFont font = QFontDialog::getFont(&ok, QFont(ToQString(current.Name), current.Size), parent_);
  if (!ok) return std::nullopt;
  return settings::TFontChoice{FromQString(font.family()), font.pointSize()};
}

std::optional<settings::TColor> TQtChoosers::ChooseColor(settings::TColor current) {
  const QColor color = QColorDialog::getColor(ToQColor(current), parent_);
  // A cancelled colour dialog yields an invalid QColor.
  if (!color.isValid()) return std::nullopt;
  return FromQColor(color);
}

std::optional<std::string> TQtChoosers::ChooseWaveFile(const std::string& folder) {
  const QString file =
      QFileDialog::getOpenFileName(parent_, QString(), ToQString(folder), "Wave Files (*.wav)");
  // A cancelled file or folder dialog returns an empty path.
  if (file.isEmpty()) return std::nullopt;
  return FromQString(file);
}

std::optional<std::string> TQtChoosers::ChooseFolder(const std::string& title, const std::string& start) {
  const QString folder = QFileDialog::getExistingDirectory(parent_, ToQString(title), ToQString(start));
  if (folder.isEmpty()) return std::nullopt;
  return FromQString(folder);
}

}  // namespace drelm::gui
