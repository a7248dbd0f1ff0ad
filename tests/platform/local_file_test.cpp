// Which local paths open as files: regular files only, and a pipe, device or
// folder fails at once instead of holding the thread.
#include "platform/local_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <future>

#include "tests/support/temp_folder.h"

namespace {

using drelm::platform::TFileOpen;
using drelm::platform::TLocalFile;
using drelm::testing::TTempFolder;
using drelm::testing::WriteFile;

TEST(LocalFile, ARegularFileOpensInEveryModeAndReadsBlocking) {
  TTempFolder folder;
  WriteFile(folder / "a.bin", "abc");
  for (TFileOpen mode : {TFileOpen::Read, TFileOpen::ReadWrite, TFileOpen::ReadWriteCreate}) {
    TLocalFile file;
    ASSERT_TRUE(file.Open((folder / "a.bin").string(), mode));
    EXPECT_EQ(fcntl(file.Handle(), F_GETFL) & O_NONBLOCK, 0) << "reads and writes block as usual";
    char bytes[3] = {};
    EXPECT_EQ(file.Read(bytes, 3), 3);
  }
  bool created = false;
  TLocalFile fresh;
  ASSERT_TRUE(fresh.Open((folder / "new.bin").string(), TFileOpen::ReadWriteCreate, &created));
  EXPECT_TRUE(created);
}

TEST(LocalFile, AFolderOrADeviceIsRefused) {
  TTempFolder folder;
  const struct {
    std::string Path;
    int Error;
  } cases[] = {{folder.Path().string(), EISDIR}, {"/dev/null", EINVAL}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    for (TFileOpen mode : {TFileOpen::Read, TFileOpen::ReadWrite, TFileOpen::ReadWriteCreate}) {
      TLocalFile file;
      EXPECT_FALSE(file.Open(c.Path, mode));
      EXPECT_FALSE(file.IsOpen());
      EXPECT_EQ(file.LastError(), c.Error);
    }
  }
}

// A pipe without a writer: opening it for reading would wait for a writer
// for ever. The open runs on its own thread so that a regression fails the
// test (the test then opens the writing end itself to set the thread free).
TEST(LocalFile, APipeIsRefusedWithoutWaitingForTheOtherEnd) {
  TTempFolder folder;
  const std::string pipe = (folder / "pipe").string();
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  TLocalFile file;
  std::future<bool> opened = std::async(std::launch::async, [&] { return file.Open(pipe, TFileOpen::Read); });
  if (opened.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    const int writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    opened.wait();
    if (writer >= 0) close(writer);
    FAIL() << "opening a pipe waited for a writer";
  }
  EXPECT_FALSE(opened.get());
  EXPECT_EQ(file.LastError(), EINVAL);
}

}  // namespace
