/*
 * Appends lines to one file, held open through a descriptor whose validity is the active state,
 * and starts the file afresh once it grows past MaxSize. SetActive and SetFilename open or close
 * the descriptor. WriteLine checks the size with fstat, lets Flush delete and reopen the file when
 * it is too large, then Append writes the stamped line, looping on partial writes and EINTR.
 */
#include "services/logfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/local_time.h"
#include "platform/text_format.h"

namespace drelm::services {

TLogTime LocalLogTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  platform::UnixTimeToLocal(now, local);
  return TLogTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
}

std::string LogTimestamp(const TLogTime& time) {
  // The year keeps two non-negative digits: 2026 gives 26, and -5 gives ((-5 % 100) + 100) % 100 =
  // 95.
  return platform::FormatText("[%.2d:%.2d@%.2d.%.2d.%.2d] ", {time.Hour, time.Minute, time.Day, time.Month,
                                                              ((time.Year % 100) + 100) % 100});
}

TLogfile::TLogfile(std::function<TLogTime()> clock) : clock_(std::move(clock)) {}

TLogfile::~TLogfile() { Close(); }

void TLogfile::SetActive(bool active) {
  if (active == Active()) return;
  if (active) {
    Open();
  } else {
    Close();
  }
}

void TLogfile::SetFilename(const std::string& filename) {
  if (filename == filename_) return;
  filename_ = filename;
  if (!Active()) return;
  Close();
  if (!filename_.empty()) Open();
}

void TLogfile::Open() {
  fd_ = open(filename_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd_ < 0) throw ELogfileError("Could not open logfile " + filename_);
}

void TLogfile::Close() {
  if (fd_ < 0) return;
  close(fd_);
  fd_ = -1;
}

bool TLogfile::Flush() {
  Close();
  // Unlinking first makes O_CREAT start a new empty file; if unlink fails, Open appends to the old
  // file.
  unlink(filename_.c_str());
  try {
    Open();
  } catch (const ELogfileError&) {
    return false;
  }
  return true;
}

void TLogfile::Append(const std::string& text) {
  // No stamp when Timestamp is off or no clock was given.
  std::string line = Timestamp && clock_ ? LogTimestamp(clock_()) : std::string();
  line += text;
  line += "\r\n";
  std::size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = write(fd_, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // write errors are ignored
    done += static_cast<std::size_t>(n);
  }
}

void TLogfile::WriteLine(const std::string& text) {
  if (!Active()) return;
  try {
    struct stat info {};
    // A failed fstat counts as size 0, so the file is not flushed.
    const std::int64_t size = fstat(fd_, &info) == 0 ? static_cast<std::int64_t>(info.st_size) : 0;
    if (MaxSize > 0 && size > MaxSize) {
      if (!Flush()) return;  // the line is lost and the log stays inactive
      Append(kLogFlushedText);
    }
    Append(text);
  } catch (...) {
    // No error of writing a line reaches the caller.
  }
}

}  // namespace drelm::services
