// The queue file reader on many generated files, with the same property
// checks as the libFuzzer target: valid files damaged by cuts, flipped
// bytes, inserted pieces and hostile length fields. Fixed seed, so every run
// sees the same inputs.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>

#include "engine/job_kinds.h"
#include "fuzz/queue_file_fuzz_body.h"
#include "tests/client/queue_file_bytes.h"
#include "tests/support/random_text.h"
#include "tests/support/temp_folder.h"

using namespace drelm::testing;

namespace {

std::string Name(std::mt19937& rng, const std::string& base) { return SometimesBrokenName(rng, base); }

std::int32_t Number(std::mt19937& rng, std::int32_t usual) { return SometimesEdgeNumber(rng, usual, 65535); }

std::string ValidFile(std::mt19937& rng) {
  const std::uint16_t versions[] = {4100, 4101, 4101, 4200};
  TQueueFileBytes bytes(versions[rng() % 4]);
  const int servers = static_cast<int>(rng() % 4);
  for (int s = 0; s < servers; ++s) {
    const std::string host = "h" + std::to_string(rng() % 3) + ".example";
    bytes.Server({rng() % 2 ? "" : "10.0.0." + std::to_string(rng() % 3), Name(rng, host),
                  Name(rng, rng() % 2 ? "anonymous" : "u"), Name(rng, "pw" + std::to_string(s)),
                  static_cast<std::uint8_t>(rng() % 6), Name(rng, "proxy:21"), 1, Number(rng, 5),
                  Number(rng, 60), Number(rng, 30), static_cast<std::uint16_t>(21 + rng() % 2),
                  static_cast<std::uint16_t>(Number(rng, 3))});
    const int jobs = static_cast<int>(rng() % 4);
    for (int j = 0; j < jobs; ++j)
      bytes.Job({Name(rng, "/l/"), Name(rng, "/r/"), Name(rng, "f" + std::to_string(j)),
                 static_cast<std::int32_t>(rng()), Number(rng, 1), Number(rng, 3), 0,
                 static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng() % 12), 45000.0 + j});
    if (jobs == 0 && rng() % 2) bytes.Tag("RM");
  }
  return bytes.Text();
}

std::string Damage(std::string text, std::mt19937& rng) {
  static const char* const kPieces[] = {"\x02\x00\x00\x00",
                                        "\xff\xff\xff\xff",
                                        "\xf0\xff\xff\x7f",
                                        "\x00\x00\x00\x00",
                                        "\x1A",
                                        "SV",
                                        "QI",
                                        "RM"};
  return DamagedText(std::move(text), rng, kPieces, 22);
}

TEST(QueueFileRandomInput, PropertiesHoldForDamagedFiles) {
  // Each check saves and syncs a file: in memory, where a sync costs nothing.
  TTempFolder scratch("drelm-queue-random", MemoryTempRoot());
  std::mt19937 rng(20260501);
  for (int i = 0; i < 3000; ++i) {
    const std::string input = Damage(ValidFile(rng), rng);
    const char* broken = drelm::fuzz::CheckQueueFile(input, scratch.Path().string());
    ASSERT_EQ(broken, nullptr) << broken << " in " << ::testing::PrintToString(input);
  }
}

}  // namespace
