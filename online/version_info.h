#pragma once
// What the version check sends and reads: the usage report's request, the
// request of the version information file "verinfo.dat" and the reading of
// its lines. Pure functions, any thread.
#include <cstdint>
#include <string>
#include <vector>

#include "online/service_address.h"

namespace drelm::online {

// A published build number from this one on announces a new release.
inline constexpr std::int32_t kNewReleaseThreshold = 13208;
// The usage report is sent only up to this day (30 May 1999, counted in
// days from 30 December 1899) and from this many starts on.
inline constexpr std::int64_t kUsageReportLastDay = 36310;
inline constexpr std::int32_t kUsageReportMinStarts = 3;

// "No version info available"
std::string NoVersionInfoText();

// The usage counters as the report sends them.
struct TUsageCounters {
  std::int32_t Starts = 0;
  std::int32_t Uptime = 0;  // seconds
  std::string Since;        // eight digits
};

// Whether the report goes: enough starts, and `nowDays` (days and fraction
// since 30 December 1899) not later than the last day.
bool UsageReportDue(const TUsageCounters& counters, double nowDays);

// "starts=%d&uptime=%d&since=%s"; `Since` is form-encoded, so a damaged
// setting cannot add fields.
std::string UsageReportBody(const TUsageCounters& counters);

// The POST to "<prefix><userDir>/drelmftp/cgi-bin/stats.cgi" with its head
// and body. `userDir` is the user-directory segment, "/~name".
std::string UsageReportRequest(const TServiceAddress& address, const std::string& userDir,
                               const TUsageCounters& counters);

// The GET of "<prefix><userDir>/drelmftp/verinfo.dat".
std::string VersionInfoRequest(const TServiceAddress& address, const std::string& userDir);

// Whether a status line lets the version information through: shorter than
// ten characters, or "2" as its tenth.
bool VersionStatusAccepted(const std::string& statusLine);

// The published release.
struct TVersionInfo {
  std::int32_t Build = 0;
  std::string VersionText;
  std::int32_t ReleaseKind = 0;  // 0 major, 1 minor, 2 bug fix
  std::vector<std::string> ReleaseNotes;
  bool IsNewer() const { return Build >= kNewReleaseThreshold; }
};

// A line of the file that must be a decimal number; throws EConvertError
// "'<text>' is not a valid integer value" otherwise, also for a number
// beyond 32 bits.
std::int32_t VersionNumberLine(const std::string& line);

}  // namespace drelm::online
