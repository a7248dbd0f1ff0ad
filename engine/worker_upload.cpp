// Uploading one file (jkUpload): append to a partial remote copy when the
// local file is older than the job says, else store it whole.
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "engine/ascii_line_ends.h"
#include "engine/date_time.h"
#include "engine/ftp_strings.h"
#include "engine/notify_codes.h"
#include "engine/reply_text.h"
#include "engine/transfer_names.h"
#include "engine/worker.h"
#include "platform/file_time.h"
#include "platform/local_file.h"

namespace drelm::engine {

void TDrelm::Upload() {
  progress_.Resumed = false;
  progress_.Speed = 0;
  progress_.BytesSent = 0;
  platform::TLocalFile file;
  bool finalReplyDue = false;  // the server accepted the transfer and owes its final reply
  try {
    if (!IsSafeFileName(Job.FileName)) throw EDrelmException(UnsafeFileNameText(Job.FileName));
    const std::string remotePath = Job.RemoteDir + Job.FileName;
    const std::string localPath = LocalPathOf(Job.LocalDir, Job.FileName);
    // A file that cannot be read fails before the server is asked anything.
    if (!file.Open(localPath, platform::TFileOpen::Read))
      throw EDrelmException(LocalFileOpenText(localPath, file.LastErrorText()));

    // An ASCII file gets other line ends on the wire, so the server's size
    // says nothing about how much of the local file it holds: never append.
    const bool ascii = (Job.Flags & jfAscii) != 0;
    SelectTransferType(ascii ? 'A' : 'I');
    // The size of a partial remote copy decides between appending and
    // storing; it is asked for with the data connection's address.
    const bool mayAppend = !ascii && report_.RestSupported && !(Job.Flags & jfNoResume);
    std::string sizeReply;
    int sizeClass = 5;
    if (mayAppend)
      sizeClass = PrepareDataThen(CommandLine("SIZE", remotePath), sizeReply);
    else
      PrepareData();

    bool appending = false;
    if (mayAppend) {
      // Without a size from the server there is nothing to append to: a
      // refused SIZE (a missing file, or ASCII type) stores the file whole.
      if (sizeClass < 3) {
        const std::int64_t remoteSize = SizeOfReply(sizeReply, 4);
        const std::optional<std::int64_t> localTime = platform::FileModTime(file.Handle());
        // Equal times do not append.
        const bool olderThanJob =
            localTime && UnixTimeToDateTime(static_cast<std::time_t>(*localTime)) < Job.Date;
        if (olderThanJob && Job.Size >= 1 && remoteSize >= 0 && remoteSize < Job.Size &&
            remoteSize <= file.Size()) {
          if (!file.Seek(remoteSize))
            throw EDrelmException(LocalFileReadText(localPath, file.LastErrorText()));
          progress_.BytesSent = remoteSize;
          SendCommand(CommandLine("APPE", remotePath));
          if (PassiveMode()) OpenData();
          if (ReadReply() > 2) {
            // Refused: store the file whole on a fresh data connection
            // (active mode keeps its listening socket ready).
            if (PassiveMode()) {
              dataSocket_->Close();
              PrepareData();
            }
            if (!file.Seek(0)) throw EDrelmException(LocalFileReadText(localPath, file.LastErrorText()));
            progress_.BytesSent = 0;
          } else {
            progress_.Resumed = true;
            appending = true;
          }
        }
      }
    }
    if (!appending) {
      SendCommand(CommandLine("STOR", remotePath));
      if (PassiveMode()) OpenData();
      if (ReadReply() > 2) throw EDrelmException(fsUploadNotAllowed);
    }
    finalReplyDue = true;
    FinishDataConnection();

    Notify(ncUploadBegins);
    BeginProgress(progress_.BytesSent);
    const std::int64_t fileSize = file.Size();
    const auto buffer = std::make_unique<char[]>(static_cast<std::size_t>(
        settings_.LargeBlockSize > kUploadBlockSize ? settings_.LargeBlockSize : kUploadBlockSize));
    TAsciiUploadLineEnds lineEnds;
    std::string converted;
    for (;;) {
      const std::int32_t block = TransferBlockSize(kUploadBlockSize);
      const std::int64_t count = file.Read(buffer.get(), block);
      if (count < 0) throw EDrelmException(LocalFileReadText(localPath, file.LastErrorText()));
      if (count > 0) {
        if (ascii) {
          lineEnds.Convert(buffer.get(), static_cast<std::size_t>(count), converted);
          dataSocket_->SendBuf(converted.data(), static_cast<int>(converted.size()));
        } else {
          dataSocket_->SendBuf(buffer.get(), static_cast<int>(count));
        }
        progress_.BytesSent += count;  // local bytes: progress is measured against the local size
      }
      UpdateProgress(progress_.BytesSent, false);
      if (count < block || progress_.BytesSent == fileSize || Terminated()) break;
    }
    if (Terminated()) throw EDrelmException(fsTerminated);
    // Closing the data connection ends the file for the server.
    dataSocket_->Close();
    finalReplyDue = false;
    if (ReadReply() > 2) throw EDrelmException(fsTransferAborted);
    file.Close();
    HoldNotice(ncUploadDone, true);  // goes over with the request for the next job
  } catch (const std::exception& error) {
    HandleError(error, true);
    if (finalReplyDue && !Terminated()) ReadReplyOfBrokenTransfer();
    Notify(ncUploadFailed, nullptr, true);
  }
  file.Close();
  DropDataConnection();
  ClearProgressWhenReported();
}

}  // namespace drelm::engine
