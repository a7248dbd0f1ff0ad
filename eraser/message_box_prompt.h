#pragma once
// The uninstaller's messages as Qt message boxes without an owner window.
#include "setup/uninstallation.h"

namespace drelm::eraser {

class TMessageBoxPrompt : public setup::TUninstallPrompt {
 public:
  bool Confirm(const std::string& text, const std::string& caption) override;
  void ShowError(const std::string& text, const std::string& caption) override;
  void ShowInformation(const std::string& text, const std::string& caption) override;
};

}  // namespace drelm::eraser
