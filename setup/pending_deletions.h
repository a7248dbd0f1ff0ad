#pragma once
// Deleting a program file that is still running is left to the next run of
// the setup programs: the uninstaller schedules the deletion of its own file,
// and the next start of the setup program or the uninstaller carries it out.
//
// Two schedules stand in for the two families of the old platform, chosen by
// the platform id (kPlatformNT for the newer family):
//   - the pending-deletion list (TSetupPlaces::PendingDeletionFile), one path
//     a line, for the newer family;
//   - "WININIT.INI" in the Windows directory stand-in, a "[rename]" section
//     with "NUL=path" lines, for the older family.
// Carrying out deletes only files that lie directly in the Windows directory
// stand-in and that no registration still names, and never follows a link.
#include <filesystem>
#include <string>

#include "setup/setup_places.h"

namespace drelm::setup {

inline constexpr int kPlatformNT = 2;
inline constexpr int kPlatformWindows95 = 1;

enum class TScheduleResult {
  Scheduled,
  NotWritten,  // the schedule could not be written; the run goes on
  Fatal,       // WININIT.INI could be neither opened nor created: the run ends
};

TScheduleResult ScheduleDeletion(const TSetupPlaces& places, int platform_id, const std::string& file);

// Carries out both schedules and empties them. Returns how many files were deleted.
int CarryOutPendingDeletions(const TSetupPlaces& places);

// The platform id of this run: $DRELM_PLATFORM_ID when it holds a number
// (tests of the older family set it), else kPlatformNT.
int CurrentPlatformId();

}  // namespace drelm::setup
