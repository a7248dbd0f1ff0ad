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

void TDrelm::OpenData() {
  if (PassiveMode()) {
    dataSocket_->Open();
  } else {
    listenSocket_->Accept(*dataSocket_);  // waits at most Timeout seconds
  }
}

}  // namespace drelm::engine
