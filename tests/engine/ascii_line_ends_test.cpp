// Line ends of ASCII transfers: CR LF on the wire, LF on disk, whatever way
// the bytes are cut into blocks.
#include "engine/ascii_line_ends.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using drelm::engine::TAsciiDownloadLineEnds;
using drelm::engine::TAsciiUploadLineEnds;

// Feeds text in blocks of the given size and returns everything written.
std::string Download(const std::string& wire, std::size_t block) {
  TAsciiDownloadLineEnds lineEnds;
  std::string all, out;
  for (std::size_t at = 0; at < wire.size(); at += block) {
    const std::size_t n = std::min(block, wire.size() - at);
    lineEnds.Convert(wire.data() + at, n, out);
    all += out;
  }
  return all + lineEnds.Finish();
}

std::string Upload(const std::string& disk, std::size_t block) {
  TAsciiUploadLineEnds lineEnds;
  std::string all, out;
  for (std::size_t at = 0; at < disk.size(); at += block) {
    const std::size_t n = std::min(block, disk.size() - at);
    lineEnds.Convert(disk.data() + at, n, out);
    all += out;
  }
  return all;
}

struct TCase {
  const char* name;
  std::string from;
  std::string to;
};

TEST(AsciiLineEnds, DownloadsTurnCrLfIntoLfInBlocksOfEverySize) {
  const std::vector<TCase> cases = {
      {"plain lines", "one\r\ntwo\r\n", "one\ntwo\n"},
      {"last line without an end", "one\r\ntwo", "one\ntwo"},
      {"lone CR stays", "a\rb\r\n", "a\rb\n"},
      {"CR at the very end stays", "a\r", "a\r"},
      {"CR CR LF keeps the first CR", "a\r\r\nb", "a\r\nb"},
      {"bare LF stays", "a\nb\r\n", "a\nb\n"},
      {"empty", "", ""},
  };
  for (const TCase& c : cases) {
    for (std::size_t block : {1u, 2u, 3u, 4096u}) {
      SCOPED_TRACE(std::string(c.name) + ", blocks of " + std::to_string(block));
      EXPECT_EQ(Download(c.from, block), c.to);
    }
  }
}

TEST(AsciiLineEnds, UploadsTurnBareLfIntoCrLfInBlocksOfEverySize) {
  const std::vector<TCase> cases = {
      {"plain lines", "one\ntwo\n", "one\r\ntwo\r\n"},
      {"CR LF already there", "one\r\ntwo\n", "one\r\ntwo\r\n"},
      {"empty lines", "\n\n", "\r\n\r\n"},
      {"lone CR stays", "a\rb", "a\rb"},
      {"empty", "", ""},
  };
  for (const TCase& c : cases) {
    for (std::size_t block : {1u, 2u, 3u, 4096u}) {
      SCOPED_TRACE(std::string(c.name) + ", blocks of " + std::to_string(block));
      EXPECT_EQ(Upload(c.from, block), c.to);
    }
  }
}

TEST(AsciiLineEnds, ARoundTripGivesTheLocalTextBack) {
  const std::string text = "first line\nsecond\n\nlast without end";
  EXPECT_EQ(Download(Upload(text, 5), 7), text);
}

}  // namespace
