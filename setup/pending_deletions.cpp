/*
 * Writes a file's deletion into one of two text schedules and later carries both out.
 * ScheduleDeletion appends to the pending-deletion list or to WININIT.INI, depending on the
 * platform id. CarryOutPendingDeletions reads both schedules, deletes each entry that
 * DeleteIfAllowed accepts, and then removes the schedule files. Every read is limited to
 * kMaxScheduleBytes.
 */
#include "setup/pending_deletions.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <vector>

#include "setup/atomic_file.h"
#include "setup/entry_path.h"
#include "setup/uninstall_registration.h"

namespace drelm::setup {

namespace {

constexpr std::size_t kMaxScheduleBytes = std::size_t{1} << 20;
constexpr std::string_view kWininitName = "WININIT.INI";
constexpr std::string_view kNulPrefix = "NUL=";

// Splits on '\n', drops one trailing '\r' from each line and skips empty lines, so "a\r\n\r\nb"
// gives the two lines "a" and "b".
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) lines.emplace_back(line);
  }
  return lines;
}

// Uses lstat, so a link counts as existing even when its target is gone.
bool Exists(const std::filesystem::path& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

// Deletes `file` when it is a file or link directly in the Windows directory
// stand-in and no registration's command line names it.
bool DeleteIfAllowed(const TSetupPlaces& places, const std::string& file,
                     const std::vector<TRegistration>& registrations) {
  const std::optional<std::string> relative =
      RelativeBelow(file, WithoutTrailingSlash(places.WindowsDir.string()));
  // Only a name with no '/' left after the Windows directory is accepted, so WindowsDir/eraser can
  // be deleted but WindowsDir/sub/eraser cannot.
  if (!relative || relative->find('/') != std::string::npos) return false;
  for (const TRegistration& registration : registrations) {
    // A registration whose command line starts with the file followed by a space keeps the file.
    if (registration.CommandLine.rfind(file + " ", 0) == 0) return false;
  }
  struct stat info {};
  // lstat rather than stat: a link is unlinked itself and its target is never touched, and folders
  // are left alone.
  if (lstat(file.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
  return unlink(file.c_str()) == 0;
}

}  // namespace

TScheduleResult ScheduleDeletion(const TSetupPlaces& places, int platform_id, const std::string& file) {
  std::error_code ignored;
  if (platform_id == kPlatformNT) {
    std::filesystem::create_directories(places.PendingDeletionFile.parent_path(), ignored);
    std::string text;
    // An existing list that cannot be read is not overwritten, so the entries it already holds are
    // kept.
    if (Exists(places.PendingDeletionFile) &&
        !ReadSmallFile(places.PendingDeletionFile, kMaxScheduleBytes, text))
      return TScheduleResult::NotWritten;
    for (const std::string& line : Lines(text)) {
      // A path that is already listed returns Scheduled without rewriting the list, so scheduling
      // the same file twice leaves one line.
      if (line == file) return TScheduleResult::Scheduled;
    }
    text += file + "\n";
    // The whole list is rewritten with mode 0600, never appended to in place.
    return WriteFileAtomically(places.PendingDeletionFile, text, 0600) ? TScheduleResult::Scheduled
                                                                       : TScheduleResult::NotWritten;
  }
  const std::filesystem::path wininit = places.WindowsDir / kWininitName;
  std::string text;
  if (Exists(wininit)) {
    if (!ReadSmallFile(wininit, kMaxScheduleBytes, text)) return TScheduleResult::NotWritten;
    // The entry goes after the existing text; a CRLF is added first when the last line is
    // unterminated, so the new NUL= line starts on its own line.
    if (!text.empty() && text.back() != '\n') text += "\r\n";
    text += std::string(kNulPrefix) + file + "\r\n";
    return WriteFileAtomically(wininit, text, 0644) ? TScheduleResult::Scheduled
                                                    : TScheduleResult::NotWritten;
  }
  // Only failing to create a new WININIT.INI is Fatal; any failure on an existing one is
  // NotWritten.
  text = "[rename]\r\n" + std::string(kNulPrefix) + file + "\r\n";
  return WriteFileAtomically(wininit, text, 0644) ? TScheduleResult::Scheduled : TScheduleResult::Fatal;
}

int CarryOutPendingDeletions(const TSetupPlaces& places) {
  const std::vector<TRegistration> registrations = ReadRegistrations(places.MachineStoreFile);
  int deleted = 0;
  std::string text;
  if (ReadSmallFile(places.PendingDeletionFile, kMaxScheduleBytes, text)) {
    for (const std::string& line : Lines(text))
      deleted += DeleteIfAllowed(places, line, registrations) ? 1 : 0;
  }
  // The list is removed even when it could not be read or some entries were kept back, so those
  // entries are not tried again.
  unlink(places.PendingDeletionFile.c_str());
  const std::filesystem::path wininit = places.WindowsDir / kWininitName;
  if (ReadSmallFile(wininit, kMaxScheduleBytes, text)) {
    bool in_rename = false;
    for (const std::string& line : Lines(text)) {
      // Lines never yields an empty line, so front() is valid. Each section header turns in_rename
      // on or off, and only these three spellings of rename count.
      if (line.front() == '[') {
        in_rename = line == "[rename]" || line == "[Rename]" || line == "[RENAME]";
      } else if (in_rename && line.rfind(kNulPrefix, 0) == 0) {
        deleted += DeleteIfAllowed(places, line.substr(kNulPrefix.size()), registrations) ? 1 : 0;
      }
    }
    // WININIT.INI is removed only when it could be read.
    unlink(wininit.c_str());
  }
  return deleted;
}

int CurrentPlatformId() {
  const char* given = std::getenv("DRELM_PLATFORM_ID");
  // Only a single digit is taken: "1" gives 1, while "12", "x" or an unset variable gives
  // kPlatformNT.
  if (!given || *given < '0' || *given > '9' || given[1] != '\0') return kPlatformNT;
  return *given - '0';
}

}  // namespace drelm::setup
