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
    TPassiveAddress address = PassiveAddressOfReply(LastResponse);
    DataSocket->Host = address.Host;
    DataSocket->Port = address.Port;
    return;
  }
  // A new listening port for every data transfer, chosen by the system.
  ListenSocket->Close();
  ListenSocket->Port = 0;
  ListenSocket->Listen();
  SendCommand(PortCommand(ControlSocket->LocalAddr(), ListenSocket->Port));
  if (ReadReply() != 2) throw EDrelmException(fsPORTFailed);
}

void TDrelm::OpenData() {
  if (PassiveMode()) {
    DataSocket->Open();
  } else {
    ListenSocket->Accept(*DataSocket);  // waits at most Timeout seconds
  }
}

}  // namespace drelm::engine
