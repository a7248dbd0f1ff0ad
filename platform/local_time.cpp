/*
 * Runs mktime and localtime_r under one process-wide mutex, so these two conversions never run at
 * the same time in different threads.
 */
#include "platform/local_time.h"

#include <mutex>

namespace drelm::platform {

namespace {

std::mutex& ZoneMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

std::time_t LocalToUnixTime(std::tm& local) {
  std::lock_guard lock(ZoneMutex());
  return std::mktime(&local);
}

void UnixTimeToLocal(std::time_t seconds, std::tm& local) {
  std::lock_guard lock(ZoneMutex());
  localtime_r(&seconds, &local);
}

}  // namespace drelm::platform
