#pragma once
// Completed downloads handed to the desktop's list of recently used files.
// The list is one file shared by every program of the user and rewritten
// whole for each change, so downloads are gathered and written together
// one second after the first of a burst (a tree of thousands of small files
// rewrites it a few times, not thousands), at most the newest
// kMostRecentDownloads of them. Whatever is still gathered is written when
// the object goes. Main thread only.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/event_loop.h"
#include "platform/recent_files.h"

namespace drelm::client {

inline constexpr std::size_t kMostRecentDownloads = 100;
inline constexpr std::int64_t kRecentDownloadsDelayMs = 1000;

class TRecentDownloads {
 public:
  // `file` empty: nothing is kept. Without a loop each download is written at once.
  TRecentDownloads(platform::TEventLoop* loop, std::filesystem::path file);
  ~TRecentDownloads();
  TRecentDownloads(const TRecentDownloads&) = delete;
  TRecentDownloads& operator=(const TRecentDownloads&) = delete;

  // A failed write: the reason.
  std::function<void(const std::string& error)> OnError;

  void Add(const std::string& localPath);
  void Flush();
  std::size_t Pending() const { return pending_.size(); }

 private:
  platform::TEventLoop* loop_;
  std::filesystem::path file_;
  std::vector<std::string> pending_;
  platform::TLoopId timer_ = 0;
};

}  // namespace drelm::client
