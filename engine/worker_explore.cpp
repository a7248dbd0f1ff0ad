// Remote explore (jkExplore): a remote directory tree becomes download jobs,
// level by level in listing order, while the matching local folders are made.
#include <deque>
#include <string>

#include "engine/ftp_strings.h"
#include "engine/notify_codes.h"
#include "engine/transfer_names.h"
#include "engine/walk_names.h"
#include "engine/worker.h"
#include "platform/local_folder.h"

namespace drelm::engine {

namespace {

// One directory still to visit: the local folder that receives it (ending
// with "/") and its remote path.
struct TExploreItem {
  std::string LocalDir;
  std::string RemotePath;
};

}  // namespace

void TDrelm::Explore() {
  BeginWalk();
  try {
    Job.Size = 0;
    // Nothing of the tree may land outside the folder the job names.
    const std::string target = Job.LocalDir.empty() ? std::string(".") : Job.LocalDir;
    if (!IsSafeWalkName(Job.FileName)) throw EDrelmException(UnsafeFileNameText(Job.FileName));
    const std::uint8_t flags = Job.Flags;
    const std::int32_t maxAttempts = Job.MaxAttempts;

    std::deque<TExploreItem> items;
    items.push_back(
        {LocalPathOf(Job.LocalDir, LocalFormOfDirName(Job.FileName)) + "/", Job.RemoteDir + Job.FileName});
    while (!items.empty()) {
      CheckWalkGoesOn();
      const TExploreItem item = std::move(items.front());
      items.pop_front();
      std::string reason;
      if (!platform::MakeLocalFolders(item.LocalDir, &reason))
        throw EDrelmException(LocalFolderMakeText(item.LocalDir, reason));
      // A folder that was already there may be a link that leads elsewhere.
      if (!platform::LiesInsideFolder(item.LocalDir, target)) {
        ReportSkipped(OutsideTargetSkippedText(item.LocalDir));
        continue;
      }
      // A directory that cannot be entered is skipped; one whose listing
      // failed counts as empty (its DirList is not this directory's).
      if (!ChangeDir(item.RemotePath) || !ListDir()) continue;
      for (const TDirListEntry& entry : DirList) {
        if (entry.Name == "." || entry.Name == ".." || entry.Kind == dkLink) continue;
        if (!IsSafeWalkName(entry.Name)) {
          ReportSkipped(UnsafeNameSkippedText(entry.Name));
          continue;
        }
        if (entry.Kind == dkDirectory) {
          items.push_back({item.LocalDir + LocalFormOfDirName(entry.Name) + "/", CurrentDir + entry.Name});
          continue;
        }
        Job.Size += entry.Size;
        auto file = std::make_unique<TFTPJob>();
        file->Kind = jkDownload;
        file->SetServerInfo(ServerInfo);
        file->MaxAttempts = maxAttempts;
        file->Flags = flags;
        file->LocalDir = item.LocalDir;
        file->FileName = entry.Name;
        file->RemoteDir = CurrentDir;
        file->Size = entry.Size;
        file->Date = entry.Date;
        HoldNotice(ncNewJob, std::move(file));  // the owner keeps a copy
      }
      FlushNotices();  // the folder's jobs go over together
    }
    // A failure in the last directory ends the walk as a failure too.
    CheckWalkGoesOn();
    EndWalk();
    Notify(ncExploreDone, nullptr, true);
  } catch (const std::exception& error) {
    HandleError(error, true);
    EndWalk();
    Notify(ncExploreFailed, nullptr, true);
  }
}

}  // namespace drelm::engine
