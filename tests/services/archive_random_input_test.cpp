// The archive viewer on random and damaged files: random bytes behind each
// format's signature, and the real fixture archives (and a few built ones)
// with bytes flipped, inserted, removed and cut. The same property checks as
// the libFuzzer target; fixed seeds, so every run sees the same inputs.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "fuzz/archive_viewer_fuzz_body.h"
#include "services/archive_viewer.h"
#include "tests/services/archive_test_support.h"
#include "tests/support/temp_folder.h"

namespace drelm::services {
namespace {

using archive_test::TBytes;

std::size_t Pick(std::mt19937& rng, std::size_t count) {
  return std::uniform_int_distribution<std::size_t>(0, count - 1)(rng);
}

char RandomByte(std::mt19937& rng) {
  return static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng));
}

// Small archives of each format, for when the fixtures folder is absent.
std::vector<std::string> BuiltSeeds() {
  TBytes rar;
  rar.Text(std::string("Rar!\x1A\x07\x00", 7)).U16(0).U8(0x73).U16(0).U16(13).Fill(6, '\0');
  rar.U16(0).U8(0x74).U16(0x8000).U16(36).U32(3).U32(3).U8(3).U32(0).U32(0).U8(29).U8(0x30).U16(4).U32(
      0x81A4);
  rar.Text("a.tx").Text("abc").U16(0).U8(0x7B).U16(0x4000).U16(7);
  TBytes zip;
  zip.U32(0x04034B50).U16(20).U16(8).U16(0).U32(0).U32(0).U32(0).U32(0).U16(1).U16(0).Text("a").Text("xyz");
  zip.U32(0x08074B50).U32(0).U32(3).U32(3);
  zip.U32(0x02014B50).U16(20).U16(20).U16(8).U16(0).U32(0).U32(0).U32(3).U32(3).U16(1).U16(0).U16(0);
  zip.U16(0).U16(0).U32(0).U32(0).Text("a");
  zip.U32(0x06054B50).U16(0).U16(0).U16(1).U16(1).U32(47).U32(50).U16(0);
  TBytes ace;
  ace.U16(0).U16(0).U8(0).U16(0x1002).Text("**ACE**").U8(20).U8(20).U8(2).U8(0).U32(0).Fill(8, '\0');
  ace.U8(3).Text("*A*").U16(2).Text("hi");
  ace.U16(0).U16(0).U8(1).U16(0x0003).U32(2).U32(9).U32(0).U32(0x10).U32(0).U32(0).U16(0);
  ace.U16(1).Text("d").U16(1).Text("c").Text("pp");
  ace.U16(0).U16(0).U8(2).U16(0).U16(65530).Fill(17, 'r');
  return {rar.Str(), zip.Str(), ace.Str()};
}

std::vector<std::string> Seeds() {
  std::vector<std::string> seeds = BuiltSeeds();
  const std::filesystem::path folder = archive_test::FixtureFolder();
  if (folder.empty()) return seeds;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file() || entry.path().extension() == ".md" || entry.file_size() > 20000) continue;
    seeds.push_back(testing::ReadFile(entry.path()));
  }
  return seeds;
}

std::string Damage(std::string bytes, std::mt19937& rng) {
  const std::size_t mutations = 1 + Pick(rng, 4);
  for (std::size_t i = 0; i < mutations; ++i) {
    const std::size_t at = Pick(rng, bytes.size() + 1);
    switch (Pick(rng, 6)) {
      case 0:  // a byte replaced
        if (at < bytes.size()) bytes[at] = RandomByte(rng);
        break;
      case 1:  // a length-like field made huge or zero
        if (at + 2 <= bytes.size()) bytes[at] = bytes[at + 1] = Pick(rng, 2) ? '\xFF' : '\0';
        break;
      case 2:  // bytes inserted
        bytes.insert(at, 1 + Pick(rng, 8), RandomByte(rng));
        break;
      case 3:  // bytes removed
        if (at < bytes.size()) bytes.erase(at, 1 + Pick(rng, 8));
        break;
      case 4:  // cut short, as a broken download
        bytes.resize(at);
        break;
      default:  // a bit flipped
        if (at < bytes.size()) bytes[at] = static_cast<char>(bytes[at] ^ (1 << Pick(rng, 8)));
        break;
    }
  }
  return bytes;
}

TEST(ArchiveRandomInput, DamagedArchivesKeepEveryProperty) {
  const std::vector<std::string> seeds = Seeds();
  std::mt19937 rng(20261212);
  std::size_t faults = 0, whole = 0, entries = 0;
  for (int i = 0; i < 6000; ++i) {
    const std::string input = Damage(seeds[Pick(rng, seeds.size())], rng);
    fuzz::TExamination outcome;
    const char* broken = fuzz::CheckArchiveViewer(input, &outcome);
    ASSERT_TRUE(broken == nullptr) << broken << " (input " << i << ", " << input.size() << " bytes)";
    if (outcome.Info.Kind == TArchiveKind::None) continue;
    ++(outcome.Returned ? whole : faults);
    entries += outcome.Entries.size();
  }
  // The damage reaches into the walks: many end at a fault, many still read
  // whole, and entries are reported on the way.
  EXPECT_GT(faults, 1000u) << whole;
  EXPECT_GT(whole, 500u) << faults;
  EXPECT_GT(entries, 2000u);
}

TEST(ArchiveRandomInput, RandomBytesBehindEachSignatureKeepEveryProperty) {
  const std::string signatures[] = {std::string("Rar!\x1A\x07\x00", 7), std::string("PK\x03\x04", 4),
                                    std::string(7, '\0') + "**ACE**", std::string()};
  std::mt19937 rng(7);
  for (int i = 0; i < 6000; ++i) {
    std::string input = signatures[Pick(rng, std::size(signatures))];
    const std::size_t length = Pick(rng, 200);
    for (std::size_t b = 0; b < length; ++b) input += RandomByte(rng);
    const char* broken = fuzz::CheckArchiveViewer(input);
    ASSERT_TRUE(broken == nullptr) << broken << " (input " << i << ")";
  }
}

}  // namespace
}  // namespace drelm::services
