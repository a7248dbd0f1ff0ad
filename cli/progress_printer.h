#pragma once
// What drelmftp-cli shows on standard error: while it is a terminal, one
// line per running worker (file, percent, speed, time left) redrawn in
// place; messages printed above those lines; the summary at the end.
// Main thread only.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace drelm::cli {

struct TWorkerProgress {
  std::string Name;        // file or folder
  std::int64_t Done = 0;   // bytes so far
  std::int64_t Total = 0;  // 0 when unknown
  double Speed = 0;        // bytes per second
  std::int32_t SecondsLeft = 0;
  bool Transfer = true;  // false for a tree walk: no bytes to show
};

// "1.5 MB", "820 B": units of 1024.
std::string ShortByteSize(double bytes);
// One progress line, at most `width` characters.
std::string ProgressLine(const TWorkerProgress& progress, std::size_t width);

class TProgressPrinter {
 public:
  // `live` draws the progress lines (a terminal that is not quieted).
  TProgressPrinter(std::FILE* out, bool live) : out_(out), live_(live) {}

  bool Live() const { return live_; }
  // Replaces the progress lines on the screen.
  void Show(const std::vector<TWorkerProgress>& workers);
  // A line above the progress lines (which are drawn again at the next Show).
  void Print(const std::string& line);
  // Removes the progress lines.
  void Clear();

 private:
  std::FILE* out_;
  bool live_;
  int shown_ = 0;  // progress lines now on the screen
};

}  // namespace drelm::cli
