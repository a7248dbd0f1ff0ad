// libFuzzer target: the settings store reader on arbitrary file contents.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/settings_store_fuzz_body.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (const char* broken = drelm::fuzz::CheckSettingsStore(input)) {
    std::fprintf(stderr, "property broken: %s\n", broken);
    std::abort();
  }
  return 0;
}
