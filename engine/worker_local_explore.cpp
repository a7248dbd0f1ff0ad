// Local explore (jkLocExplore): the remote directories of a local tree are
// made with MKD and its files become upload jobs, level by level.
//
// Links to folders are followed, except one that leads back to a folder on
// its own path (a loop), which is skipped and reported; so is anything that
// is neither a file nor a folder (a pipe would never end its upload).
#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "engine/date_time.h"
#include "engine/ftp_strings.h"
#include "engine/notify_codes.h"
#include "engine/reply_text.h"
#include "engine/saturating_math.h"
#include "engine/transfer_names.h"
#include "engine/walk_names.h"
#include "engine/worker.h"
#include "platform/local_folder.h"

namespace drelm::engine {

namespace {

// One local folder still to visit (its path ending with "/"), its remote
// counterpart, and the folders on the way to it from the walk's start.
struct TUploadItem {
  std::string LocalDir;
  std::string RemotePath;
  std::vector<platform::TLocalIdentity> Ancestors;
};

// A refusal of MKD that means "not allowed"; any other one is taken for a
// directory that exists already.
bool RefusesMakeDir(int replyClass, const std::string& reply) {
  return replyClass >= 3 &&
         (reply.find("enied") != std::string::npos || reply.find("llowed") != std::string::npos);
}

}  // namespace

void TDrelm::LocalExplore() {
  try {
    Job.Size = 0;
    if (!IsSafeWalkName(Job.FileName)) throw EDrelmException(UnsafeFileNameText(Job.FileName));
    const char delimiter = progress_.PathDelimiter != 0 ? progress_.PathDelimiter.load() : '/';

    std::deque<TUploadItem> items;
    items.push_back({LocalPathOf(Job.LocalDir, Job.FileName) + "/", Job.RemoteDir + Job.FileName, {}});
    while (!items.empty()) {
      if (Terminated()) throw EDrelmException(fsTerminated);
      TUploadItem item = std::move(items.front());
      items.pop_front();
      const std::optional<platform::TLocalIdentity> identity = platform::LocalIdentity(item.LocalDir);
      if (identity &&
          std::find(item.Ancestors.begin(), item.Ancestors.end(), *identity) != item.Ancestors.end()) {
        ReportInLog(LinkLoopSkippedText(item.LocalDir));
        continue;
      }

      SendCommand(CommandLine("MKD", item.RemotePath));
      if (RefusesMakeDir(ReadReply(), report_.LastResponse)) {
        Notify(ncMakeDirFailed);
        continue;  // and everything below it
      }

      std::string reason;
      const auto entries = platform::ListLocalFolder(item.LocalDir, &reason);
      if (!entries) {
        ReportInLog(UnreadableFolderSkippedText(item.LocalDir, reason));
        continue;
      }
      if (identity) item.Ancestors.push_back(*identity);
      for (const platform::TLocalFolderEntry& entry : *entries) {
        if (!IsSafeWalkName(entry.Name)) {
          ReportInLog(UnsafeNameSkippedText(entry.Name));
          continue;
        }
        if (entry.Kind == platform::TLocalEntryKind::Folder) {
          items.push_back(
              {item.LocalDir + entry.Name + "/", item.RemotePath + delimiter + entry.Name, item.Ancestors});
          continue;
        }
        if (entry.Kind != platform::TLocalEntryKind::File) {
          ReportInLog(NotAFileSkippedText(item.LocalDir + entry.Name));
          continue;
        }
        Job.Size = SaturatingAdd(Job.Size, static_cast<std::int64_t>(entry.Size));
        auto file = std::make_unique<TFTPJob>();
        file->Kind = jkUpload;
        file->SetServerInfo(ServerInfo);
        file->LocalDir = item.LocalDir;
        file->FileName = entry.Name;
        file->RemoteDir = item.RemotePath;
        file->Size = entry.Size;
        file->Date = UnixTimeToDateTime(static_cast<std::time_t>(entry.ModTime));
        file->Flags = 0;        // the owner sets the type and the attempts
        file->MaxAttempts = 1;  // when it queues the job
        HoldNotice(ncNewJob, std::move(file));
      }
      FlushNotices();  // the folder's jobs go over together
    }
    Notify(ncLocExploreDone, nullptr, true);
  } catch (const std::exception& error) {
    HandleError(error, true);
    Notify(ncLocExploreFailed, nullptr, true);
  }
}

}  // namespace drelm::engine
