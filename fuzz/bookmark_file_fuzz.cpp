// libFuzzer target: the bookmark file reader on arbitrary file contents.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/bookmark_file_fuzz_body.h"
#include "fuzz/fuzz_scratch.h"

namespace {

// Made once, on first call, so every input reuses one folder and overwrites the same two files in
// it.
const std::string& Scratch() {
  static const std::string folder = drelm::fuzz::MakeScratchFolder("drelm-bookmark-fuzz");
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // A non-null result names the broken property; aborting makes libFuzzer keep this input as a
  // crash.
  if (const char* broken = drelm::fuzz::CheckBookmarkFile(input, Scratch())) {
    std::fprintf(stderr, "property broken: %s\n", broken);
    std::abort();
  }
  return 0;
}
