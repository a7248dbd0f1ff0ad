/*
 * Tests a binary file stream: a string is a four-byte little-endian length followed by scrambled
 * text, words and integers are little-endian, and reads past the end raise EStreamError with
 * "eof". Create mode writes into an owner-only temporary file beside the target, and only Close
 * renames it over the target. A failure at any step, or a stream dropped before Close, leaves the
 * old file and no temporary. A TSaveFault callback given to the constructor is called at each save
 * step with its kind and makes that step fail when it returns true.
 */
#include "bookmarks/enh_file_stream.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

using namespace drelm::bookmarks;
using drelm::testing::ReadFile;
using drelm::testing::TTempFolder;
using drelm::testing::WriteFile;

namespace {

// Turns each value into one char, so values up to 0xFF stand for raw bytes.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

class EnhFileStream : public ::testing::Test {
 protected:
  TTempFolder folder_{"drelm-stream"};
  std::string file_ = (folder_ / "data.bin").string();

  // Creates the file, runs the writes and closes it, since only Close puts the content in place,
  // then returns the bytes that landed.
  template <typename Fn>
  std::string Written(Fn write) {
    TEnhFileStream stream(file_, TFileMode::Create);
    write(stream);
    stream.Close();
    return ReadFile(file_);
  }
  // The names in the folder other than `known`.
  std::vector<std::string> OtherEntries(std::initializer_list<std::string> known) const {
    std::vector<std::string> names;
    // Used to spot temporary files that the stream may leave beside the target.
    for (const auto& entry : std::filesystem::directory_iterator(folder_.Path())) {
      const std::string name = entry.path().filename().string();
      if (std::find(known.begin(), known.end(), name) == known.end()) names.push_back(name);
    }
    return names;
  }
};

}  // namespace

// An empty string is four zero bytes; "LIST" is the length 4 followed by four bytes, each XORed
// with a byte that changes with position; 4101 is 0x1005, stored as 05 10; -2 in two's complement
// is FF FF FF FF.
TEST_F(EnhFileStream, TypedFieldsHaveTheirByteLayout) {
  EXPECT_EQ(Written([](TEnhFileStream& s) { s.WriteString(""); }), Bytes({0, 0, 0, 0}));
  // L I S T combined with key bytes 1, 2, 3, 0.
  EXPECT_EQ(Written([](TEnhFileStream& s) { s.WriteString("LIST"); }),
            Bytes({4, 0, 0, 0, 'L' ^ 0x1E, 'I' ^ 0x93, 'S' ^ 0x6C, 'T' ^ 0x5A}));
  EXPECT_EQ(Written([](TEnhFileStream& s) { s.WriteWord(4101); }), Bytes({0x05, 0x10}));
  EXPECT_EQ(Written([](TEnhFileStream& s) { s.WriteInteger(-2); }), Bytes({0xFE, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(Written([](TEnhFileStream& s) { s.WriteByte(1); }), Bytes({1}));
}

// Scrambling is its own inverse, including for 0 and 0xFF bytes, and the empty string stays empty.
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
    // Written as -2147483647 - 1 because the literal 2147483648 does not fit an int, so
    // -2147483648 would not have type int.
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
  // Every written byte was consumed, with nothing left over.
  EXPECT_TRUE(s.AtEnd());
}

// A length of -1 (four 0xFF bytes) reads as an empty string and consumes only those four bytes, so
// the next byte 7 can still be read.
TEST_F(EnhFileStream, NegativeLengthReadsEmptyAndConsumesOnlyTheLength) {
  WriteFile(file_, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 7}));
  TEnhFileStream s(file_, TFileMode::OpenRead);
  EXPECT_EQ(s.ReadString(), "");
  EXPECT_EQ(s.Position(), 4);
  std::uint8_t byte = 0;
  s.ReadByte(byte);
  EXPECT_EQ(byte, 7);
}

// Each case must throw EStreamError whose text is exactly "eof": a string longer than the bytes
// left, a cut length field, a length of 0x7FFFFFFF with no data behind it, and a word or integer
// that is too short.
TEST_F(EnhFileStream, ShortDataRaisesEof) {
  struct Case {
    const char* name;
    std::string contents;
    void (*read)(TEnhFileStream&);
  } cases[] = {
      {"string of 10 with 6 left", Bytes({10, 0, 0, 0, 1, 2, 3, 4, 5, 6}),
       [](TEnhFileStream& s) { s.ReadString(); }},
      {"length cut inside its 4 bytes", Bytes({10, 0}), [](TEnhFileStream& s) { s.ReadString(); }},
      {"huge length, nothing behind", Bytes({0xFF, 0xFF, 0xFF, 0x7F}),
       [](TEnhFileStream& s) { s.ReadString(); }},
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
      // ADD_FAILURE rather than FAIL, so the loop goes on to the remaining cases.
      ADD_FAILURE() << c.name << ": no error";
    } catch (const EStreamError& e) {
      EXPECT_STREQ(e.what(), "eof") << c.name;
    }
  }
}

// Unlike the word and integer reads, ReadByte at the end neither throws nor changes its output.
TEST_F(EnhFileStream, ReadByteAtTheEndKeepsTheValue) {
  WriteFile(file_, "");
  TEnhFileStream s(file_, TFileMode::OpenRead);
  std::uint8_t byte = 42;
  EXPECT_NO_THROW(s.ReadByte(byte));
  EXPECT_EQ(byte, 42);
}

// The open error quotes the path; creating a file inside a missing directory fails too.
TEST_F(EnhFileStream, OpenFailuresNameTheFile) {
  const std::string missing = (folder_ / "missing.lfq").string();
  try {
    TEnhFileStream s(missing, TFileMode::OpenRead);
    FAIL() << "opened a missing file";
  } catch (const EStreamError& e) {
    EXPECT_NE(std::string(e.what()).find("Cannot open file \"" + missing + "\""), std::string::npos)
        << e.what();
  }
  EXPECT_THROW(TEnhFileStream((folder_ / "no" / "such" / "dir.lfq").string(), TFileMode::Create),
               EStreamError);
}

TEST_F(EnhFileStream, CloseReportsAWriteThatCannotLand) {
  // /dev/full accepts the open and refuses the data once it is flushed.
  TEnhFileStream s("/dev/full", TFileMode::OpenReadWrite);
  // The write is only buffered and does not throw, so the failure shows up at Close, which must
  // report it.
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
  // Masking with perms::all drops the special bits, so only the nine access bits are compared.
  EXPECT_EQ(fs::status(file_).permissions() & fs::perms::all, ownerOnly);

  // A file that others could read is replaced by one they cannot: the new
  // content waits in a temporary file that is owner-only from its creation,
  // while the old file stays as it was until Close puts the new one in place.
  const std::string old = (folder_ / "old.lfq").string();
  WriteFile(old, "a longer earlier content");
  fs::permissions(
      old, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  // Opening with Create already makes the temporary file beside the old one; data.bin from the
  // first half is a known name, so the one other name is the temporary.
  TEnhFileStream s(old, TFileMode::Create);
  const std::vector<std::string> temporaries = OtherEntries({"data.bin", "old.lfq"});
  ASSERT_EQ(temporaries.size(), 1u);
  EXPECT_EQ(fs::status(folder_ / temporaries[0]).permissions() & fs::perms::all, ownerOnly)
      << "before anything is written";
  s.WriteWord(4101);
  EXPECT_EQ(ReadFile(old), "a longer earlier content");
  s.Close();
  // After Close the old path holds the new bytes with the owner-only mode, replacing the earlier
  // group and others read bits.
  EXPECT_EQ(ReadFile(old), Bytes({0x05, 0x10}));
  EXPECT_EQ(fs::status(old).permissions() & fs::perms::all, ownerOnly);
  EXPECT_TRUE(OtherEntries({"data.bin", "old.lfq"}).empty()) << "the temporary file became the file";
}

// A save made to fail at each of its steps in turn (creating the temporary
// file, every write, flushing, syncing, closing, renaming): the old file is
// untouched and no temporary file is left. One run past the last step saves.
TEST_F(EnhFileStream, ASaveThatFailsAtAnyStepKeepsTheOldFileAndLeavesNoTemporary) {
  WriteFile(file_, "the previous queue");
  bool saved = false;
  std::set<TSaveStep> failedSteps;
  // Each run fails the failAt-th call of the fault hook, counting every step including each write;
  // the loop ends at the first run with no fault left to fire, and the limit of 100 stops a save
  // that never completes.
  for (int failAt = 0; !saved; ++failAt) {
    SCOPED_TRACE("failing step " + std::to_string(failAt));
    ASSERT_LT(failAt, 100) << "the save never completes";
    int step = 0;
    std::optional<TSaveStep> failed;
    // step counts every call; only the call whose count equals failAt returns true, and its kind
    // is recorded.
    const TSaveFault fault = [&](TSaveStep kind) {
      if (step++ != failAt) return false;
      failed = kind;
      return true;
    };
    try {
      // Constructed inside the try, so a fault while creating the temporary file is caught like
      // the others.
      TEnhFileStream s(file_, TFileMode::Create, fault);
      s.WriteString("ftp.example.org");
      s.WriteWord(21);
      s.WriteInteger(-2);
      s.WriteByte(7);
      s.Close();
      saved = true;
    } catch (const EStreamError& error) {
      ASSERT_TRUE(failed.has_value()) << "failed without an injected fault: " << error.what();
      failedSteps.insert(*failed);
      // An injected fault is reported like a full disk: the message names the quoted path and the
      // ENOSPC text.
      EXPECT_NE(std::string(error.what()).find("\"" + file_ + "\""), std::string::npos) << error.what();
      EXPECT_NE(std::string(error.what()).find(std::strerror(ENOSPC)), std::string::npos) << error.what();
    }
    if (!saved) {
      EXPECT_EQ(ReadFile(file_), "the previous queue");
      EXPECT_TRUE(OtherEntries({"data.bin"}).empty());
    }
  }
  // Every kind of step was reached and failed in some run.
  EXPECT_EQ(failedSteps, (std::set<TSaveStep>{TSaveStep::CreateTemporary, TSaveStep::Write, TSaveStep::Flush,
                                              TSaveStep::Sync, TSaveStep::Close, TSaveStep::Rename}));
  TEnhFileStream s(file_, TFileMode::OpenRead);
  EXPECT_EQ(s.ReadString(), "ftp.example.org");
  EXPECT_TRUE(OtherEntries({"data.bin"}).empty());
}

// Destroying the stream without Close discards the new content and its temporary file.
TEST_F(EnhFileStream, AStreamDroppedBeforeCloseKeepsTheOldFile) {
  WriteFile(file_, "the previous queue");
  {
    TEnhFileStream s(file_, TFileMode::Create);
    s.WriteString("half a queue");
  }
  EXPECT_EQ(ReadFile(file_), "the previous queue");
  EXPECT_TRUE(OtherEntries({"data.bin"}).empty());
}

TEST_F(EnhFileStream, AFileThatCannotReplaceTheOldOneLeavesNoTemporary) {
  // A folder in the file's place: the temporary file is written, and the
  // rename over the folder fails.
  std::filesystem::create_directory(file_);
  TEnhFileStream s(file_, TFileMode::Create);
  s.WriteString("queue");
  EXPECT_THROW(s.Close(), EStreamError);
  // The folder survives, and the temporary that was written is removed.
  EXPECT_TRUE(std::filesystem::is_directory(file_));
  EXPECT_TRUE(OtherEntries({"data.bin"}).empty());
}
