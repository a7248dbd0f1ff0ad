// Remote explore (jkExplore): a remote directory tree becomes download jobs,
// level by level in listing order, while the matching local folders are made.
#include <algorithm>
#include <deque>
#include <optional>
#include <string>

#include "engine/ftp_strings.h"
#include "engine/notify_codes.h"
#include "engine/saturating_math.h"
#include "engine/transfer_names.h"
#include "engine/walk_names.h"
#include "engine/walk_trail.h"
#include "engine/worker.h"
#include "platform/local_folder.h"

namespace drelm::engine {

namespace {

// One directory still to visit: the local folder that receives it (ending
// with "/"), its remote path, and the folder it was found in.
struct TExploreItem {
  std::string LocalDir;
  std::string RemotePath;
  int Parent = TWalkTrail::kNone;
};

// Whether making `dir` (ending with "/") keeps it inside `target`: an
// existing folder must lead inside, and a new one is made in a parent that
// does. Asked before the folder is made, so that a link on the way never
// makes the walk create anything elsewhere; a link that leads nowhere is
// taken for one that leads out.
bool StaysInsideTarget(const std::string& dir, const std::string& target) {
  std::string path = dir;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (platform::LocalEntryExists(path)) return platform::LiesInsideFolder(path, target);
  const std::size_t slash = path.rfind('/');
  const std::string parent = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  return platform::LiesInsideFolder(parent, target);
}

}  // namespace

void TDrelm::Explore() {
  BeginWalk();
  try {
    Job.Size = 0;
    // Nothing of the tree may land outside the folder the job names.
    const std::string target = Job.LocalDir.empty() ? std::string(".") : Job.LocalDir;
    // Without a name the walk takes RemoteDir itself, its content landing
    // straight in the target (a whole server from its top folder).
    const bool wholeFolder = Job.FileName.empty();
    if (wholeFolder ? Job.RemoteDir.empty() : !IsSafeWalkName(Job.FileName))
      throw EDrelmException(UnsafeFileNameText(Job.FileName));
    const std::uint8_t flags = Job.Flags;
    const std::int32_t maxAttempts = Job.MaxAttempts;
    std::string reason;
    TWalkTrail trail;
    std::deque<TExploreItem> items;
    if (wholeFolder)
      items.push_back({target.back() == '/' ? target : target + "/", Job.RemoteDir});
    else
      items.push_back(
          {LocalPathOf(Job.LocalDir, LocalFormOfDirName(Job.FileName)) + "/", Job.RemoteDir + Job.FileName});
    while (!items.empty()) {
      CheckWalkGoesOn();
      const TExploreItem item = std::move(items.front());
      items.pop_front();
      const bool start = item.Parent == TWalkTrail::kNone;
      // Asked before anything is made or entered; a target still to be
      // made is the user's own choice.
      if ((!start || platform::LocalEntryExists(target)) && !StaysInsideTarget(item.LocalDir, target)) {
        ReportInLog(OutsideTargetSkippedText(item.LocalDir));
        continue;
      }
      // A directory that cannot be entered is skipped, and nothing is made
      // for it; when it is the start, there is no tree to fetch.
      bool refused = false;
      std::optional<bool> listed;  // set when the folder was listed as it was entered
      const int folder = EnterAndListWalkFolder(trail, item.RemotePath, item.Parent, &refused, &listed);
      if (folder == TWalkTrail::kNone) {
        CheckWalkGoesOn();
        if (start && refused) throw EDrelmException(StartFolderRefusedText(item.RemotePath));
        continue;
      }
      // The folder the user chose is there before anything goes into it.
      if (start && !platform::MakeLocalFolders(target, &reason))
        throw EDrelmException(LocalFolderMakeText(target, reason));
      if (!platform::MakeLocalFolders(item.LocalDir, &reason))
        throw EDrelmException(LocalFolderMakeText(item.LocalDir, reason));
      // A folder that was already there may be a link that leads elsewhere.
      if (!platform::LiesInsideFolder(item.LocalDir, target)) {
        ReportInLog(OutsideTargetSkippedText(item.LocalDir));
        continue;
      }
      // A directory whose listing failed counts as empty (its DirList is not
      // this directory's).
      if (!(listed ? *listed : ListWalkFolder())) continue;
      for (const TDirListEntry& entry : report_.DirList) {
        if (entry.Name == "." || entry.Name == ".." || entry.Kind == dkLink) continue;
        if (!IsSafeWalkName(entry.Name)) {
          ReportInLog(UnsafeNameSkippedText(entry.Name));
          continue;
        }
        if (entry.Kind == dkDirectory) {
          if (trail.DepthOf(folder) >= settings_.MostWalkDepth) {
            ReportInLog(TooDeepSkippedText(report_.CurrentDir + entry.Name, settings_.MostWalkDepth));
            continue;
          }
          items.push_back({item.LocalDir + LocalFormOfDirName(entry.Name) + "/",
                           report_.CurrentDir + entry.Name, folder});
          continue;
        }
        Job.Size = SaturatingAdd(Job.Size, std::max<std::int64_t>(entry.Size, 0));
        auto file = std::make_unique<TFTPJob>();
        file->Kind = jkDownload;
        file->SetServerInfo(ServerInfo);
        file->MaxAttempts = maxAttempts;
        file->Flags = flags;
        file->LocalDir = item.LocalDir;
        file->FileName = entry.Name;
        file->RemoteDir = report_.CurrentDir;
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
