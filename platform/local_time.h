#pragma once
// Conversions between calendar time and the local time zone. The C library
// may reload the zone on each conversion; these calls take turns, so threads
// that convert dates at the same time (workers setting file dates, the log)
// never meet inside that reload. Any thread.
#include <ctime>

namespace drelm::platform {

// mktime: a local date and time to seconds since 1970 (-1 when it has none).
std::time_t LocalToUnixTime(std::tm& local);

// localtime_r: seconds since 1970 to a local date and time.
void UnixTimeToLocal(std::time_t seconds, std::tm& local);

}  // namespace drelm::platform
