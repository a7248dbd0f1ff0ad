// Downloading one file (jkDownload): skip a complete local copy, resume a
// partial one after checking the 64 bytes before its end, or fetch it whole.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "engine/ascii_line_ends.h"
#include "engine/ftp_strings.h"
#include "engine/notify_codes.h"
#include "engine/reply_text.h"
#include "engine/transfer_names.h"
#include "engine/worker.h"
#include "platform/file_time.h"
#include "platform/local_file.h"

namespace drelm::engine {

namespace {

// A resumed download restarts this many bytes before the end of the local
// file and checks them against the first data that comes.
constexpr std::int64_t kResumeOverlap = 64;

}  // namespace

void TDrelm::RequeueWithoutResume() {
  // The owner queues a copy that fetches the whole file; it clones the job
  // during the handler, the worker frees its own copy afterwards.
  Notify(ncResumeMismatch);
  std::unique_ptr<TFTPJob> whole = Job.Clone();
  whole->Flags |= jfNoResume;
  Notify(ncNewJob, whole.get(), true);
  whole.reset();
  try {
    SendCommand("ABOR");
    ReadReply();
    if (report_.LastResponse.find("bort ") == std::string::npos) ReadReply();
    dataSocket_->Close();
    SendCommand("NOOP");
    ReadReply();
  } catch (const std::exception& error) {
    // The job is already back in the queue: no failure notification.
    HandleError(error, true);
  }
}

void TDrelm::Download() {
  // A transient failure is tried again on a new connection, after a pause
  // that grows with each retry; the job's own attempts are left for the
  // owner's policy.
  for (int retry = 0;; ++retry) {
    if (TryDownload(retry)) return;
    if (ReconnectAfterTransientFailure(retry, report_.ErrorMessage)) continue;
    // A new connection that cannot have TLS again (or whose certificate is
    // refused) ends the job with that reason: a retry would meet the same.
    if (Terminated() || logonHopeless_) {
      if (Terminated()) report_.ErrorMessage = FTPString(fsTerminated);
      Notify(ncDownloadFailed, nullptr, true);
      ClearProgressWhenReported();
      return;
    }
  }
}

bool TDrelm::TryDownload(int retry) {
  progress_.Resumed = false;
  progress_.Speed = 0;
  progress_.BytesReceived = 0;
  platform::TLocalFile file;
  std::string localPath;
  bool createdFile = false;    // the file did not exist before this download
  bool accepted = false;       // the server accepted RETR
  bool finalReplyDue = false;  // ... and its final reply has not been read
  try {
    if (!IsSafeFileName(Job.FileName)) throw EDrelmException(UnsafeFileNameText(Job.FileName));
    const std::string remotePath = Job.RemoteDir + Job.FileName;
    localPath = LocalPathOf(Job.LocalDir, Job.FileName);

    // The local copy is judged before the data connection is prepared: a
    // skipped file needs neither PASV (or PORT) nor TYPE.
    const std::int64_t localSize = platform::LocalFileSize(localPath);
    // Without a local copy the size decides nothing before the transfer: in
    // passive mode SIZE goes out in the transfer's write.
    const bool sizeWithTransfer = settings_.SendAhead && Job.Size == 0 && localSize == 0 && PassiveMode();
    if (Job.Size == 0 && !sizeWithTransfer) {
      SendCommand(CommandLine("SIZE", remotePath));
      if (ReadReply() < 3) Job.Size = SizeOfReply(report_.LastResponse, 3, 64);
    }
    const bool mayResume = !(Job.Flags & jfNoResume);
    // An ASCII file changes its line ends on the way, so its byte offsets on
    // the wire and on disk differ: it is never resumed, only fetched whole.
    const bool ascii = (Job.Flags & jfAscii) != 0;
    if (mayResume && Job.Size != 0 && localSize == Job.Size) {
      HoldNotice(ncDownloadSkipped, true);  // goes over with the request for the next job
      ClearProgressWhenReported();
      return true;
    }
    const bool resume = mayResume && !ascii && report_.RestSupported && localSize > kResumeOverlap &&
                        Job.Size != 0 && localSize < Job.Size;
    // In passive mode PASV goes out together with the type and RETR; a
    // resumed download keeps the steps one by one, REST right before RETR.
    const bool pasvWithRetr = PassiveMode() && !resume;
    if (!pasvWithRetr) {
      PrepareData();
      SelectTransferType(ascii ? 'A' : 'I');
    }
    std::int64_t resumeOffset = -1;
    if (resume) {
      if (!file.Open(localPath, platform::TFileOpen::ReadWrite))
        throw EDrelmException(LocalFileOpenText(localPath, file.LastErrorText()));
      resumeOffset = localSize - kResumeOverlap;
      if (!file.Seek(resumeOffset)) throw EDrelmException(LocalFileOpenText(localPath, file.LastErrorText()));
      SendCommand("REST " + std::to_string(resumeOffset));
      ReadReply();
      progress_.BytesReceived = resumeOffset;
      progress_.Resumed = true;
    } else if (!file.Open(localPath, platform::TFileOpen::ReadWriteCreate, &createdFile)) {
      // Opened, not truncated: an existing file is replaced only once the
      // server has accepted the transfer.
      throw EDrelmException(LocalFileOpenText(localPath, file.LastErrorText()));
    }

    const std::string retr = CommandLine("RETR", remotePath);
    int reply = 0;
    if (pasvWithRetr) {
      std::vector<std::string> sizeReply;
      reply = sizeWithTransfer
                  ? PassiveTransfer(retr, ascii ? 'A' : 'I', {CommandLine("SIZE", remotePath)}, &sizeReply)
                  : PassiveTransfer(retr, ascii ? 'A' : 'I');
      if (sizeWithTransfer && !sizeReply.empty() && sizeReply[0].starts_with('2'))
        Job.Size = SizeOfReply(sizeReply[0], 3, 64);
    } else {
      SendCommand(retr);
      if (PassiveMode()) OpenData();
      reply = ReadReply();
    }
    if (reply > 2)
      throw EDrelmException(report_.LastResponse.size() > 4 ? report_.LastResponse.substr(4) : std::string());
    accepted = true;
    finalReplyDue = true;
    FinishDataConnection();
    // Only an older copy is cut: a file this download made is empty already,
    // and cutting it would make ext4 flush all its data on the close (its
    // guard for files rewritten after a truncation), holding the worker for
    // the whole write-back of a large file.
    if (!progress_.Resumed && !createdFile && !file.Truncate(0))
      throw EDrelmException(LocalFileOpenText(localPath, file.LastErrorText()));

    Notify(ncDownloadBegins);
    BeginProgress(progress_.BytesReceived);
    const auto buffer = std::make_unique<char[]>(static_cast<std::size_t>(
        settings_.LargeBlockSize > kDownloadBlockSize ? settings_.LargeBlockSize : kDownloadBlockSize));
    bool verify = progress_.Resumed;
    TAsciiDownloadLineEnds lineEnds;
    std::string converted;
    // A short write means a full disk.
    const auto writeAll = [&](const char* bytes, std::int64_t length) {
      if (file.Write(bytes, length) >= length) return;
      Notify(ncDiskFull, nullptr, true);
      throw EDrelmException(fsDiskFull);
    };
    for (;;) {
      int count = 0;
      dataSocket_->Read(buffer.get(), TransferBlockSize(kDownloadBlockSize), count);
      if (verify && count > 0) {
        verify = false;
        // The first bytes must be those the local file holds at the offset.
        const std::int64_t n = count < kResumeOverlap ? count : kResumeOverlap;
        char local[kResumeOverlap];
        if (!file.ReadAt(local, n, resumeOffset) || std::memcmp(local, buffer.get(), n) != 0) {
          finalReplyDue = false;  // read by the abort exchange
          RequeueWithoutResume();
          break;
        }
      }
      if (count > 0) {
        progress_.BytesReceived += count;
        if (ascii) {
          lineEnds.Convert(buffer.get(), static_cast<std::size_t>(count), converted);
          writeAll(converted.data(), static_cast<std::int64_t>(converted.size()));
        } else {
          writeAll(buffer.get(), count);
        }
      }
      UpdateProgress(progress_.BytesReceived, true);
      if (count == 0 || Terminated()) {
        DropDataConnection();
        if (Terminated()) throw EDrelmException(fsTerminated);
        const std::string held = lineEnds.Finish();
        writeAll(held.data(), static_cast<std::int64_t>(held.size()));
        // A job without a date (0) leaves the file's time as it is.
        if (Job.Date != 0) {
          const std::time_t date = DateTimeToUnixTime(Job.Date);
          if (date != static_cast<std::time_t>(-1)) platform::SetFileModTime(file.Handle(), date);
        }
        file.Close();
        UpdateProgress(progress_.BytesReceived, true);
        finalReplyDue = false;
        const int final = AskEarlyPassive() ? ReadFinalReplyAndEarlyPassive() : ReadReply();
        if (final > 2) throw EDrelmException(fsTransferAborted);
        HoldNotice(ncDownloadDone, true);  // goes over with the request for the next job
        break;
      }
    }
  } catch (const std::exception& error) {
    // Judged before anything else is read: the reply that failed it is the last one.
    const bool again = MayRetry(error, retry);
    HandleError(error, !again);
    file.Close();
    // A refused or never started transfer leaves no file behind that was not there before.
    if (createdFile && !accepted) std::remove(localPath.c_str());
    if (again) {
      // The retry's new connection owes nothing of this one.
      DropDataConnection();
      ClearProgress();
      return false;
    }
    if (finalReplyDue && !Terminated()) ReadReplyOfBrokenTransfer();
    Notify(ncDownloadFailed, nullptr, true);
  }
  file.Close();
  DropDataConnection();
  ClearProgressWhenReported();
  return true;
}

}  // namespace drelm::engine
