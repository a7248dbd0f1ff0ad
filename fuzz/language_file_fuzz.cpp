// libFuzzer target: the language file reader on arbitrary file contents.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/language_file_fuzz_body.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (const char* broken = drelm::fuzz::CheckLanguageFile(input)) {
    std::fprintf(stderr, "property broken: %s\n", broken);
    std::abort();
  }
  return 0;
}
