/*
 * Carries on the uninstaller's dialogue over text streams: a question takes one input line as its
 * answer, errors go to the error stream, and information goes to the output.
 */
#include "eraser/terminal_prompt.h"

#include <string>

namespace drelm::eraser {

TTerminalPrompt::TTerminalPrompt(std::istream& input, std::ostream& output, std::ostream& errors,
                                 bool assume_yes)
    : input_(input), output_(output), errors_(errors), assume_yes_(assume_yes) {}

bool TTerminalPrompt::Confirm(const std::string& text, const std::string& caption) {
  output_ << caption << ": " << text;
  if (assume_yes_) {
    output_ << " yes\n";
    return true;
  }
  output_ << " [y/N] " << std::flush;
  std::string answer;
  // End of input or a failed read counts as No; the newline ends the unanswered prompt line.
  if (!std::getline(input_, answer)) {
    output_ << '\n';
    return false;
  }
  // Matching is exact, so an answer with surrounding spaces is No.
  return answer == "y" || answer == "Y" || answer == "yes" || answer == "Yes" || answer == "YES";
}

void TTerminalPrompt::ShowError(const std::string& text, const std::string& caption) {
  errors_ << caption << ": " << text << '\n';
}

void TTerminalPrompt::ShowInformation(const std::string& text, const std::string& caption) {
  output_ << caption << ": " << text << '\n';
}

}  // namespace drelm::eraser
