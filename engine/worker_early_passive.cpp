// The next data connection asked for early: at the end of a passive
// download, PASV goes out before the transfer's final reply is read. The
// server answers it right after that reply, so the next transfer command
// finds its address waiting and connects at once, a round trip sooner.
#include "engine/ftp_strings.h"
#include "engine/reply_text.h"
#include "engine/worker.h"
#include "platform/clock.h"

namespace drelm::engine {

bool TDrelm::AskEarlyPassive() {
  if (!settings_.SendAhead || !PassiveMode() || !pipelineTransfer_ || !earlyPassive_ || Terminated())
    return false;
  SendCommand("PASV");
  return true;
}

int TDrelm::ReadFinalReplyAndEarlyPassive() {
  const int final = ReadReply();
  if (ReplyCode(report_.LastResponse) == 227) {
    // PASV was answered before the transfer's final reply: that reply comes
    // next, and the two are in step again once it is read. A server that
    // answers out of order is asked nothing early any more.
    earlyPassive_ = false;
    return ReadReply();
  }
  const std::string finalReply = report_.LastResponse;
  int pasv = 0;
  try {
    pasv = ReadReply();
  } catch (const std::exception&) {
    // The transfer before it is complete all the same; the next command
    // finds the connection gone and is tried again on a new one.
    report_.LastResponse = finalReply;
    return final;
  }
  if (pasv == 2 && ReplyCode(report_.LastResponse) == 227) {
    try {
      UsePassiveReply();
      earlyPassiveReady_ = true;
      earlyPassiveTick_ = platform::TickCount();
    } catch (const std::exception&) {
      // An address that cannot be read: the next transfer asks again.
      earlyPassive_ = false;
    }
  } else {
    // Refused, or not a passive address: PASV goes with the transfer
    // command from now on.
    earlyPassive_ = false;
  }
  report_.LastResponse = finalReply;
  return final;
}

bool TDrelm::TakeEarlyPassive() {
  const bool ready = earlyPassiveReady_;
  earlyPassiveReady_ = false;
  return ready && platform::TickCount() - earlyPassiveTick_ <= timings_.EarlyPassiveMostAgeMs;
}

int TDrelm::TransferOnEarlyPassive(const std::string& transferCommand, char type,
                                   const std::vector<std::string>& leads,
                                   std::vector<std::string>* leadReplies) {
  const bool typeDue = transferType_ != type;
  std::vector<std::string> commands = leads;
  if (typeDue) commands.push_back(type == 'A' ? "TYPE A" : "TYPE I");
  commands.push_back(transferCommand);
  SendCommands(commands);
  try {
    OpenData();
  } catch (const std::exception&) {
    // The server no longer listens there, and the transfer command waits
    // for a connection that will not come: a new control connection goes on
    // without early addresses.
    earlyPassive_ = false;
    controlSocket_->Close();
    throw;
  }
  ReadLeadReplies(leads.size(), leadReplies);
  if (typeDue && ReadReply() == 2) transferType_ = type;
  const int reply = ReadReply();
  if (reply < 4 || !RefusesPipelinedTransfer(report_.LastResponse)) return reply;
  // The server forgot the address between the two: PASV goes with the
  // transfer command from now on.
  earlyPassive_ = false;
  ReportInLog(EarlyPassiveRefusedText());
  dataSocket_->Close();
  return PassiveTransfer(transferCommand, type);
}

}  // namespace drelm::engine
