// Viewing a remote file (jkViewFile): the file is retrieved as text and each
// line goes to the owner in LastResponse (1154 with ViewPhase 0), between a
// first notification once the server has accepted (ViewPhase 1) and a last
// one at the end (ViewPhase 2). No TYPE is sent: the connection's type holds.
//
// A refused retrieval ends without any notification. Once the owner has
// heard ViewPhase 1 it always hears ViewPhase 2, also when the transfer
// breaks, so that whatever it opened for the lines can be closed again.
#include <string>

#include "engine/ftp_strings.h"
#include "engine/notify_codes.h"
#include "engine/reply_text.h"
#include "engine/worker.h"
#include "transport/buffered_line_reader.h"

namespace drelm::engine {

void TDrelm::ReadViewLines() {
  transport::TBufferedLineReader reader(*dataSocket_);
  try {
    for (;;) {
      report_.LastResponse = reader.ReadLn();
      Notify(ncViewFile);  // the last one may carry an empty line
      if (reader.AtEnd()) break;
    }
  } catch (const transport::ESocketException& error) {
    if (Terminated()) throw;
    // A broken data connection (or a line beyond the length cap, as in a
    // binary file) ends the lines; the control connection is still in step.
    report_.ErrorMessage = error.what();
  }
}

void TDrelm::ViewFile() {
  bool accepted = false;       // the server accepted RETR
  bool finalReplyDue = false;  // ... and its final reply has not been read
  Job.ViewPhase = 0;
  try {
    PrepareData();
    SendCommand(CommandLine("RETR", Job.RemoteDir + Job.FileName));
    if (PassiveMode()) OpenData();
    if (ReadReply() > 2)
      throw EDrelmException(report_.LastResponse.size() > 4 ? report_.LastResponse.substr(4) : std::string());
    accepted = true;
    finalReplyDue = true;
    Job.ViewPhase = 1;
    Notify(ncViewFile);
    Job.ViewPhase = 0;
    FinishDataConnection();
    ReadViewLines();
    DropDataConnection();
    finalReplyDue = false;
    ReadReply();  // the end of the transfer, not judged
  } catch (const std::exception& error) {
    HandleError(error, true);
    if (finalReplyDue && !Terminated()) ReadReplyOfBrokenTransfer();
  }
  DropDataConnection();
  if (accepted) {
    Job.ViewPhase = 2;
    Notify(ncViewFile, nullptr, true);
  }
  Job.ViewPhase = 0;
  SetState(wsIdle);
}

}  // namespace drelm::engine
