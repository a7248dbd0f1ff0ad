// Tree deletion (jkRecDelete): every file of a remote tree is deleted where
// it lies, then the directories, the deepest first, and the worker returns
// to the directory it started in.
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "engine/ftp_strings.h"
#include "engine/notify_codes.h"
#include "engine/reply_text.h"
#include "engine/walk_names.h"
#include "engine/walk_trail.h"
#include "engine/worker.h"

namespace drelm::engine {

void TDrelm::DeleteTree() {
  BeginWalk();
  try {
    // An empty name or "." would delete the directory the tree lies in.
    if (!IsSafeWalkName(Job.FileName)) throw EDrelmException(UnsafeFileNameText(Job.FileName));
    const std::string startDir = PrintDir();
    // Folders still to visit, each with the folder it was found in.
    std::deque<std::pair<std::string, int>> walk{{Job.RemoteDir + Job.FileName, TWalkTrail::kNone}};
    TWalkTrail trail;
    std::vector<std::string> entered;
    while (!walk.empty()) {
      CheckWalkGoesOn();
      const auto [path, parent] = walk.front();
      walk.pop_front();
      // A directory that cannot be entered is neither emptied nor removed,
      // so removing its parent fails; one whose listing failed is not emptied
      // either (its DirList is not this directory's), nor is one that leads
      // back to a folder above it.
      const int folder = EnterWalkFolder(trail, path, parent);
      if (folder == TWalkTrail::kNone) continue;
      if (ListDir()) {
        for (const TDirListEntry& entry : report_.DirList) {
          if (entry.Name == "." || entry.Name == "..") continue;
          if (!IsSafeWalkName(entry.Name)) {
            // A name such as "../x" would reach outside the tree.
            ReportInLog(UnsafeNameSkippedText(entry.Name));
            continue;
          }
          if (entry.Kind == dkDirectory) {
            if (trail.DepthOf(folder) >= settings_.MostWalkDepth) {
              ReportInLog(TooDeepSkippedText(report_.CurrentDir + entry.Name, settings_.MostWalkDepth));
              continue;
            }
            walk.push_back({report_.CurrentDir + entry.Name, folder});
            continue;
          }
          SendCommand(CommandLine("DELE", entry.Name));  // files and links alike
          if (ReadReply() > 2) throw EDrelmException(fsForbidden);
        }
        entered.push_back(report_.CurrentDir);
      }
    }
    for (auto dir = entered.rbegin(); dir != entered.rend(); ++dir) {
      CheckWalkGoesOn();
      SendCommand(CommandLine("RMD", *dir));
      if (ReadReply() > 2) throw EDrelmException(fsForbidden);
    }
    // The tree is gone: a failure on the way back does not undo that.
    if (!startDir.empty()) ChangeDir(startDir);
    EndWalk();
    Notify(ncRecDeleteDone, nullptr, true);
  } catch (const std::exception& error) {
    HandleError(error, true);
    EndWalk();
    Notify(ncRecDeleteFailed, nullptr, true);
  }
}

}  // namespace drelm::engine
