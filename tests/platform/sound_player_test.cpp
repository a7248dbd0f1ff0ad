// The wave file player: a fake player program on a search path of the
// test's own writes its arguments into a pipe that the test reads.
#include "platform/sound_player.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "tests/support/temp_folder.h"

namespace drelm::platform {
namespace {

using testing::TTempFolder;
using testing::WriteFile;

// One limit in milliseconds serves both the wait for the player's output and the wait for reaping.
constexpr int kWaitMs = 20000;

// A folder with a fake player that writes each argument on a line of its
// own into "argv.fifo" beside it.
class FakePlayer {
 public:
  // Opening the FIFO for reading with O_NONBLOCK returns at once even without a writer, so the
  // constructor does not block until a player runs. The script writes all its lines through one
  // redirection, so the pipe gets a single writer.
  explicit FakePlayer(const char* name) {
    const std::filesystem::path script = folder / name;
    WriteFile(
        script,
        "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/argv.fifo\"\n");
    // Without execute permission the script would not count as a player program, as the
    // non-executable "paplay" in a later test shows.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    EXPECT_EQ(::mkfifo((folder / "argv.fifo").c_str(), 0600), 0);
    fifo_ = ::open((folder / "argv.fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    EXPECT_GE(fifo_, 0);
  }
  ~FakePlayer() { ::close(fifo_); }
  std::string Path() const { return folder.Path().string(); }

  // What the player wrote, once it has closed the pipe; empty after the time-out.
  std::string Arguments() {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    bool seenWriter = false;
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd fd{fifo_, POLLIN, 0};
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      // Adding one millisecond keeps a sub-millisecond remainder from turning into a zero time-out
      // and a busy loop. Time-outs and poll errors go back to the deadline check.
      if (::poll(&fd, 1, static_cast<int>(left.count()) + 1) <= 0) continue;
      char buffer[512];
      const ssize_t got = ::read(fifo_, buffer, sizeof buffer);
      if (got > 0) {
        seenWriter = true;
        text.append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 && seenWriter) {
        return text;
      } else if (got == 0 && (fd.revents & POLLHUP)) {
        return text;
      }
    }
    // After the time-out the empty result makes the comparison with the expected arguments fail
    // visibly.
    return {};
  }

  TTempFolder folder{"drelm-sound"};

 private:
  int fifo_ = -1;
};

TEST(SoundPlayer, PlaysTheFileAsOneArgumentOfTheFirstPlayerFoundAndReapsIt) {
  for (const char* name : kSoundPrograms) {
    SCOPED_TRACE(name);
    FakePlayer fake(name);
    TTempFolder sounds{"drelm-waves"};
    // Blanks, a leading "-" and shell characters stay one argument.
    const std::filesystem::path wave = sounds / "-a b;$(x) 'c'.wav";
    WriteFile(wave, "RIFF");
    // The search path starts with a relative entry and an empty entry, which must be passed over,
    // and ends with a missing folder. Only the fake's folder can yield the program.
    TProcessSoundPlayer player("relative/folder::" + fake.Path() + ":/nonexistent");
    ASSERT_EQ(player.Program(), fake.Path() + "/" + name);
    ASSERT_TRUE(player.Play(wave.string()));
    EXPECT_EQ(fake.Arguments(), wave.string() + "\n");
    ASSERT_TRUE(player.WaitAllReaped(kWaitMs));
    int status = 0;
    // errno is cleared first so that a stale ECHILD cannot make the check pass.
    errno = 0;
    // After WaitAllReaped, waitpid on the last child fails with ECHILD, which shows the player
    // itself collected the child and left no zombie.
    EXPECT_EQ(::waitpid(player.LastChild(), &status, WNOHANG), -1) << "already reaped";
    EXPECT_EQ(errno, ECHILD);
  }
}

TEST(SoundPlayer, TheFirstPlayerOfTheListWinsOverTheOthers) {
  TTempFolder folder{"drelm-players"};
  for (const char* name : {"aplay", "pw-play"}) {
    WriteFile(folder / name, "#!/bin/sh\n");
    std::filesystem::permissions(folder / name, std::filesystem::perms::owner_all);
  }
  WriteFile(folder / "paplay", "not executable");
  // Both aplay and pw-play are executable, yet pw-play is returned, so it comes before aplay in
  // the program list. paplay is a plain file and is not taken.
  EXPECT_EQ(FindSoundProgram(folder.Path().string()), (folder / "pw-play").string());
  // An empty search path finds nothing and yields an empty string.
  EXPECT_EQ(FindSoundProgram(""), "");
}

TEST(SoundPlayer, AMissingFileOrAMissingPlayerPlaysNothing) {
  FakePlayer fake("aplay");
  TProcessSoundPlayer player(fake.Path());
  EXPECT_FALSE(player.Play((fake.folder / "missing.wav").string()));
  EXPECT_FALSE(player.Play(""));
  EXPECT_FALSE(player.Play(fake.Path())) << "a folder is no wave file";
  // All three refusals happen before any process starts, so LastChild keeps its initial 0.
  EXPECT_EQ(player.LastChild(), 0) << "nothing was started";

  TTempFolder empty{"drelm-noplayer"};
  WriteFile(empty / "x.wav", "RIFF");
  // Without a player on the path, Program() is empty and Play fails even for an existing wave
  // file.
  TProcessSoundPlayer none(empty.Path().string());
  EXPECT_EQ(none.Program(), "");
  EXPECT_FALSE(none.Play((empty / "x.wav").string()));
}

}  // namespace
}  // namespace drelm::platform
