#pragma once
// Colours as the settings keep them, the three colours of a gradient caption
// bar, and the view side of a dialog's caption bar. Main thread only.
#include <cstdint>

#include "forms/form.h"

namespace drelm::settings {

// A colour as the window toolkit of the settings stores it: 0x00BBGGRR.
using TColor = std::uint32_t;

inline TColor RGBColor(int red, int green, int blue) {
  return static_cast<TColor>(red) | (static_cast<TColor>(green) << 8) | (static_cast<TColor>(blue) << 16);
}

// The main window's caption bar colours, which the dialogs copy.
struct TCaptionColors {
  TColor First = 0;
  TColor Second = 0;
  TColor Text = 0;
};

// The colours the caption bars start with (and the splash window keeps).
inline constexpr TCaptionColors kDefaultCaptionColors{0x00FF8000, 0x003E1F00, 0x00FFFFFF};

// The name of the gradient caption bar element in every window that has one.
inline constexpr const char* kCaptionBarElement = "GradientCaption1";

// Implemented by the view of a dialog that draws a gradient caption bar.
class TCaptionBarView {
 public:
  virtual ~TCaptionBarView() = default;
  virtual void SetCaptionColors(const TCaptionColors& colors) = 0;
};

// Gives the form's caption bar the colours, when the form has a caption bar
// and its view draws one.
inline void ShowCaptionColors(forms::TForm& form, const TCaptionColors& colors) {
  if (!form.Has(kCaptionBarElement)) return;
  if (auto* bar = dynamic_cast<TCaptionBarView*>(form.View())) bar->SetCaptionColors(colors);
}

}  // namespace drelm::settings
