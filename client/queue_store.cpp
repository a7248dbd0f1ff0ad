/*
 * Writes a queue file that holds no jobs: the header, a two-byte version, then one record for each
 * server account the controller holds. Loading reads nothing and reports zero jobs.
 */
#include "client/queue_store.h"

#include "bookmarks/enh_file_stream.h"
#include "engine/drelm_control.h"
#include "engine/server_info.h"

namespace drelm::client {

int TServerOnlyQueueStore::LoadQueueFile(const std::string&) { return 0; }

// The file is created before anything is written. The version goes low byte first, so 4101
// (0x1005) is written as 0x05 then 0x10.
void TServerOnlyQueueStore::SaveQueueFile(const std::string& fileName) {
  bookmarks::TEnhFileStream file(fileName, bookmarks::TFileMode::Create);
  file.Write(kQueueFileMagic, 20);
  const std::uint8_t version[2] = {kQueueFileVersion & 0xFF, kQueueFileVersion >> 8};
  file.Write(version, 2);
  for (int i = 0; i < control_.ServerInfoCount(); ++i) {
    const engine::TFTPServerInfo& info = *control_.ServerInfos(i);
    // Each record opens with "SV" and closes with "RM". Between them the fields keep a fixed order
    // that a reader must follow: the strings, the mode as one byte, the proxy flag as 0 or 1,
    // three integers, then the port and retry count as words.
    file.WriteString("SV");
    file.WriteString(info.Address);
    file.WriteString(info.Hostname);
    file.WriteString(info.Username);
    file.WriteString(info.Password);
    const std::uint8_t mode = static_cast<std::uint8_t>(info.Mode);
    file.Write(&mode, 1);
    file.WriteString(info.ProxyServer);
    file.WriteByte(info.UseProxy ? 1 : 0);
    file.WriteInteger(info.RetryDelay);
    file.WriteInteger(info.Timeout);
    file.WriteInteger(info.Idletimeout);
    file.WriteWord(info.Port);
    file.WriteWord(info.ConRetries);
    file.WriteString("RM");
  }
  file.Close();
}

}  // namespace drelm::client
