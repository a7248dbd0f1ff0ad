/*
 * Opens files, editors and terminals on a freedesktop-style system by starting detached child
 * processes. Open hands the target to xdg-open. EditFile takes the first of VISUAL or EDITOR that
 * names a program it finds and runs it in a terminal chosen by TerminalPrefix; with no such
 * setting it falls back to Open.
 */
#include <cstdlib>
#include <sstream>

#include "client/main_view.h"
#include "platform/child_process.h"

namespace drelm::client {

namespace {

// The words of an editor setting such as "code --wait".
std::vector<std::string> Words(const char* text) {
  // Splitting on whitespace turns a quoted argument holding spaces into several words; a null
  // setting gives no words.
  std::vector<std::string> words;
  std::istringstream in(text ? text : "");
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

// The terminal emulator and the option that makes it run a command.
std::vector<std::string> TerminalPrefix() {
  // A TERMINAL setting is used only when that program is found, and it is always given "-e".
  if (const char* chosen = std::getenv("TERMINAL"); chosen && platform::FindProgram(chosen))
    return {chosen, "-e"};
  static const std::pair<const char*, const char*> kTerminals[] = {{"x-terminal-emulator", "-e"},
                                                                   {"gnome-terminal", "--"},
                                                                   {"konsole", "-e"},
                                                                   {"xfce4-terminal", "-x"},
                                                                   {"xterm", "-e"}};
  for (const auto& [name, option] : kTerminals)
    if (platform::FindProgram(name)) return {name, option};
  return {};
}

}  // namespace

bool TXdgDesktop::Open(const std::string& target) { return platform::StartDetached({"xdg-open", target}); }

bool TXdgDesktop::EditFile(const std::string& path) {
  // The first setting that names a program found decides: without a terminal, the editor starts on
  // its own and its result is returned without trying the next setting.
  for (const char* setting : {"VISUAL", "EDITOR"}) {
    std::vector<std::string> editor = Words(std::getenv(setting));
    if (editor.empty() || !platform::FindProgram(editor[0])) continue;
    editor.push_back(path);
    if (RunInTerminal(editor, {})) return true;
    return platform::StartDetached(editor);
  }
  return Open(path);
}

bool TXdgDesktop::RunInTerminal(const std::vector<std::string>& command, const std::string& folder) {
  std::vector<std::string> argv = TerminalPrefix();
  if (argv.empty()) return false;
  // Without a command the run option is dropped, so the terminal opens its own shell in folder.
  if (command.empty())
    argv.pop_back();  // the terminal's own shell
  else
    argv.insert(argv.end(), command.begin(), command.end());
  return platform::StartDetached(argv, folder);
}

}  // namespace drelm::client
