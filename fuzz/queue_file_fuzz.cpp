// libFuzzer target: the queue file reader on arbitrary file contents.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/fuzz_scratch.h"
#include "fuzz/queue_file_fuzz_body.h"

namespace {

// The folder is created on the first call only; later inputs write their two queue files into the
// same folder.
const std::string& Scratch() {
  static const std::string folder = drelm::fuzz::MakeScratchFolder("drelm-queue-fuzz");
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // Printing the property's name before aborting ties the saved crash input to the rule it broke.
  if (const char* broken = drelm::fuzz::CheckQueueFile(input, Scratch())) {
    std::fprintf(stderr, "property broken: %s\n", broken);
    std::abort();
  }
  return 0;
}
