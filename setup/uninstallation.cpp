/*
 * Carries out an uninstall driven by an uninstall file. RunUninstall asks for confirmation, reads
 * and parses the file, and has IsContained check every path against the installed folder before
 * RemoveLine touches anything. Removal goes line by line and keeps going after failures. Folders
 * not yet empty are gathered and retried deepest first, and then the uninstall file and the folder
 * itself are removed. Last, the shared uninstaller program is scheduled for deletion when no other
 * registration points at it, the registration is removed, and the prompt reports the result.
 */
#include "setup/uninstallation.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>

#include "setup/atomic_file.h"
#include "setup/entry_path.h"
#include "setup/pending_deletions.h"
#include "setup/uninstall_info.h"
#include "setup/uninstall_registration.h"

namespace drelm::setup {

namespace {

// Resolves links, "." and ".." through realpath; nullopt when resolution fails, such as for a path
// that does not exist.
std::optional<std::string> RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  if (!realpath(path.c_str(), resolved)) return std::nullopt;
  return std::string(resolved);
}

std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // "/a/b" gives "/a", "/a" gives "/", and a name without a slash gives ".".
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Whether the file names a menu entry directly in the applications folder.
bool IsMenuEntry(const std::string& path, const TSetupPlaces& places) {
  const std::optional<std::string> relative =
      RelativeBelow(path, WithoutTrailingSlash(places.ApplicationsDir.string()));
  return relative && relative->find('/') == std::string::npos && relative->ends_with(".desktop");
}

// Whether the file is sound: it lies in the folder it names, and every line
// names something below that folder (or the menu entry).
bool IsContained(const std::string& uninstall_file, const TUninstallInfo& info, const TSetupPlaces& places,
                 std::string& root) {
  // A single overlong line refuses the whole file.
  if (info.HasOverlongLine) return false;
  root = WithoutTrailingSlash(info.TargetDir);
  // The folder must be absolute and must not be the root; "/opt/App/" becomes "/opt/App".
  if (root.empty() || root.front() != '/' || root == "/") return false;
  struct stat target {};
  // lstat, so a symbolic link to a folder is refused rather than followed.
  if (lstat(root.c_str(), &target) != 0 || !S_ISDIR(target.st_mode)) return false;
  const std::optional<std::string> real_root = RealPath(root);
  const std::optional<std::string> real_home = RealPath(ParentOf(uninstall_file));
  // The resolved folder must equal the recorded one exactly, so no link, "." or ".." lies in it.
  // The uninstall file's resolved parent must be that same folder, so a file naming /opt/App but
  // stored in /tmp is refused.
  if (!real_root || *real_root != root || !real_home || *real_home != root) return false;
  const char* home = std::getenv("HOME");
  // The user's home folder itself is never taken as an installed folder.
  if (home && RealPath(home) == real_root) return false;
  // Every line must pass; an empty list passes.
  return std::all_of(info.Lines.begin(), info.Lines.end(), [&](const TUninstallLine& line) {
    if (line.Kind == TUninstallLineKind::File && IsMenuEntry(line.Path, places)) return true;
    return RelativeBelow(line.Path, root).has_value();
  });
}

// Removes one line's path. False when something is there and stays.
bool RemoveLine(const TUninstallLine& line, const std::string& root, const TSetupPlaces& places,
                std::vector<std::string>& busy_folders) {
  // Menu entries lie outside the installed folder, so they skip the check against it.
  const bool menu_entry = line.Kind == TUninstallLineKind::File && IsMenuEntry(line.Path, places);
  if (!menu_entry) {
    const std::optional<std::string> relative = RelativeBelow(line.Path, root);
    if (!relative) return false;
    if (PathCrossesLink(root, *relative)) {
      // Behind a link or a file: it is not ours to touch; gone when nothing is there.
      return false;
    }
  }
  const std::string path = WithoutTrailingSlash(line.Path);
  struct stat info {};
  // Nothing found there counts as already removed.
  if (lstat(path.c_str(), &info) != 0) return true;
  if (line.Kind == TUninstallLineKind::Directory) {
    if (!S_ISDIR(info.st_mode)) return false;
    if (rmdir(path.c_str()) == 0) return true;
    // Not empty yet, since its contents may come later in the list. The folder is kept for the
    // second pass and does not count as a failure now.
    if (errno == ENOTEMPTY || errno == EEXIST) {
      busy_folders.push_back(path);
      return true;
    }
    return false;
  }
  // A folder where a file was listed stays. unlink removes a symbolic link itself, never its
  // target.
  if (S_ISDIR(info.st_mode)) return false;
  return unlink(path.c_str()) == 0;
}

}  // namespace

TUninstallOutcome RunUninstall(const std::vector<std::string>& arguments, TUninstallPrompt& prompt,
                               const TUninstallOptions& options) {
  // Accepts exactly two arguments, or any list starting with KILL. The second argument is the
  // uninstall file, so a list holding only KILL ends as Missing below.
  if (arguments.size() != 2 && (arguments.empty() || arguments[0] != "KILL"))
    return TUninstallOutcome::WrongCommandLine;
  // The user is asked before anything is read, so declining leaves the file untouched.
  if (!prompt.Confirm(kConfirmText, "Confirm Uninstall")) return TUninstallOutcome::Declined;

  const std::string uninstall_file = arguments.size() >= 2 ? arguments[1] : std::string();
  std::string text;
  // The size limit is passed to ReadSmallFile; an empty name or a failed read shows the
  // missing-information message.
  if (uninstall_file.empty() || !ReadSmallFile(uninstall_file, kMaxUninstallFileBytes, text)) {
    prompt.ShowError(kMissingText, "Error");
    return TUninstallOutcome::Missing;
  }
  const TUninstallInfo info = ParseUninstallInfo(text);
  // The resolved path is both what IsContained compares with the installed folder and what is
  // deleted later.
  const std::optional<std::string> real_file = RealPath(uninstall_file);
  std::string root;
  if (!real_file || !IsContained(*real_file, info, options.Places, root)) {
    prompt.ShowError(kRefusedText, "Error");
    return TUninstallOutcome::Refused;
  }

  bool failed = false;
  std::vector<std::string> busy_folders;
  for (const TUninstallLine& line : info.Lines) {
    // A failure is only noted; the remaining lines are still removed.
    if (!RemoveLine(line, root, options.Places, busy_folders)) failed = true;
  }
  // Folders listed before their contents: once more, deepest first.
  std::stable_sort(busy_folders.begin(), busy_folders.end(), [](const std::string& a, const std::string& b) {
    // More slashes means deeper, so /opt/App/a/b (4) is retried before /opt/App/a (3). The sort is
    // stable, so folders of equal depth keep their listed order.
    return std::count(a.begin(), a.end(), '/') > std::count(b.begin(), b.end(), '/');
  });
  for (const std::string& folder : busy_folders) {
    // A folder already gone by now is not a failure.
    if (rmdir(folder.c_str()) != 0 && errno != ENOENT) failed = true;
  }
  // The result is not checked here; the rmdir of the folder below fails if this file or anything
  // else remains.
  unlink(real_file->c_str());
  if (rmdir(root.c_str()) != 0) failed = true;

  // The uninstaller's own file, when it is the shared copy and no other
  // registration still needs it.
  const std::string windows_dir = WithoutTrailingSlash(options.Places.WindowsDir.string());
  const std::optional<std::string> own = RelativeBelow(options.OwnProgram, windows_dir);
  bool needed_elsewhere = false;
  // Another application's registration whose command line starts with this program and a space,
  // the form UninstallCommandLine writes, still needs the program.
  for (const TRegistration& registration : ReadRegistrations(options.Places.MachineStoreFile)) {
    if (registration.AppName != info.AppName &&
        registration.CommandLine.rfind(options.OwnProgram + " ", 0) == 0)
      needed_elsewhere = true;
  }
  // Only a Fatal scheduling result ends the run, and it does so before the registration is
  // removed; other results carry on.
  if (own && !needed_elsewhere &&
      ScheduleDeletion(options.Places, options.PlatformId, options.OwnProgram) == TScheduleResult::Fatal)
    return TUninstallOutcome::EndedEarly;

  // A missing or unreadable store ends early. Absent and unwritable results still go on to the
  // report.
  if (RemoveRegistration(options.Places.MachineStoreFile, info.AppName) ==
      TRegistrationRemoval::StoreUnreadable)
    return TUninstallOutcome::EndedEarly;
  if (failed) {
    prompt.ShowInformation(kSomeFailedText, "Uninstall");
    return TUninstallOutcome::SomeFailed;
  }
  prompt.ShowInformation(kSuccessText, "Uninstall");
  return TUninstallOutcome::Succeeded;
}

}  // namespace drelm::setup
