#pragma once
// The scratch folder of a fuzzing process whose checks save files: in memory
// where the system has a memory file system, since every input is saved and
// a save syncs to disk.
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace drelm::fuzz {

// A new folder named after `prefix`; ends the process when none can be made.
inline std::string MakeScratchFolder(const std::string& prefix) {
  std::string pattern =
      std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/" + prefix + "-XXXXXX";
  const char* made = mkdtemp(pattern.data());
  if (made == nullptr) std::abort();
  return std::string(made);
}

}  // namespace drelm::fuzz
