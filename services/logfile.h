#pragma once
// TLogfile: appends text lines to one file and keeps it below a size limit by
// starting it afresh when the limit is passed. The client has three: the
// command log, the download log and the upload log.
//
// Each line is the optional time stamp "[hh:nn@dd.mm.yy] " (local time; ":"
// is the time separator, hour, minute, day, month and year with two digits
// each), the text unchanged, then carriage return and line feed. Before a line
// is written the file's size is compared with MaxSize: a file larger than the
// limit is deleted and opened again empty, and its first line is the notice
// "Logfile was flushed (MaxSize exceeded)". Writing a line never throws.
//
// The file is opened for appending (created when missing, mode 0600) and may
// be read by others while it is written. Main thread only.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace drelm::services {

// The local date and time a time stamp is made from.
struct TLogTime {
  int Year = 0;   // e.g. 2026
  int Month = 0;  // 1 to 12
  int Day = 0;
  int Hour = 0;
  int Minute = 0;
};

// The local time now.
TLogTime LocalLogTime();
// "[hh:nn@dd.mm.yy] " for the given time.
std::string LogTimestamp(const TLogTime& time);

inline constexpr const char* kLogFlushedText = "Logfile was flushed (MaxSize exceeded)";

class TLogfile {
 public:
  // `clock` gives the time of each line's stamp; tests fix it.
  explicit TLogfile(std::function<TLogTime()> clock = LocalLogTime);
  ~TLogfile();
  TLogfile(const TLogfile&) = delete;
  TLogfile& operator=(const TLogfile&) = delete;

  bool Active() const { return fd_ >= 0; }
  // True opens the file (no effect when already active). Throws
  // ELogfileError "Could not open logfile <name>" when it cannot be opened;
  // the log then stays inactive.
  void SetActive(bool active);

  const std::string& Filename() const { return filename_; }
  // A new name while active closes the old file and opens the new one (when
  // not empty); opening may throw as above. The same name again does nothing.
  void SetFilename(const std::string& filename);

  // The size limit in bytes; 0 (or a negative value) means no limit.
  std::int32_t MaxSize = 0;
  bool Timestamp = false;

  // Appends one line; does nothing while inactive.
  void WriteLine(const std::string& text);

 private:
  void Open();
  void Close();
  void Append(const std::string& text);
  // Deletes the file and opens it again empty; false when that fails (the log
  // is then inactive).
  bool Flush();

  std::function<TLogTime()> clock_;
  std::string filename_;
  int fd_ = -1;
};

class ELogfileError : public std::runtime_error {
 public:
  explicit ELogfileError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace drelm::services
