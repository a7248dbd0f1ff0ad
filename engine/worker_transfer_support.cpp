// Pieces the file transfers share: the block size, and ending a data
// connection that did not end normally.
#include "engine/worker.h"
#include "transport/socket_handle.h"

namespace drelm::engine {

void TDrelm::SelectTransferType(char type) {
  if (transferType_ == type) return;
  SendCommand(type == 'A' ? "TYPE A" : "TYPE I");
  // The reply is not tested: a refused type is simply not remembered, so the
  // next transfer asks again.
  if (ReadReply() == 2) transferType_ = type;
}

std::int32_t TDrelm::TransferBlockSize(std::int32_t limitedSize) {
  // The owner may change the limit during a transfer; it takes effect here.
  ApplySpeedLimit();
  if (dataSocket_->SpeedLimit > 0 || settings_.LargeBlockSize < limitedSize) return limitedSize;
  return settings_.LargeBlockSize;
}

void TDrelm::DropDataConnection() {
  // A reset, so that the server never takes a broken upload for a complete
  // file, and a cancel does not wait for unsent data.
  transport::SetResetOnClose(dataSocket_->Handle());
  dataSocket_->Close();
}

void TDrelm::ReadReplyOfBrokenTransfer() {
  // The server still owes the reply that ends the transfer command (426 or
  // 226 once it sees the data connection go); read it now, so that it is not
  // taken for the reply to the next job's first command.
  DropDataConnection();
  try {
    ReadReply();
  } catch (const std::exception&) {
    // The control connection is no longer in step: give it up.
    Terminate();
  }
}

}  // namespace drelm::engine
