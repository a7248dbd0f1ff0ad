#pragma once
// TOptionsForm: the logic of the options dialog ("Options"). Eight pages of
// controls; most are bound to settings (the settings module binds them), the
// rest are read by the settings' handlers. Created once at start-up and
// reused. Main thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "forms/form.h"
#include "settings/caption_colors.h"
#include "settings/options_form_names.h"

namespace drelm::settings {

struct TFontChoice {
  std::string Name;
  int Size = 0;  // points
};

// The chooser dialogs the options dialog opens; tests script them.
class TOptionsChoosers {
 public:
  virtual ~TOptionsChoosers() = default;
  virtual std::optional<TFontChoice> ChooseFont(const TFontChoice& current) = 0;
  virtual std::optional<TColor> ChooseColor(TColor current) = 0;
  // "Wave Files|*.wav", the file must exist, starting in `folder`.
  virtual std::optional<std::string> ChooseWaveFile(const std::string& folder) = 0;
  virtual std::optional<std::string> ChooseFolder(const std::string& title, const std::string& start) = 0;
};

class TOptionsForm : public forms::TForm {
 public:
  TOptionsForm();

  TOptionsChoosers* Choosers = nullptr;
  // Where the wave file chooser starts.
  std::string WaveFolder;
  // Read when the dialog is shown (the samples and the dialog's own caption
  // bar take them) and told on Accept.
  std::function<TCaptionColors()> MainCaptionColors;
  std::function<void(const TCaptionColors&)> OnAcceptColors;

  // The font of the sample label "Main Window Font".
  const TFontChoice& SampleFont() const { return sampleFont_; }
  // The sample label takes the font and its caption becomes "%s, %d".
  void SetSampleFont(const TFontChoice& font);

  TColor SampleColor(int index) const;  // 0 first, 1 second, 2 text
  void SetSampleColor(int index, TColor color);

  // The firewall radio buttons set the proxy fields' enabled states.
  void UpdateProxyFields();

  // Shows the dialog modally (samples refreshed first) and returns the result.
  int Execute();

  // The sound rows: check box, file field, "..." button.
  struct TSoundRow {
    const char* CheckBox;
    const char* Edit;
    const char* Button;
  };
  static const TSoundRow kSoundRows[5];

 private:
  void Build();
  void Wire();

  TFontChoice sampleFont_{"MS Sans Serif", 8};
  TColor samples_[3] = {0, 0, 0};
};

}  // namespace drelm::settings
