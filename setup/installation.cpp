/*
 * Runs one installation from a setup folder. MakeTarget creates and resolves the destination.
 * ListArchive screens each archive entry and builds the uninstall lines, and the uninstall file is
 * saved before ExtractArchive unpacks. An optional desktop entry follows, then the final uninstall
 * file and the registration. Every early exit goes through RollBack, which removes only what this
 * run recorded or created. Progress and status are kept in progress_ under progress_mutex_, so
 * Progress can be read while Run works. Cancel sets flags that Run checks between steps and that
 * the extraction callbacks check per data block.
 */
#include "setup/installation.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>

#include "setup/atomic_file.h"
#include "setup/desktop_entry.h"
#include "setup/entry_path.h"
#include "setup/uninstall_registration.h"

namespace drelm::setup {

namespace {

// Cap on the uninstaller executable read by RegisterUninstaller: 256 MiB.
constexpr std::size_t kMaxUninstallerBytes = std::size_t{256} * 1024 * 1024;

bool HasControlByteOrQuote(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == '"') return true;
  }
  return false;
}

// Slash count used to sort folders deepest first: "a/b/c" has depth 2 and "a" has depth 0.
std::size_t Depth(const std::string& path) {
  return static_cast<std::size_t>(std::count(path.begin(), path.end(), '/'));
}

void Fail(TInstallResult& result, std::string message, std::string caption = "Critical Error") {
  result.Outcome = TInstallOutcome::Failed;
  result.Message = std::move(message);
  result.Caption = std::move(caption);
}

// Removes a path recorded by this run, never through a link.
void RemoveRecorded(const std::string& root, const std::string& path) {
  // The path must lie below root, with no link or non-folder on the way. lstat then removes a link
  // itself rather than its target, and rmdir leaves a folder that is not empty.
  const std::optional<std::string> relative = RelativeBelow(path, root);
  if (!relative || PathCrossesLink(root, *relative)) return;
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return;
  if (S_ISDIR(info.st_mode)) {
    rmdir(path.c_str());
  } else {
    unlink(path.c_str());
  }
}

}  // namespace

// With places "/opt" and folder name "App", this gives "/opt/App". With an unusable or empty name
// it gives "/opt/" alone.
std::string ProposedDestination(const TSetupPlaces& places, const TSetupDescription& description) {
  std::string folder = WithTrailingSlash(places.ProgramFilesDir.string());
  const std::optional<std::string> name = SafeEntryName(description.FolderName);
  if (name && !name->empty()) folder += *name;
  return folder;
}

TInstallation::TInstallation(TSetupPlaces places, std::filesystem::path source_dir,
                             TSetupDescription description)
    : places_(std::move(places)), source_dir_(std::move(source_dir)), description_(std::move(description)) {}

// cancelled_ is checked between steps, and rar_.Stop asks the archive reader to stop at its next
// check.
void TInstallation::Cancel() {
  cancelled_ = true;
  rar_.Stop = true;
}

TInstallProgress TInstallation::Progress() const {
  std::lock_guard lock(progress_mutex_);
  return progress_;
}

void TInstallation::SetStatus(std::string status) {
  std::lock_guard lock(progress_mutex_);
  progress_.Status = std::move(status);
}

bool TInstallation::MakeTarget(const std::string& destination, TInstallResult& result) {
  const std::string folder = WithoutTrailingSlash(destination);
  // The 2048-byte limit, half of kMaxRecordedPathBytes, leaves room for the entry names appended
  // in the uninstall file.
  if (folder.empty() || folder.front() != '/' || folder == "/" || HasControlByteOrQuote(folder) ||
      folder.size() > kMaxRecordedPathBytes / 2 || folder.find("/../") != std::string::npos ||
      folder.ends_with("/..")) {
    Fail(result,
         "The destination must be an absolute folder path without \"..\", control characters or double "
         "quotes.",
         "Error");
    return false;
  }
  // Make the folder and its missing parents, remembering which this run made.
  std::string path;
  // The leading slash is skipped, and each component is added to path one at a time, so every
  // missing parent is created in order.
  std::string_view rest = std::string_view(folder).substr(1);
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash + 1);
    if (part.empty() || part == ".") continue;
    path += '/';
    path += part;
    // Only folders that this call created are remembered, so RollBack never removes a folder that
    // existed before.
    if (mkdir(path.c_str(), 0755) == 0) {
      created_folders_.push_back(path);
    } else if (errno != EEXIST) {
      Fail(result, "Could not create the folder " + path + ": " + std::strerror(errno));
      return false;
    }
  }
  struct stat info {};
  char real[PATH_MAX];
  // stat follows links, so a link to a folder is accepted here, and realpath then resolves it.
  if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || !realpath(folder.c_str(), real)) {
    Fail(result, "Could not create the folder " + folder + ": it is not a folder");
    return false;
  }
  // The folder as it really is, links above it resolved: the uninstaller
  // checks that its uninstall file lies exactly there.
  target_dir_ = WithTrailingSlash(real);
  if (HasControlByteOrQuote(target_dir_) || target_dir_.size() > kMaxRecordedPathBytes / 2) {
    Fail(result, "The destination folder's real path cannot be recorded: " + target_dir_);
    return false;
  }
  return true;
}

void TInstallation::ListArchive(TInstallResult& result) {
  std::set<std::string> recorded;
  std::set<std::string> implicit_folders;
  std::vector<std::string> links;
  int listed = 0;
  // Entry checks, in order: a name below an earlier symbolic link, a link leading out, and a kind
  // that is neither file, folder nor link. A link only shields the names listed after it. A hard
  // link's target must be a usable, non-empty name.
  rar_.OnListFile = [&](const RARHeaderData& entry) {
    std::string why;
    const std::optional<std::string> name = SafeEntryName(entry.FileName, &why);
    if (name) {
      const bool through_link = std::any_of(links.begin(), links.end(), [&](const std::string& link) {
        return name->rfind(link + "/", 0) == 0;
      });
      const std::optional<std::string> hard_target = SafeEntryName(entry.LinkTarget);
      if (through_link) {
        why = "the name leads through a link";
      } else if ((entry.Kind == TRarEntryKind::SymbolicLink && !LinkStaysInside(*name, entry.LinkTarget)) ||
                 (entry.Kind == TRarEntryKind::HardLink && (!hard_target || hard_target->empty()))) {
        why = "the link leads outside the folder";
      } else if (entry.Kind == TRarEntryKind::Other) {
        why = "the entry is neither a file, a folder nor a link";
      }
    }
    // Refused entries are reported but not extracted, and listing continues.
    if (!name || !why.empty()) {
      result.Refusals.push_back(entry.FileName + ": " + why);
      return;
    }
    // The empty name (the folder itself) is neither extracted nor recorded.
    if (name->empty()) return;
    if (entry.Kind == TRarEntryKind::SymbolicLink) links.push_back(*name);
    // Extraction is selected by the archive's own name, while the record uses the normalized name
    // under target_dir_.
    rar_.FilesToExtract.insert(entry.FileName);
    const bool folder = (entry.FileAttr & kRarAttrDirectory) != 0;
    info_.Lines.push_back(
        {folder ? TUninstallLineKind::Directory : TUninstallLineKind::File, target_dir_ + *name});
    unpack_lines_.push_back(target_dir_ + *name);
    recorded.insert(*name);
    // For "a/b/c.txt" this adds "a/b" and then "a".
    for (std::size_t slash = name->rfind('/'); slash != std::string::npos && slash > 0;
         slash = name->rfind('/', slash - 1))
      implicit_folders.insert(name->substr(0, slash));
    ++listed;
    Tell(TInstallStep::Listed, entry.FileName);
  };
  rar_.OnError = [&](int code) {
    // Only the first error is kept; it fails the run after listing.
    if (first_error_ == 0) first_error_ = code;
  };
  rar_.List();
  // Cleared because the callback captures locals of this function by reference.
  rar_.OnListFile = nullptr;
  // Folders the archive does not list but that unpacking makes: deepest first.
  std::vector<std::string> folders;
  for (const std::string& folder : implicit_folders) {
    if (!recorded.contains(folder)) folders.push_back(folder);
  }
  // stable_sort keeps the set's alphabetical order among folders of equal depth.
  std::stable_sort(folders.begin(), folders.end(),
                   [](const std::string& a, const std::string& b) { return Depth(a) > Depth(b); });
  for (const std::string& folder : folders) {
    info_.Lines.push_back({TUninstallLineKind::Directory, target_dir_ + folder});
    unpack_lines_.push_back(target_dir_ + folder);
  }
  std::lock_guard lock(progress_mutex_);
  progress_.TotalMax = listed;
}

void TInstallation::ExtractArchive() {
  rar_.OnExtracting = [this](const RARHeaderData& entry) {
    {
      std::lock_guard lock(progress_mutex_);
      progress_.Status = "Extracting " + entry.FileName;
      progress_.FileMax = entry.UnpSize;
      progress_.FilePosition = 0;
    }
    Tell(TInstallStep::Extracting, entry.FileName);
  };
  rar_.OnProcessData = [this](const char*, int, std::int64_t position) {
    {
      std::lock_guard lock(progress_mutex_);
      // Position is clamped so that a reader reporting more than the announced size never shows
      // over 100%.
      progress_.FilePosition = std::min(position, progress_.FileMax);
    }
    Tell(TInstallStep::Data);
    // Returning -1 makes the reader stop extracting once Cancel has been called.
    return Cancelled() ? -1 : 1;
  };
  rar_.OnExtract = [this](const RARHeaderData& entry, bool) {
    {
      std::lock_guard lock(progress_mutex_);
      // Clamped to TotalMax, the listed count, so the overall bar cannot go past its end.
      progress_.TotalPosition = std::min(progress_.TotalPosition + 1, progress_.TotalMax);
    }
    Tell(TInstallStep::Extracted, entry.FileName);
  };
  rar_.OnError = [this](int code) {
    // The aborted code is what a cancel produces, so it is not recorded as an archive error. Any
    // error stops extraction at once.
    if (first_error_ == 0 && code != kRarAborted) first_error_ = code;
    rar_.Stop = true;
  };
  rar_.TargetDir = target_dir_;
  rar_.Extract();
  // Cleared so that a later list or extract pass on rar_ is not stopped at once.
  rar_.Stop = false;
}

bool TInstallation::MakeDesktopEntry(TInstallResult& result) {
  const std::optional<std::string> file_name = DesktopFileName(description_.FolderName);
  const std::optional<std::string> program = SafeEntryName(description_.MainExe);
  // Returning false only skips the entry; Run does not treat it as a failure.
  if (!file_name || !program || program->empty()) return false;
  TDesktopEntry entry;
  entry.Name = description_.AppName;
  entry.Comment = CaptionOf(description_);
  entry.Program = target_dir_ + *program;
  entry.WorkingDirectory = WithoutTrailingSlash(target_dir_);
  const std::optional<std::string> icon = SafeEntryName(description_.Icon);
  if (icon && !icon->empty()) entry.Icon = target_dir_ + *icon;
  // The menu action runs the installed uninstaller with "KILL" and this run's uninstall file.
  entry.Uninstall = {(places_.WindowsDir / kUninstallerName).string(), "KILL", result.UninstallFile.string()};
  const std::optional<std::string> text = DesktopEntryText(entry);
  if (!text) return false;
  std::error_code ignored;
  // Errors are ignored here; a missing folder then makes the write below fail.
  std::filesystem::create_directories(places_.ApplicationsDir, ignored);
  const std::filesystem::path file = places_.ApplicationsDir / *file_name;
  // Recorded before it is written, as the uninstall file lists what may exist.
  info_.Lines.push_back({TUninstallLineKind::File, file.string()});
  if (!WriteFileAtomically(file, *text, 0644)) {
    // The line is taken back so that the uninstall file does not list a file that was never
    // written.
    info_.Lines.pop_back();
    return false;
  }
  result.DesktopFile = file;
  return true;
}

bool TInstallation::RegisterUninstaller(TInstallResult& result) {
  std::error_code error;
  std::filesystem::create_directories(places_.WindowsDir, error);
  const std::filesystem::path uninstaller = places_.WindowsDir / kUninstallerName;
  std::string bytes;
  // The uninstaller is copied from the setup folder into WindowsDir and made executable (0755)
  // before it is registered.
  if (!ReadSmallFile(source_dir_ / kSetupUninstallerName, kMaxUninstallerBytes, bytes) ||
      !WriteFileAtomically(uninstaller, bytes, 0755)) {
    Fail(result, "Could not move uninstall executable to windows directory!");
    return false;
  }
  const std::string command = UninstallCommandLine(uninstaller.string(), result.UninstallFile.string());
  // An empty command line means these paths cannot be expressed in it, so registration is not
  // attempted.
  if (command.empty()) {
    Fail(result, "Assertion failure: the uninstall command line cannot hold these paths");
    return false;
  }
  std::string failure;
  if (!WriteRegistration(places_.MachineStoreFile, description_.AppName, CaptionOf(description_), command,
                         failure)) {
    Fail(result, failure);
    return false;
  }
  return true;
}

void TInstallation::RollBack(const TInstallResult& result) {
  const std::string root = WithoutTrailingSlash(target_dir_);
  // Files and links first, in reverse order, then the folders deepest first.
  std::vector<std::string> folders;
  // Walks in reverse record order. lstat decides whether a path is a folder, so a link to a folder
  // is unlinked as a file. Folders are held back until every file is gone.
  for (auto path = unpack_lines_.rbegin(); path != unpack_lines_.rend(); ++path) {
    struct stat info {};
    if (lstat(path->c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      folders.push_back(*path);
    } else {
      RemoveRecorded(root, *path);
    }
  }
  // Deepest first, so children are removed before their parents and rmdir can succeed.
  std::stable_sort(folders.begin(), folders.end(),
                   [](const std::string& a, const std::string& b) { return Depth(a) > Depth(b); });
  for (const std::string& folder : folders) RemoveRecorded(root, folder);
  if (!result.UninstallFile.empty()) unlink(result.UninstallFile.c_str());
  if (!result.DesktopFile.empty()) unlink(result.DesktopFile.c_str());
  // Reverse creation order removes the innermost created folder first; a folder that still has
  // contents is left in place.
  for (auto folder = created_folders_.rbegin(); folder != created_folders_.rend(); ++folder)
    rmdir(folder->c_str());
}

TInstallResult TInstallation::Run(const std::string& destination, bool create_shortcut) {
  TInstallResult result;
  // Every early exit shares this path: roll back, set the outcome and the status. A cancel clears
  // any message, because it is not an error.
  const auto stop = [&](TInstallOutcome outcome) {
    RollBack(result);
    result.Outcome = outcome;
    if (outcome == TInstallOutcome::Cancelled) result.Message.clear();
    SetStatus(outcome == TInstallOutcome::Cancelled ? "Installation cancelled" : "Installation failed");
    return result;
  };
  if (!MakeTarget(destination, result)) return stop(TInstallOutcome::Failed);
  Tell(TInstallStep::TargetMade);
  if (Cancelled()) return stop(TInstallOutcome::Cancelled);

  rar_.ArchiveName = (source_dir_ / kSetupArchiveName).string();
  rar_.OnRefused = [&result](const std::string& name, const std::string& why) {
    result.Refusals.push_back(name + ": " + why);
  };
  info_.TargetDir = target_dir_;
  info_.AppName = description_.AppName;
  // Extra files are only recorded for the uninstaller and are not unpacked. Unusable names are
  // reported instead.
  for (const std::string& extra : description_.ExtraFiles) {
    const std::optional<std::string> name = SafeEntryName(extra);
    if (name && !name->empty()) {
      info_.Lines.push_back({TUninstallLineKind::File, target_dir_ + *name});
    } else {
      result.Refusals.push_back(extra + ": the extra file's name leads outside the folder");
    }
  }
  SetStatus("Reading archive ...");
  ListArchive(result);
  // A listing error stops the run before anything is unpacked.
  if (first_error_ != 0) {
    Fail(result, "Archive Error: " + TRAR::ErrorText(first_error_));
    return stop(TInstallOutcome::Failed);
  }
  if (Cancelled()) return stop(TInstallOutcome::Cancelled);
  result.UninstallFile = std::filesystem::path(target_dir_) / kUninstallFileName;
  // Written before anything is unpacked, so that an interrupted run can still
  // be taken away by the uninstaller.
  SaveUninstallInfo(result.UninstallFile, info_);

  ExtractArchive();
  if (Cancelled()) return stop(TInstallOutcome::Cancelled);
  if (first_error_ != 0) {
    Fail(result, "Archive Error: " + TRAR::ErrorText(first_error_));
    return stop(TInstallOutcome::Failed);
  }
  if (create_shortcut) {
    SetStatus("Creating Shell Icon ...");
    // A missing desktop entry does not stop the installation.
    MakeDesktopEntry(result);
    Tell(TInstallStep::Shortcut);
  }
  if (Cancelled()) return stop(TInstallOutcome::Cancelled);
  SetStatus("Saving Uninstall Info ...");
  Tell(TInstallStep::Registration);
  if (Cancelled()) return stop(TInstallOutcome::Cancelled);
  // The second save also records the desktop file. Unlike the first save, its failure ends the
  // run.
  if (!SaveUninstallInfo(result.UninstallFile, info_)) {
    Fail(result, "Could not write the uninstall information " + result.UninstallFile.string());
    return stop(TInstallOutcome::Failed);
  }
  // Registration is the last step that can fail; the run only counts as completed after it.
  if (!RegisterUninstaller(result)) return stop(TInstallOutcome::Failed);
  SetStatus("Installation completed!");
  result.Outcome = TInstallOutcome::Completed;
  return result;
}

}  // namespace drelm::setup
