#pragma once
// The uninstaller's messages on a terminal, for when there is no display or
// "--yes" was given: questions read an answer line ("y" or "yes" for Yes; the
// end of the input is No), messages go to the output, errors prefixed with
// their caption.
#include <istream>
#include <ostream>

#include "setup/uninstallation.h"

namespace drelm::eraser {

class TTerminalPrompt : public setup::TUninstallPrompt {
 public:
  TTerminalPrompt(std::istream& input, std::ostream& output, std::ostream& errors, bool assume_yes);

  bool Confirm(const std::string& text, const std::string& caption) override;
  void ShowError(const std::string& text, const std::string& caption) override;
  void ShowInformation(const std::string& text, const std::string& caption) override;

 private:
  std::istream& input_;
  std::ostream& output_;
  std::ostream& errors_;
  bool assume_yes_;
};

}  // namespace drelm::eraser
