#include "client/queue_file.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bookmarks/enh_file_stream.h"
#include "client/server_info_index.h"
#include "client/transfer_limits.h"
#include "client/transfer_queue.h"
#include "engine/command_text.h"
#include "engine/drelm_control.h"
#include "engine/ftp_job.h"
#include "engine/job_kinds.h"
#include "engine/server_info.h"
#include "engine/tls_mode.h"
#include "settings/connection_limits.h"

namespace drelm::client {

using bookmarks::TEnhFileStream;
using bookmarks::TFileMode;
using engine::TFTPJob;
using engine::TFTPServerInfo;

namespace {

// ---- raw fields ---------------------------------------------------------------------

void WriteRawDate(TEnhFileStream& file, double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  std::uint8_t bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  file.Write(bytes, 8);
}

// A date that ends early keeps the value it had, as ReadByte does.
void ReadRawDate(TEnhFileStream& file, double& value) {
  std::uint8_t bytes[8];
  if (file.Read(bytes, 8) != 8) return;
  std::uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
  value = std::bit_cast<double>(bits);
}

// ---- records --------------------------------------------------------------------------

// FTP over TLS is kept in a record of its own before the account's: "TL"
// and the mode's name. A plain account has none, so a file of plain
// accounts is what it always was. A reader that does not know the record
// reads its two strings as tags it does not know and goes on: it takes an
// account that asks for TLS when offered as a plain one, which is what it
// can do. An account that must not be reached without TLS (required or
// implicit) also ends its host name with NUL, which such a reader refuses:
// it skips the account with its jobs and reports it. This reader removes
// the NUL again.
bool TlsMarksHost(engine::TTlsMode mode) {
  return mode == engine::tmExplicitRequired || mode == engine::tmImplicit;
}

void WriteTlsRecord(TEnhFileStream& file, const TFTPServerInfo& info) {
  if (info.Tls == engine::tmPlain) return;
  file.WriteString("TL");
  file.WriteString(std::string(engine::TlsModeName(info.Tls)));
}

void WriteServerRecord(TEnhFileStream& file, const TFTPServerInfo& info) {
  WriteTlsRecord(file, info);
  file.WriteString("SV");
  file.WriteString(info.Address);
  file.WriteString(TlsMarksHost(info.Tls) ? info.Hostname + '\0' : info.Hostname);
  file.WriteString(info.Username);
  file.WriteString(info.Password);
  file.WriteByte(info.Mode);
  file.WriteString(info.ProxyServer);
  file.WriteByte(info.UseProxy ? 1 : 0);
  file.WriteInteger(info.RetryDelay);
  file.WriteInteger(info.Timeout);
  file.WriteInteger(info.Idletimeout);
  file.WriteWord(info.Port);
  file.WriteWord(info.ConRetries);
}

void WriteJobRecord(TEnhFileStream& file, const TFTPJob& job) {
  file.WriteString("QI");
  file.WriteString(job.LocalDir);
  file.WriteString(job.RemoteDir);
  file.WriteString(job.FileName);
  // The field holds 32 bits: a larger size is written as unknown (0), which
  // the worker asks the server for again, rather than as a wrong number.
  file.WriteInteger(job.Size > 0 && job.Size <= INT32_MAX ? static_cast<std::int32_t>(job.Size) : 0);
  file.WriteInteger(job.Attempt);
  file.WriteInteger(job.MaxAttempts);
  file.WriteInteger(job.ViewPhase);
  file.WriteByte(job.Flags);
  file.WriteByte(job.Kind);
  WriteRawDate(file, job.Date);
}

void ReadServerFields(TEnhFileStream& file, TFTPServerInfo& info, std::uint16_t version,
                      engine::TProxyMode modeOf4100) {
  info.Address = file.ReadString();
  info.Hostname = file.ReadString();
  info.Username = file.ReadString();
  info.Password = file.ReadString();
  if (version >= 4101) {
    std::uint8_t mode = info.Mode;
    file.ReadByte(mode);
    info.Mode = mode <= engine::pmUSERLogin ? static_cast<engine::TProxyMode>(mode) : engine::pmNone;
  } else {
    info.Mode = modeOf4100;
  }
  info.ProxyServer = file.ReadString();
  std::uint8_t useProxy = info.UseProxy ? 1 : 0;
  file.ReadByte(useProxy);
  info.UseProxy = useProxy != 0;
  file.ReadInteger(info.RetryDelay);
  file.ReadInteger(info.Timeout);
  file.ReadInteger(info.Idletimeout);
  file.ReadWord(info.Port);
  file.ReadWord(info.ConRetries);
}

void ReadJobFields(TEnhFileStream& file, TFTPJob& job) {
  job.LocalDir = file.ReadString();
  job.RemoteDir = file.ReadString();
  job.FileName = file.ReadString();
  std::int32_t size = 0;
  file.ReadInteger(size);
  job.Size = size > 0 ? size : 0;
  file.ReadInteger(job.Attempt);
  file.ReadInteger(job.MaxAttempts);
  file.ReadInteger(job.ViewPhase);
  file.ReadByte(job.Flags);
  std::uint8_t kind = job.Kind;
  file.ReadByte(kind);
  job.Kind = kind;
  ReadRawDate(file, job.Date);
}

// The kinds the queue holds. Any other kind in a file (a command list, for
// one) would make a worker send whatever the file says: such a job is skipped.
bool IsQueueKind(std::uint8_t kind) {
  return kind == engine::jkExplore || kind == engine::jkLocExplore || kind == engine::jkDownload ||
         kind == engine::jkUpload || kind == engine::jkRecDelete;
}

// ---- what a record may hold ------------------------------------------------------------

// The first text field of the account that would break an FTP command line,
// by the name a report gives it; null when all are sound.
const char* BrokenServerField(const TFTPServerInfo& info) {
  const std::pair<const std::string*, const char*> fields[] = {
      {&info.Address, "address"},   {&info.Hostname, "host name"},       {&info.Username, "user name"},
      {&info.Password, "password"}, {&info.ProxyServer, "proxy server"},
  };
  for (const auto& [text, name] : fields)
    if (engine::HoldsCommandBreak(*text)) return name;
  return nullptr;
}

const char* BrokenJobField(const TFTPJob& job) {
  const std::pair<const std::string*, const char*> fields[] = {
      {&job.LocalDir, "local folder"}, {&job.RemoteDir, "remote folder"}, {&job.FileName, "file name"}};
  for (const auto& [text, name] : fields)
    if (engine::HoldsCommandBreak(*text)) return name;
  return nullptr;
}

void ClampServerNumbers(TFTPServerInfo& info) {
  info.ConRetries = static_cast<std::uint16_t>(settings::kConRetriesRange.Clamp(info.ConRetries));
  info.Timeout = settings::kConTimeoutRange.Clamp(info.Timeout);
  info.RetryDelay = settings::kRetryDelayRange.Clamp(info.RetryDelay);
  info.Idletimeout = settings::kIdleTimeoutRange.Clamp(info.Idletimeout);
}

// A queued job has attempts left: a counter beyond the limit would fail the
// job at its next failure just as the limit itself does.
void ClampJobNumbers(TFTPJob& job) {
  job.MaxAttempts = std::clamp(job.MaxAttempts, kMinAttempts, kMaxAttempts);
  job.Attempt = std::clamp(job.Attempt, 1, job.MaxAttempts);
}

std::string SkippedServerText(int record, const char* field) {
  return "Queue file record " + std::to_string(record) + ": a server account whose " + field +
         " holds a line break or NUL character was skipped with the jobs that follow it";
}

std::string SkippedJobText(int record, const char* field) {
  return "Queue file record " + std::to_string(record) + ": a job whose " + field +
         " holds a line break or NUL character was skipped";
}

}  // namespace

void SaveQueueFile(const std::string& fileName, const engine::TDrelmControl& control,
                   const std::vector<const TFTPJob*>& jobs, const bookmarks::TSaveFault& fault) {
  // The jobs by account, in one pass, in their order.
  std::unordered_map<const TFTPServerInfo*, std::vector<const TFTPJob*>> jobsOf;
  for (int index = 0; index < control.ServerInfoCount(); ++index) jobsOf[control.ServerInfos(index)];
  for (const TFTPJob* job : jobs) {
    const auto found = jobsOf.find(job->ServerInfo());
    if (found != jobsOf.end()) found->second.push_back(job);
  }

  TEnhFileStream file(fileName, TFileMode::Create, fault);
  file.Write(kQueueFileMagic, sizeof kQueueFileMagic);
  file.WriteWord(kQueueFileVersion);
  for (int index = 0; index < control.ServerInfoCount(); ++index) {
    const TFTPServerInfo* info = control.ServerInfos(index);
    WriteServerRecord(file, *info);
    const std::vector<const TFTPJob*>& own = jobsOf[info];
    for (const TFTPJob* job : own) WriteJobRecord(file, *job);
    if (own.empty()) file.WriteString("RM");
  }
  file.Close();
}

void SaveQueueFile(const std::string& fileName, const engine::TDrelmControl& control,
                   const TTransferQueue& queue, const bookmarks::TSaveFault& fault) {
  std::vector<const TFTPJob*> jobs;
  jobs.reserve(static_cast<std::size_t>(queue.Count()));
  for (int row = 0; row < queue.Count(); ++row) jobs.push_back(&queue.Job(row));
  SaveQueueFile(fileName, control, jobs, fault);
}

int LoadQueueFile(const std::string& fileName, engine::TDrelmControl& control, TTransferQueue& queue,
                  engine::TProxyMode modeOf4100, const TQueueFileReport& report) {
  std::error_code error;
  if (!std::filesystem::exists(fileName, error)) return 0;
  TEnhFileStream file(fileName, TFileMode::OpenRead);
  char magic[sizeof kQueueFileMagic];
  if (file.Read(magic, sizeof magic) != sizeof magic ||
      std::memcmp(magic, kQueueFileMagic, sizeof magic) != 0)
    throw EQueueFileError(queue.Message(language::TMessageId::NotAQueueFile));
  std::uint8_t versionBytes[2] = {0, 0};
  file.Read(versionBytes, 2);
  const auto version = static_cast<std::uint16_t>(versionBytes[0] | (versionBytes[1] << 8));
  if (version < kOldestQueueFileVersion)
    throw EQueueFileError(queue.Message(language::TMessageId::NotAQueueFile));

  const auto note = [&report](const std::string& line) {
    if (report) report(line);
  };
  TServerInfoIndex accounts(control);
  // The rows arrive as one batch: a front end shows them in one update.
  const TTransferQueue::TBatch batch(queue);
  // The size is asked once: asking it moves the stream, which costs a read
  // per record.
  const std::int64_t size = file.Size();
  TFTPServerInfo* current = nullptr;
  int count = 0;
  int record = 0;
  // The TLS mode of a "TL" record, for the account record right after it.
  std::optional<engine::TTlsMode> tlsOfNext;
  while (file.Position() < size) {
    const std::string tag = file.ReadString();
    ++record;
    const std::optional<engine::TTlsMode> tls = std::exchange(tlsOfNext, std::nullopt);
    if (tag == "TL") {
      tlsOfNext = engine::TlsModeOfName(file.ReadString());
    } else if (tag == "SV") {
      auto info = std::make_unique<TFTPServerInfo>();
      ReadServerFields(file, *info, version, modeOf4100);
      if (tls) {
        info->Tls = *tls;
        if (TlsMarksHost(*tls) && !info->Hostname.empty() && info->Hostname.back() == '\0')
          info->Hostname.pop_back();
      }
      current = nullptr;
      if (const char* field = BrokenServerField(*info)) {
        note(SkippedServerText(record, field));
        continue;
      }
      ClampServerNumbers(*info);
      // An account never reached has no address: it is found by its host
      // name, not matched with every other account that lacks one.
      const std::string& host = info->Address.empty() ? info->Hostname : info->Address;
      current = accounts.Find(host, info->Username, info->Port);
      if (current == nullptr) {
        current = control.AddServerInfo(std::move(info));
        accounts.Add(current);
      }
    } else if (tag == "RM") {
      if (current != nullptr) {
        // The controller lets an account go once nothing counts it.
        if (current->JobRefs == 0 && current->ThreadRefs == 0) accounts.Remove(current);
        control.ReleaseServerInfo(current);
      }
      current = nullptr;
    } else if (tag == "QI") {
      auto job = std::make_unique<TFTPJob>();
      ReadJobFields(file, *job);
      // A job without an account (none before it, after "RM" or after a
      // skipped account), or of a kind the queue never holds, is skipped.
      if (current == nullptr || !IsQueueKind(job->Kind)) continue;
      if (const char* field = BrokenJobField(*job)) {
        note(SkippedJobText(record, field));
        continue;
      }
      ClampJobNumbers(*job);
      job->SetServerInfo(current);
      queue.AppendQueueRow(std::move(job));
      ++count;
    }
  }
  file.Close();
  return count;
}

}  // namespace drelm::client
