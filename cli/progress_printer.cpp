/*
 * Formats one progress line per worker and redraws the lines in place with ANSI escapes. Show
 * erases the lines it drew last time (counted in shown_) by moving the cursor up and clearing to
 * the screen's end, then prints fresh ones. Print clears first, so a message lands where the next
 * Show redraws below it. When not live, Show and Clear do nothing and Print writes plain lines.
 */
#include "cli/progress_printer.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cmath>

namespace drelm::cli {

namespace {

std::size_t TerminalWidth(std::FILE* out) {
  winsize size{};
  // A failed ioctl, as when the stream is not a terminal, or a width of 20 columns or fewer falls
  // back to 80.
  if (ioctl(fileno(out), TIOCGWINSZ, &size) == 0 && size.ws_col > 20) return size.ws_col;
  return 80;
}

std::string Clock(std::int32_t seconds) {
  char text[32];
  if (seconds >= 3600)
    std::snprintf(text, sizeof text, "%d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
  else
    std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
  return text;
}

}  // namespace

std::string ShortByteSize(double bytes) {
  static const char* const kUnits[] = {"B", "KB", "MB", "GB", "TB"};
  int unit = 0;
  // Division stops at TB (unit 4) however large the value; e.g. 1,572,864 bytes divides twice to
  // 1.5 and prints "1.5 MB".
  while (bytes >= 1024 && unit < 4) {
    bytes /= 1024;
    ++unit;
  }
  char text[32];
  if (unit == 0)
    std::snprintf(text, sizeof text, "%.0f %s", bytes, kUnits[unit]);
  else
    std::snprintf(text, sizeof text, "%.1f %s", bytes, kUnits[unit]);
  return text;
}

std::string ProgressLine(const TWorkerProgress& p, std::size_t width) {
  std::string figures;
  if (!p.Transfer) {
    figures = "  exploring";
  } else {
    char text[96];
    const std::string percent =
        p.Total > 0 ? std::to_string(std::min<std::int64_t>(100, p.Done * 100 / p.Total)) + "%" : "--%";
    const std::string left = p.SecondsLeft > 0 ? Clock(p.SecondsLeft) + " left" : "";
    std::snprintf(text, sizeof text, "  %4s %10s/s %s", percent.c_str(), ShortByteSize(p.Speed).c_str(),
                  left.c_str());
    figures = text;
  }
  std::string name = p.Name;
  // The name gets the width the figures leave, but at least 8 columns; e.g. width 79 with 40
  // figure characters leaves 39.
  const std::size_t room = width > figures.size() + 8 ? width - figures.size() : 8;
  // A long name keeps its end behind "...", so the result is exactly `room` characters before
  // padding.
  if (name.size() > room) name = "..." + name.substr(name.size() - (room > 3 ? room - 3 : 0));
  name.resize(room, ' ');
  std::string line = name + figures;
  if (line.size() > width) line.resize(width);
  return line;
}

void TProgressPrinter::Clear() {
  if (!live_ || shown_ == 0) return;
  // Up to the first progress line, then clear to the end of the screen.
  std::fprintf(out_, "\033[%dA\r\033[J", shown_);
  shown_ = 0;
  std::fflush(out_);
}

void TProgressPrinter::Show(const std::vector<TWorkerProgress>& workers) {
  if (!live_) return;
  Clear();
  const std::size_t width = TerminalWidth(out_) - 1;
  for (const TWorkerProgress& worker : workers)
    std::fprintf(out_, "%s\n", ProgressLine(worker, width).c_str());
  shown_ = static_cast<int>(workers.size());
  std::fflush(out_);
}

void TProgressPrinter::Print(const std::string& line) {
  Clear();
  std::fprintf(out_, "%s\n", line.c_str());
  std::fflush(out_);
}

}  // namespace drelm::cli
