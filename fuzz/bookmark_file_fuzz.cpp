// libFuzzer target: the bookmark file reader on arbitrary file contents.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/bookmark_file_fuzz_body.h"

namespace {

// One scratch folder per fuzzing process, in memory where the system has a
// memory file system: every input is saved, and a save syncs to disk.
const std::string& Scratch() {
  static const std::string folder = [] {
    std::string pattern =
        std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/drelm-bookmark-fuzz-XXXXXX";
    const char* made = mkdtemp(pattern.data());
    if (made == nullptr) std::abort();
    return std::string(made);
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (const char* broken = drelm::fuzz::CheckBookmarkFile(input, Scratch())) {
    std::fprintf(stderr, "property broken: %s\n", broken);
    std::abort();
  }
  return 0;
}
