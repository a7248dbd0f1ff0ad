// The queue file keeps each account's FTP over TLS mode in a "TL" record
// before the account: plain accounts are written as before, byte for byte;
// the modes come back; and a reader that does not know the record (played
// here by renaming the tag to one no reader knows) takes an account that
// asks for TLS when offered as plain, and skips and reports the accounts
// that must not be reached without TLS, with their jobs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/queue_file.h"
#include "client/transfer_queue.h"
#include "engine/drelm_control.h"
#include "engine/ftp_job.h"
#include "engine/job_kinds.h"
#include "engine/server_info.h"
#include "tests/client/queue_file_bytes.h"
#include "tests/support/temp_folder.h"

using namespace drelm;
using namespace drelm::client;
using namespace drelm::testing;
using engine::TFTPJob;
using engine::TFTPServerInfo;
using ::testing::HasSubstr;

namespace {

struct TSide {
  engine::TDrelmControl Control;
  TTransferQueue Queue{Control};

  TFTPServerInfo* Account(const std::string& host, engine::TTlsMode tls) {
    auto info = std::make_unique<TFTPServerInfo>();
    info->Hostname = host;
    info->Username = "user";
    info->Password = "pw";
    info->Port = 21;
    info->Tls = tls;
    TFTPServerInfo* added = Control.AddServerInfo(std::move(info));
    auto job = std::make_unique<TFTPJob>();
    job->SetServerInfo(added);
    job->Kind = engine::jkDownload;
    job->LocalDir = "/home/me/in/";
    job->RemoteDir = "/pub/";
    job->FileName = host + ".bin";
    job->MaxAttempts = 3;
    job->Attempt = 1;
    Queue.AppendQueueRow(std::move(job));
    return added;
  }
};

const engine::TTlsMode kModes[] = {engine::tmPlain, engine::tmExplicitIfOffered, engine::tmExplicitRequired,
                                   engine::tmImplicit};

std::string HostOf(engine::TTlsMode mode) { return std::string(engine::TlsModeName(mode)) + ".example"; }

}  // namespace

TEST(QueueFileTls, PlainAccountsAreWrittenAsBefore) {
  TTempFolder folder;
  const std::string file = (folder / "q.lfq").string();
  TSide side;
  auto info = std::make_unique<TFTPServerInfo>();
  info->Hostname = "plain.example";
  info->Username = "u";
  info->Password = "p";
  info->Port = 21;
  side.Control.AddServerInfo(std::move(info));
  SaveQueueFile(file, side.Control, side.Queue);
  TQueueFileBytes expected;
  expected.Server({"", "plain.example", "u", "p", engine::pmNone, "", 0, 0, 0, 0, 21, 0});
  expected.Tag("RM");
  EXPECT_EQ(ReadFile(file), expected.Text());
}

TEST(QueueFileTls, EveryModeComesBack) {
  TTempFolder folder;
  const std::string file = (folder / "q.lfq").string();
  {
    TSide side;
    for (const engine::TTlsMode mode : kModes) side.Account(HostOf(mode), mode);
    SaveQueueFile(file, side.Control, side.Queue);
  }
  TSide loaded;
  std::vector<std::string> reports;
  ASSERT_EQ(LoadQueueFile(file, loaded.Control, loaded.Queue, engine::pmNone,
                          [&](const std::string& line) { reports.push_back(line); }),
            4);
  EXPECT_TRUE(reports.empty());
  ASSERT_EQ(loaded.Control.ServerInfoCount(), 4);
  for (int i = 0; i < 4; ++i) {
    const TFTPServerInfo& info = *loaded.Control.ServerInfos(i);
    EXPECT_EQ(info.Hostname, HostOf(kModes[i]));  // without the marker
    EXPECT_EQ(info.Tls, kModes[i]) << info.Hostname;
  }
}

TEST(QueueFileTls, AReaderWithoutTheRecordKeepsWhatIsSafeAndRefusesTheRest) {
  TTempFolder folder;
  const std::string file = (folder / "q.lfq").string();
  {
    TSide side;
    for (const engine::TTlsMode mode : kModes) side.Account(HostOf(mode), mode);
    SaveQueueFile(file, side.Control, side.Queue);
  }
  // Such a reader passes over "TL" and the mode's name as unknown tags: a tag
  // this reader does not know either puts it in the same place.
  const auto tagBytes = [](const std::string& tag) {
    TQueueFileBytes record;
    const std::size_t header = record.Text().size();
    record.Tag(tag);
    return record.Text().substr(header);
  };
  const std::string known = tagBytes("TL");
  const std::string unknown = tagBytes("ZZ");
  std::string bytes = ReadFile(file);
  int renamed = 0;
  for (std::size_t at = bytes.find(known); at != std::string::npos;
       at = bytes.find(known, at + known.size())) {
    bytes.replace(at, known.size(), unknown);
    ++renamed;
  }
  ASSERT_EQ(renamed, 3);  // the three accounts with TLS
  WriteFile(file, bytes);

  TSide loaded;
  std::vector<std::string> reports;
  EXPECT_EQ(LoadQueueFile(file, loaded.Control, loaded.Queue, engine::pmNone,
                          [&](const std::string& line) { reports.push_back(line); }),
            2);
  ASSERT_EQ(loaded.Control.ServerInfoCount(), 2);
  EXPECT_EQ(loaded.Control.ServerInfos(0)->Hostname, HostOf(engine::tmPlain));
  EXPECT_EQ(loaded.Control.ServerInfos(1)->Hostname, HostOf(engine::tmExplicitIfOffered));
  EXPECT_EQ(loaded.Control.ServerInfos(1)->Tls, engine::tmPlain);
  ASSERT_EQ(reports.size(), 2u);
  for (const std::string& line : reports) EXPECT_THAT(line, HasSubstr("host"));
}
