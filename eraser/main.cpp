// eraser: removes an application that the setup program installed.
//   eraser [--yes] KILL UNINSTALL-FILE
// Message boxes when there is a display, the terminal otherwise or with --yes.
// Exit status 0 when the application was removed (or the user said No), 1
// when the uninstall file was missing or refused, or something stayed.
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <memory>

#include "eraser/command_line.h"
#include "eraser/terminal_prompt.h"
#include "setup/pending_deletions.h"
#include "setup/setup_places.h"
#include "setup/uninstallation.h"

#ifdef DRELM_ERASER_MESSAGE_BOXES
#include <QApplication>

#include "eraser/message_box_prompt.h"
#endif

namespace {

[[maybe_unused]] bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

std::string OwnProgram() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace drelm;
  const eraser::TEraserCommandLine command_line = eraser::ParseEraserCommandLine(argc, argv);
  setup::TUninstallOptions options;
  options.Places = setup::DefaultSetupPlaces();
  options.PlatformId = setup::CurrentPlatformId();
  options.OwnProgram = OwnProgram();
  setup::CarryOutPendingDeletions(options.Places);

  setup::TUninstallOutcome outcome;
#ifdef DRELM_ERASER_MESSAGE_BOXES
  if (!command_line.AssumeYes && HasDisplay()) {
    QApplication application(argc, argv);
    eraser::TMessageBoxPrompt prompt;
    outcome = setup::RunUninstall(command_line.Arguments, prompt, options);
  } else
#endif
  {
    eraser::TTerminalPrompt prompt(std::cin, std::cout, std::cerr, command_line.AssumeYes);
    outcome = setup::RunUninstall(command_line.Arguments, prompt, options);
  }
  switch (outcome) {
    case setup::TUninstallOutcome::WrongCommandLine:
    case setup::TUninstallOutcome::Declined:
    case setup::TUninstallOutcome::Succeeded:
      return 0;
    default:
      return 1;
  }
}
