// drelmftp-cli: the engine and queue without a window, for scripts and benchmarks.
#include <cstdio>
#include <cstring>

namespace {

void PrintUsage(std::FILE* out) {
  std::fputs(
      "Usage: drelmftp-cli [options]\n"
      "\n"
      "DrelmFTP's transfer engine without a window.\n"
      "\n"
      "Options:\n"
      "  -h, --help       show this help and exit\n"
      "  -V, --version    show the version and exit\n",
      out);
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "-h") || !std::strcmp(argv[i], "--help")) {
      PrintUsage(stdout);
      return 0;
    }
    if (!std::strcmp(argv[i], "-V") || !std::strcmp(argv[i], "--version")) {
      std::printf("drelmftp-cli %s\n", DRELM_VERSION);
      return 0;
    }
    std::fprintf(stderr, "drelmftp-cli: unknown argument '%s'\n", argv[i]);
    PrintUsage(stderr);
    return 2;
  }
  PrintUsage(stdout);
  return 0;
}
