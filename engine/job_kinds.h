#pragma once
// What a job asks a worker to do (TFTPJob::Kind) and how (TFTPJob::Flags).
// Any kind value outside jkIdle..jkViewFile makes a worker end.
#include <cstdint>

namespace drelm::engine {

enum TJobKind : std::uint8_t {
  jkIdle = 0,          // wait for work
  jkScanIncoming = 1,  // walk the incoming folders
  jkChangeDir = 2,     // FileName: directory to change into (".." = parent)
  jkList = 3,          // list RemoteDir
  jkExplore = 4,       // walk remote FileName under RemoteDir into LocalDir
  jkLocExplore = 5,    // walk local FileName under LocalDir into RemoteDir
  jkDownload = 6,      // RemoteDir + FileName -> LocalDir (Size, Date, Flags)
  jkUpload = 7,        // LocalDir + FileName -> RemoteDir (Size, Date, Flags)
  jkRecDelete = 8,     // delete remote directory FileName under RemoteDir
  jkCustom = 9,        // FileName: commands separated by ";"
  jkViewFile = 10,     // retrieve RemoteDir + FileName as text lines
};

constexpr bool IsKnownJobKind(std::uint8_t kind) { return kind <= jkViewFile; }

// Bits of TFTPJob::Flags and TURLData::Flags.
enum TJobFlag : std::uint8_t {
  jfNoResume = 1,  // always transfer the whole file
  jfBinary = 2,    // binary requested (binary is used whenever jfAscii is clear)
  jfAscii = 4,     // send "TYPE A" instead of "TYPE I"
  jfHTTP = 16,     // retrieve over HTTP instead of logging on to an FTP server
};

}  // namespace drelm::engine
