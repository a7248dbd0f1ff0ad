#pragma once
// The uninstaller's run: confirm, remove what the uninstall file lists, the
// file itself and the installed folder, schedule the deletion of the
// uninstaller's own program file, remove the registration and report.
//
// The uninstall file is untrusted. It is refused whole, before anything is
// removed, when it does not lie in the folder it names as installed, when
// that folder is the root, or when a line names anything outside that folder
// (the menu entry, a ".desktop" file directly in the applications folder, is
// the one exception). Removal never follows a symbolic link.
#include <string>
#include <vector>

#include "setup/setup_places.h"

namespace drelm::setup {

// How the uninstaller talks to the user: message boxes or the terminal.
class TUninstallPrompt {
 public:
  virtual ~TUninstallPrompt() = default;
  // A question with Yes and No; true for Yes.
  virtual bool Confirm(const std::string& text, const std::string& caption) = 0;
  virtual void ShowError(const std::string& text, const std::string& caption) = 0;
  virtual void ShowInformation(const std::string& text, const std::string& caption) = 0;
};

struct TUninstallOptions {
  TSetupPlaces Places;
  int PlatformId = 2;
  // The uninstaller's own program file; its deletion is scheduled only when
  // it lies in the Windows directory stand-in.
  std::string OwnProgram;
};

inline constexpr const char* kConfirmText = "Are you sure you want to remove the selected application ?";
inline constexpr const char* kMissingText =
    "Uninstall information for selected application is missing, please remove files manually !";
inline constexpr const char* kRefusedText =
    "The uninstall information names files outside the installed folder; nothing was removed.";
inline constexpr const char* kSomeFailedText = "Some files or directories could not be deleted !";
inline constexpr const char* kSuccessText = "Uninstall successful!";

enum class TUninstallOutcome {
  WrongCommandLine,
  Declined,
  Missing,     // the uninstall file could not be read
  Refused,     // the uninstall file names something outside the folder
  EndedEarly,  // the deletion could not be scheduled or the store could not be opened
  SomeFailed,
  Succeeded,
};

// `arguments` without the program name.
TUninstallOutcome RunUninstall(const std::vector<std::string>& arguments, TUninstallPrompt& prompt,
                               const TUninstallOptions& options);

}  // namespace drelm::setup
