#pragma once
// What the Qt benchmarks share: a stopwatch, the peak resident set size, the
// offscreen platform (no display needed) and the desktop client's settings.
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/registry_file.h"

namespace drelm::bench {

class TStopwatch {
 public:
  double Ms() const {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
  }
  void Restart() { start_ = std::chrono::steady_clock::now(); }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// The most memory the process has held so far, in KiB.
inline long PeakRssKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The memory the process holds now, in KiB (0 when /proc cannot tell).
inline long CurrentRssKiB() {
  long pages = 0;
  long resident = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Qt's offscreen platform unless another one is asked for; before the
// QApplication is made (a local of main, so that it ends before the statics).
inline void UseOffscreenPlatform() {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

// A settings store in a fresh data folder for the desktop client: no update
// check, passive data connections, the local pane in the data folder.
inline void WriteDesktopSettings(const std::filesystem::path& data) {
  platform::TRegistryStore store;
  store.SetValue("Software\\DrelmFTP", "AutoUpdateCheck", platform::DwordValue(0));
  store.SetValue("Software\\DrelmFTP", "ProxyMode", platform::DwordValue(1));
  store.SetValue("Software\\DrelmFTP", "LocalDir", platform::StringValue(data.string() + "/"));
  platform::SaveStoreFile(data / "settings.store", store);
}

}  // namespace drelm::bench
