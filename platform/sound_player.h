#pragma once
// Sounds from wave files. TSoundPlayer is what the window logic asks to play
// a file; TProcessSoundPlayer plays it with a player program of the desktop
// ("paplay", "pw-play" or "aplay", the first found on the search path),
// started as a child process that the caller never waits for. Every child is
// reaped by the player's own thread as soon as it ends, so none is left
// behind as a zombie.
#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace drelm::platform {

class TSoundPlayer {
 public:
  virtual ~TSoundPlayer() = default;
  // Starts playing the wave file and returns at once. False when the file
  // does not exist or no player could be started: the caller beeps instead.
  virtual bool Play(const std::string& waveFile) = 0;
};

// The player programs, in the order they are looked for.
inline constexpr const char* kSoundPrograms[] = {"paplay", "pw-play", "aplay"};

// The full path of the first player program in `searchPath` (a list of
// folders separated by ":", like PATH); empty when there is none.
std::string FindSoundProgram(const std::string& searchPath);
// The PATH of this process; empty when it has none.
std::string ProcessSearchPath();

class TProcessSoundPlayer final : public TSoundPlayer {
 public:
  // The program is looked for once, here.
  explicit TProcessSoundPlayer(const std::string& searchPath = ProcessSearchPath());
  // Players still running keep playing; they are no longer reaped by us.
  ~TProcessSoundPlayer() override;
  TProcessSoundPlayer(const TProcessSoundPlayer&) = delete;
  TProcessSoundPlayer& operator=(const TProcessSoundPlayer&) = delete;

  bool Play(const std::string& waveFile) override;

  const std::string& Program() const { return program_; }
  // The process id of the last player started; 0 before the first.
  pid_t LastChild() const;
  // Waits up to timeoutMs until every player started has ended and been
  // reaped; true when none is left.
  bool WaitAllReaped(std::int64_t timeoutMs);

 private:
  struct TChild {
    pid_t Pid;
    int PidFd;  // -1 where the system cannot give one: reaped on the next Play
  };
  void Reap();
  void ReapEnded();
  void Wake();

  const std::string program_;
  mutable std::mutex mutex_;
  std::condition_variable reaped_;
  std::vector<TChild> children_;
  pid_t lastChild_ = 0;
  bool stop_ = false;
  int wake_ = -1;  // eventfd: a new child, or the end
  std::thread reaper_;
};

}  // namespace drelm::platform
