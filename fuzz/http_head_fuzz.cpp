// libFuzzer target: an HTTP answer head (status line, header lines and their
// values) read from arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/http_head_fuzz_body.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (const char* broken = drelm::fuzz::CheckHttpHead(input)) {
    std::fprintf(stderr, "property broken: %s\n", broken);
    std::abort();
  }
  return 0;
}
