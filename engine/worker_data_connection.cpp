// Data connections: PASV or PORT before a transfer command, then connecting
// (passive) or accepting (active) after it.
#include "engine/ftp_strings.h"
#include "engine/reply_text.h"
#include "engine/worker.h"

namespace drelm::engine {

void TDrelm::PrepareData() {
  if (PassiveMode()) {
    SendCommand("PASV");
    if (ReadReply() != 2) throw EDrelmException(fsPASVFailed);
    UsePassiveReply();
    return;
  }
  // A new listening port for every data transfer, chosen by the system.
  listenSocket_->Close();
  listenSocket_->Port = 0;
  listenSocket_->AcceptOnlyFrom = controlSocket_->RemoteAddress();
  listenSocket_->Listen();
  SendCommand(PortCommand(controlSocket_->LocalAddr(), listenSocket_->Port));
  if (ReadReply() != 2) throw EDrelmException(fsPORTFailed);
}

int TDrelm::PrepareDataThen(const std::string& command, std::string& reply) {
  if (!PassiveMode() || !settings_.SendAhead || !pipelineTransfer_) {
    PrepareData();
    SendCommand(command);
    const int replyClass = ReadReply();
    reply = report_.LastResponse;
    return replyClass;
  }
  // Answered in the order sent: PASV's reply, then the command's, which is
  // read even when PASV was refused, to stay in step.
  SendCommands({"PASV", command});
  const int pasv = ReadReply();
  const std::string pasvReply = report_.LastResponse;
  const int replyClass = ReadReply();
  reply = report_.LastResponse;
  report_.LastResponse = pasvReply;
  if (pasv != 2) throw EDrelmException(fsPASVFailed);
  UsePassiveReply();
  report_.LastResponse = reply;
  return replyClass;
}

void TDrelm::UsePassiveReply() {
  const TPassiveAddress address = PassiveAddressOfReply(report_.LastResponse);
  // The data connection goes where the control connection went: the
  // reply's address could aim us at any host on the user's network, and
  // a server behind NAT names an address no one outside can reach.
  const std::string& peer = controlSocket_->Addr();
  dataSocket_->Host = peer.empty() ? address.Host : peer;
  dataSocket_->Port = address.Port;
  if (!peer.empty() && address.Host != peer && !passiveHostReplaced_) {
    passiveHostReplaced_ = true;
    ReportInLog(PassiveHostReplacedText(address.Host, peer));
  }
}

void TDrelm::OpenData() {
  if (PassiveMode()) {
    dataSocket_->Open();
  } else {
    listenSocket_->Accept(*dataSocket_);  // waits at most Timeout seconds
    ProtectDataConnection();
  }
}

int TDrelm::PassiveTransfer(const std::string& transferCommand, char type,
                            const std::vector<std::string>& leads, std::vector<std::string>* leadReplies) {
  if (TakeEarlyPassive()) return TransferOnEarlyPassive(transferCommand, type, leads, leadReplies);
  if (!pipelineTransfer_) {
    SendLeadsOneByOne(leads, leadReplies);
    PrepareData();
    SelectTransferType(type);
    SendCommand(transferCommand);
    OpenData();
    return ReadReply();
  }
  // PASV, the type and the transfer command go out together, in the order
  // they would go one by one: the server answers them in that order, and the
  // later commands' trips overlap PASV's round trip.
  const bool typeDue = transferType_ != type;
  const std::string typeCommand = type == 'A' ? "TYPE A" : "TYPE I";
  std::vector<std::string> commands = leads;
  commands.push_back("PASV");
  if (typeDue) commands.push_back(typeCommand);
  commands.push_back(transferCommand);
  SendCommands(commands);
  ReadLeadReplies(leads.size(), leadReplies);
  const int pasv = ReadReply();
  if (pasv == 1) {
    // A preliminary reply where PASV's belongs: the server answers out of
    // order. Nothing on this connection can be trusted any more.
    pipelineTransfer_ = false;
    controlSocket_->Close();
    throw EDrelmException(fsConnectionClosed);
  }
  const std::string pasvReply = report_.LastResponse;
  if (typeDue) {
    // As SelectTransferType: a refused type is not remembered.
    if (ReadReply() == 2) transferType_ = type;
  }
  if (pasv != 2) {
    // The transfer command's own reply follows (no data connection); it is
    // read to stay in step, and PASV's reply is the one that counts.
    try {
      ReadReply();
    } catch (const std::exception&) {
      // A server that drops the session after refusing PASV.
    }
    report_.LastResponse = pasvReply;
    throw EDrelmException(fsPASVFailed);
  }
  try {
    const std::string typeReply = report_.LastResponse;
    report_.LastResponse = pasvReply;
    UsePassiveReply();
    report_.LastResponse = typeReply;
  } catch (const std::exception&) {
    // The transfer command waits for a data connection that will not come.
    pipelineTransfer_ = false;
    controlSocket_->Close();
    throw;
  }
  OpenData();
  const int reply = ReadReply();
  if (reply < 4 || !RefusesPipelinedTransfer(report_.LastResponse)) return reply;
  // The server took the transfer command for one without a data connection:
  // from now on this worker waits for PASV's reply before it sends one.
  pipelineTransfer_ = false;
  ReportInLog(PipelineRefusedText());
  dataSocket_->Close();
  return PassiveTransfer(transferCommand, type);
}

}  // namespace drelm::engine
