// Command lists (jkCustom): the commands in FileName, separated by ";", are
// sent one after the other; each reply is read but not judged. An empty
// command ends the list. The controller's MakeDir is such a list.
#include <string>
#include <string_view>

#include "engine/ftp_strings.h"
#include "engine/notify_codes.h"
#include "engine/worker.h"

namespace drelm::engine {

namespace {

// The text before the first ";" of `rest` (all of it without one); `rest`
// keeps what follows that ";".
std::string CutCommand(std::string_view& rest) {
  const std::size_t end = rest.find(';');
  std::string command(rest.substr(0, end));
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return command;
}

}  // namespace

void TDrelm::RunCommandList() {
  try {
    const std::string commands = Job.FileName;
    std::string_view rest = commands;
    // An empty first command sends nothing: a server need not answer an
    // empty line, and the worker would wait for a reply that never comes.
    for (std::string command = CutCommand(rest); !command.empty(); command = CutCommand(rest)) {
      if (Terminated()) throw EDrelmException(fsTerminated);
      SendCommand(command);
      ReadReply();
    }
    Notify(ncCustomDone, nullptr, true);
  } catch (const std::exception& error) {
    HandleError(error, true);  // the job ends without a notification of its own
  }
}

}  // namespace drelm::engine
