#pragma once
// The installation: unpack the archive beside the setup program into the
// chosen folder, record everything in the uninstall file, make the menu entry,
// copy the uninstaller and register it.
//
// Run() blocks and is meant for a worker thread; Cancel() and Progress() may
// be called from any thread. A cancelled or failed installation leaves
// nothing behind: what was unpacked is removed again, with the folders the
// run made, and no registration is written.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "setup/rar_component.h"
#include "setup/setup_description.h"
#include "setup/setup_places.h"
#include "setup/uninstall_info.h"

namespace drelm::setup {

struct TInstallProgress {
  std::string Status = "n/a";
  std::int64_t FileMax = 0;  // size of the entry being unpacked
  std::int64_t FilePosition = 0;
  std::int64_t TotalMax = 0;  // entries to unpack
  std::int64_t TotalPosition = 0;
};

enum class TInstallOutcome { Completed, Cancelled, Failed };

// The steps a run passes, told to an observer (tests cancel at each of them).
enum class TInstallStep { TargetMade, Listed, Extracting, Data, Extracted, Shortcut, Registration };
using TInstallObserver = std::function<void(TInstallStep step, const std::string& name)>;

struct TInstallResult {
  TInstallOutcome Outcome = TInstallOutcome::Failed;
  std::string Message;                // for a failure: the text to show
  std::string Caption;                // and its caption
  std::vector<std::string> Refusals;  // entries refused, each "name: why"
  std::filesystem::path UninstallFile;
  std::filesystem::path DesktopFile;  // empty when none was made
};

// The destination proposed at start: the programs folder and the folder name.
std::string ProposedDestination(const TSetupPlaces& places, const TSetupDescription& description);

class TInstallation {
 public:
  TInstallation(TSetupPlaces places, std::filesystem::path source_dir, TSetupDescription description);

  // Called in the running thread at each step; set before Run.
  void SetObserver(TInstallObserver observer) { observer_ = std::move(observer); }
  TInstallResult Run(const std::string& destination, bool create_shortcut);
  void Cancel();
  TInstallProgress Progress() const;

 private:
  void SetStatus(std::string status);
  void Tell(TInstallStep step, const std::string& name = {}) const {
    if (observer_) observer_(step, name);
  }
  bool Cancelled() const { return cancelled_.load(); }
  bool MakeTarget(const std::string& destination, TInstallResult& result);
  void ListArchive(TInstallResult& result);
  void ExtractArchive();
  bool MakeDesktopEntry(TInstallResult& result);
  bool RegisterUninstaller(TInstallResult& result);
  void RollBack(const TInstallResult& result);

  const TSetupPlaces places_;
  const std::filesystem::path source_dir_;
  const TSetupDescription description_;

  std::atomic<bool> cancelled_{false};
  mutable std::mutex progress_mutex_;
  TInstallProgress progress_;

  TInstallObserver observer_;
  TRAR rar_;
  std::string target_dir_;                    // ends in "/"
  std::vector<std::string> created_folders_;  // by this run, outermost first
  TUninstallInfo info_;
  std::vector<std::string> unpack_lines_;  // paths recorded from the archive
  int first_error_ = 0;
};

}  // namespace drelm::setup
