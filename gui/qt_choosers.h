#pragma once
// The font, colour, file and folder choosers of the options dialog, as the
// platform's standard dialogs. GUI thread only.
#include "settings/options_form.h"

class QWidget;

namespace drelm::gui {

class TQtChoosers : public settings::TOptionsChoosers {
 public:
  explicit TQtChoosers(QWidget* parent) : parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }
  std::optional<settings::TFontChoice> ChooseFont(const settings::TFontChoice& current) override;
  std::optional<settings::TColor> ChooseColor(settings::TColor current) override;
  std::optional<std::string> ChooseWaveFile(const std::string& folder) override;
  std::optional<std::string> ChooseFolder(const std::string& title, const std::string& start) override;

 private:
  QWidget* parent_;
};

}  // namespace drelm::gui
