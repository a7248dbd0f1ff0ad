#pragma once
// The queue file ("default.lfq" and the user's "*.lfq" files): the queued
// jobs grouped by server account, written and read through TEnhFileStream.
//
// Layout: the 20 bytes "DrelmFTP Queue File" and 0x1A, the 16-bit version
// (4101 written, 4100 and later read), then records until the end: "SV" (one
// server account), "QI" (one job of the nearest account before it) and "RM"
// (an account without jobs). Strings, words, integers and bytes are the
// stream's typed fields; the version, the account's mode, the job's flags,
// kind and date are raw bytes.
//
// Main thread only.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "engine/proxy_mode.h"

namespace drelm::engine {
class TDrelmControl;
}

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
// by the queued jobs that use it (in queue order) or by "RM". An existing
// file is replaced. Write failures throw bookmarks::EStreamError.
void SaveQueueFile(const std::string& fileName, const engine::TDrelmControl& control,
                   const TTransferQueue& queue);

// Appends the file's jobs to the queue (AppendQueueRow, so processing that is
// on starts them) and returns how many. A missing file gives 0. An account
// the controller already knows (same address or host name, user and port)
// takes the file's jobs with its own settings; a version 4100 file's accounts
// take `modeOf4100` (the setting "ProxyMode"). Wrong magic or a version below
// 4100 throws EQueueFileError with message 82 of the queue's table; a file that ends or
// breaks in the middle of a record throws bookmarks::EStreamError ("eof" for
// a short field) after the jobs read before the damage have been queued.
int LoadQueueFile(const std::string& fileName, engine::TDrelmControl& control, TTransferQueue& queue,
                  engine::TProxyMode modeOf4100);

}  // namespace drelm::client
