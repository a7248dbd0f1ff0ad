#pragma once
// The queue file ("default.lfq" and the user's "*.lfq" files): the queued
// jobs grouped by server account, written and read through TEnhFileStream.
//
// Layout: the 20 bytes "DrelmFTP Queue File" and 0x1A, the 16-bit version
// (4101 written, 4100 and later read), then records until the end: "SV" (one
// server account), "QI" (one job of the nearest account before it) and "RM"
// (an account without jobs), with a "TL" record (the account's FTP over TLS
// mode) right before the "SV" of an account that uses TLS; how a reader
// without it fares is told in queue_file.cpp. Strings, words, integers and bytes are the
// stream's typed fields; the version, the account's mode, the job's flags,
// kind and date are raw bytes.
//
// What the reader takes from a file is checked as it enters: a record whose
// names or log-on fields hold CR, LF or NUL (which would end an FTP command
// early and start another) is skipped and reported, and the numbers are
// clamped to the ranges the program itself allows.
//
// Main thread only.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bookmarks/enh_file_stream.h"
#include "engine/proxy_mode.h"

namespace drelm::engine {
class TDrelmControl;
class TFTPJob;
}  // namespace drelm::engine

namespace drelm::client {

class TTransferQueue;

inline constexpr char kQueueFileMagic[20] = {'D', 'r', 'e', 'l', 'm', 'F', 'T', 'P', ' ', 'Q',
                                             'u', 'e', 'u', 'e', ' ', 'F', 'i', 'l', 'e', 0x1A};
inline constexpr std::uint16_t kQueueFileVersion = 4101;
inline constexpr std::uint16_t kOldestQueueFileVersion = 4100;

// A file that is not a queue file: message 82 "This is not a valid queue file !".
class EQueueFileError : public std::runtime_error {
 public:
  explicit EQueueFileError(const std::string& message) : std::runtime_error(message) {}
};

// Writes every account of the controller, in its list order, each followed
// by the jobs of `jobs` that use it (in their order) or by "RM". An existing
// file is replaced only once the whole new one is on disk: write failures
// throw bookmarks::EStreamError and leave it as it was. `fault` fails steps
// of the save on purpose (tests).
void SaveQueueFile(const std::string& fileName, const engine::TDrelmControl& control,
                   const std::vector<const engine::TFTPJob*>& jobs, const bookmarks::TSaveFault& fault = {});
// The same with the queue's rows, in queue order.
void SaveQueueFile(const std::string& fileName, const engine::TDrelmControl& control,
                   const TTransferQueue& queue, const bookmarks::TSaveFault& fault = {});

// Told about each record the reader skips because it holds a line break or
// NUL, in one line of text without either.
using TQueueFileReport = std::function<void(const std::string& line)>;

// Appends the file's jobs to the queue (AppendQueueRow, so processing that is
// on starts them) and returns how many. A missing file gives 0. An account
// the controller already knows (same address or host name, user and port)
// takes the file's jobs with its own settings; a version 4100 file's accounts
// take `modeOf4100` (the setting "ProxyMode"). Wrong magic or a version below
// 4100 throws EQueueFileError with message 82 of the queue's table; a file that ends or
// breaks in the middle of a record throws bookmarks::EStreamError ("eof" for
// a short field) after the jobs read before the damage have been queued.
//
// A job whose folders or file name hold CR, LF or NUL is skipped; a server
// record whose address, host, user, password or proxy does is skipped with
// the jobs that follow it. Each skip goes to `report`, and reading goes on.
// A server record's log-on attempts, time-out, retry delay and idle
// time-out are clamped to the connect dialog's ranges, a job's attempt limit
// to the queue's (1 to 50) and its attempt counter to 1 up to that limit.
int LoadQueueFile(const std::string& fileName, engine::TDrelmControl& control, TTransferQueue& queue,
                  engine::TProxyMode modeOf4100, const TQueueFileReport& report = {});

}  // namespace drelm::client
