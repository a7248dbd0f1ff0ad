#include "bookmarks/enh_file_stream.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_folder.h"

using namespace drelm::bookmarks;
using drelm::testing::ReadFile;
using drelm::testing::TTempFolder;
using drelm::testing::WriteFile;

namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

class EnhFileStream : public ::testing::Test {
 protected:
  TTempFolder folder_{"drelm-stream"};
  std::string file_ = (folder_ / "data.bin").string();

  template <typename Fn>
  std::string Written(Fn write) {
    TEnhFileStream stream(file_, TFileMode::Create);
    write(stream);
    stream.Close();
    return ReadFile(file_);
  }
};

}  // namespace

TEST_F(EnhFileStream, TypedFieldsHaveTheirByteLayout) {
  EXPECT_EQ(Written([](TEnhFileStream& s) { s.WriteString(""); }), Bytes({0, 0, 0, 0}));
  // L I S T combined with key bytes 1, 2, 3, 0.
  EXPECT_EQ(Written([](TEnhFileStream& s) { s.WriteString("LIST"); }),
            Bytes({4, 0, 0, 0, 'L' ^ 0x1E, 'I' ^ 0x93, 'S' ^ 0x6C, 'T' ^ 0x5A}));
  EXPECT_EQ(Written([](TEnhFileStream& s) { s.WriteWord(4101); }), Bytes({0x05, 0x10}));
  EXPECT_EQ(Written([](TEnhFileStream& s) { s.WriteInteger(-2); }), Bytes({0xFE, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(Written([](TEnhFileStream& s) { s.WriteByte(1); }), Bytes({1}));
}

TEST_F(EnhFileStream, ScramblingTwiceGivesBackTheText) {
  const std::string text = Bytes({0, 1, 0x5A, 0x1E, 0x93, 0x6C, 0xFF, 'a', 'b'});
  EXPECT_EQ(ScrambleText(ScrambleText(text)), text);
  EXPECT_NE(ScrambleText(text), text);
  EXPECT_EQ(ScrambleText(""), "");
}

TEST_F(EnhFileStream, FieldsRoundTrip) {
  const std::string binary = Bytes({0, 10, 13, 0xFF, 'x'});
  Written([&](TEnhFileStream& s) {
    s.WriteString("ftp.example.com");
    s.WriteString(binary);
    s.WriteWord(65535);
    s.WriteInteger(-2147483647 - 1);
    s.WriteByte(200);
  });
  TEnhFileStream s(file_, TFileMode::OpenRead);
  EXPECT_EQ(s.ReadString(), "ftp.example.com");
  EXPECT_EQ(s.ReadString(), binary);
  std::uint16_t word = 0;
  s.ReadWord(word);
  EXPECT_EQ(word, 65535);
  std::int32_t integer = 0;
  s.ReadInteger(integer);
  EXPECT_EQ(integer, -2147483647 - 1);
  std::uint8_t byte = 0;
  s.ReadByte(byte);
  EXPECT_EQ(byte, 200);
  EXPECT_TRUE(s.AtEnd());
}

TEST_F(EnhFileStream, NegativeLengthReadsEmptyAndConsumesOnlyTheLength) {
  WriteFile(file_, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 7}));
  TEnhFileStream s(file_, TFileMode::OpenRead);
  EXPECT_EQ(s.ReadString(), "");
  EXPECT_EQ(s.Position(), 4);
  std::uint8_t byte = 0;
  s.ReadByte(byte);
  EXPECT_EQ(byte, 7);
}

TEST_F(EnhFileStream, ShortDataRaisesEof) {
  struct Case {
    const char* name;
    std::string contents;
    void (*read)(TEnhFileStream&);
  } cases[] = {
      {"string of 10 with 6 left", Bytes({10, 0, 0, 0, 1, 2, 3, 4, 5, 6}),
       [](TEnhFileStream& s) { s.ReadString(); }},
      {"length cut inside its 4 bytes", Bytes({10, 0}), [](TEnhFileStream& s) { s.ReadString(); }},
      {"huge length, nothing behind", Bytes({0xFF, 0xFF, 0xFF, 0x7F}), [](TEnhFileStream& s) { s.ReadString(); }},
      {"word with 1 byte", Bytes({5}),
       [](TEnhFileStream& s) {
         std::uint16_t w;
         s.ReadWord(w);
       }},
      {"integer with 3 bytes", Bytes({1, 2, 3}),
       [](TEnhFileStream& s) {
         std::int32_t i;
         s.ReadInteger(i);
       }},
  };
  for (const auto& c : cases) {
    WriteFile(file_, c.contents);
    TEnhFileStream s(file_, TFileMode::OpenRead);
    try {
      c.read(s);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const EStreamError& e) {
      EXPECT_STREQ(e.what(), "eof") << c.name;
    }
  }
}

TEST_F(EnhFileStream, ReadByteAtTheEndKeepsTheValue) {
  WriteFile(file_, "");
  TEnhFileStream s(file_, TFileMode::OpenRead);
  std::uint8_t byte = 42;
  EXPECT_NO_THROW(s.ReadByte(byte));
  EXPECT_EQ(byte, 42);
}

TEST_F(EnhFileStream, OpenFailuresNameTheFile) {
  const std::string missing = (folder_ / "missing.lfq").string();
  try {
    TEnhFileStream s(missing, TFileMode::OpenRead);
    FAIL() << "opened a missing file";
  } catch (const EStreamError& e) {
    EXPECT_NE(std::string(e.what()).find("Cannot open file \"" + missing + "\""), std::string::npos) << e.what();
  }
  EXPECT_THROW(TEnhFileStream((folder_ / "no" / "such" / "dir.lfq").string(), TFileMode::Create), EStreamError);
}

TEST_F(EnhFileStream, CloseReportsAWriteThatCannotLand) {
  // /dev/full accepts the open and refuses the data once it is flushed.
  TEnhFileStream s("/dev/full", TFileMode::OpenReadWrite);
  s.WriteString("queued job");
  EXPECT_THROW(s.Close(), EStreamError);
}

TEST_F(EnhFileStream, CreatedFilesAreReadableByTheirOwnerAlone) {
  namespace fs = std::filesystem;
  const fs::perms ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
  // Even a permissive umask does not widen a new file.
  const mode_t oldMask = ::umask(0);
  Written([](TEnhFileStream& s) { s.WriteString("password"); });
  ::umask(oldMask);
  EXPECT_EQ(fs::status(file_).permissions() & fs::perms::all, ownerOnly);

  // A file that others could read is narrowed when it is replaced.
  const std::string old = (folder_ / "old.lfq").string();
  WriteFile(old, "a longer earlier content");
  fs::permissions(old, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  TEnhFileStream s(old, TFileMode::Create);
  EXPECT_EQ(fs::status(old).permissions() & fs::perms::all, ownerOnly) << "before anything is written";
  s.WriteWord(4101);
  s.Close();
  EXPECT_EQ(ReadFile(old), Bytes({0x05, 0x10}));
}
