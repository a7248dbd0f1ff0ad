#pragma once
// Colours of the logic (0x00BBGGRR) as Qt colours and back.
#include <QColor>

#include "settings/options_form.h"

namespace drelm::gui {

inline QColor ToQColor(settings::TColor color) {
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

inline settings::TColor FromQColor(const QColor& color) {
  return settings::RGBColor(color.red(), color.green(), color.blue());
}

}  // namespace drelm::gui
