// The exchanges a worker saves per file, against the scripted server: TYPE
// goes out only when the wanted type differs from the one the connection is
// known to be in, and a skipped file opens no data connection.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/engine/transfer_test_support.h"
#include "tests/engine/worker_harness.h"
#include "tests/engine/worker_scripts.h"
#include "tests/support/scripted_ftp_server.h"
#include "tests/support/temp_folder.h"

using namespace drelm::engine;
using namespace drelm::testing;
using ::testing::ElementsAreArray;

namespace {

// Takes connection 1's commands and drops everything up to and including the first PWD, the last
// step of the log-on scripts here, so only the job's commands remain. With no PWD at all the full
// list is returned.
std::vector<std::string> CommandsAfterLogOn(const TScriptedFtpServer& server) {
  const auto commands = server.CommandsOf(1);
  const auto pwd = std::find(commands.begin(), commands.end(), "PWD");
  return pwd == commands.end() ? commands : std::vector<std::string>(pwd + 1, commands.end());
}

// One passive download of `content` as /pub/<name>, with the commands the
// worker is expected to send between PASV and RETR.
TFtpScript& Fetch(TFtpScript& script, const std::string& name, const std::string& content,
                  const std::vector<std::string>& beforeRetr = {}) {
  // The script wants PASV first, then each of beforeRetr answered with 200 Okay, then RETR with
  // 150, the data, its close and 226. A TYPE the worker sends must therefore fall between PASV and
  // RETR.
  script.ExpectPasv();
  for (const auto& command : beforeRetr) script.On(command, "200 Okay");
  return script.On("RETR /pub/" + name, "150 Here it comes").SendData(content).CloseData().Reply("226 Done");
}

// The log-on with its TYPE I answered by `typeReply`.
TFtpScript LogOnWithTypeReply(const std::string& typeReply) {
  return TFtpScript()
      .Reply("220 Ready")
      .On("USER anonymous", "331 Password please")
      .On("PASS guest@example.com", "230 Logged on")
      .On("TYPE I", typeReply)
      .On("REST 1", "350 Restarting at 1")
      .On("REST 0", "350 Restarting at 0")
      .On("SYST", "215 UNIX Type: L8")
      .On("PWD", "257 \"/\"");
}

}  // namespace

TEST(WorkerTransferType, TypeGoesOutOnlyWhenTheWantedTypeChanges) {
  // The log-on leaves the connection binary: binary, ASCII, ASCII, binary.
  TFtpScript script = StandardLogOn();
  // Trace: a wants binary, which the log-on set, so no TYPE; b wants ASCII, so TYPE A; c is ASCII
  // again, so none; d returns to binary with TYPE I. Sizes 3, 3, 5 and 4 match the contents.
  Fetch(script, "a", "one");
  Fetch(script, "b", "two", {"TYPE A"});
  Fetch(script, "c", "three");
  Fetch(script, "d", "four", {"TYPE I"});
  TScriptedFtpServer server;
  server.AddConnection(script.StaySilent());
  server.Start();
  TTempFolder folder;
  TWorkerHarness h(server.Host(), server.Port());
  // Passive data, which is why each download in the expectations starts with PASV.
  UseDataMode(h, true);
  TFTPJob a, b, c, d;
  h.GiveOnNeedJob(MakeTransferJob(a, jkDownload, folder.Path(), "/pub/", "a", 3, jfBinary));
  h.GiveOnNeedJob(MakeTransferJob(b, jkDownload, folder.Path(), "/pub/", "b", 3, jfAscii));
  h.GiveOnNeedJob(MakeTransferJob(c, jkDownload, folder.Path(), "/pub/", "c", 5, jfAscii));
  h.GiveOnNeedJob(MakeTransferJob(d, jkDownload, folder.Path(), "/pub/", "d", 4, jfBinary));
  h.Start();
  ASSERT_TRUE(h.RunUntil([&] { return h.Count(ncDownloadDone) == 4; }));
  EXPECT_EQ(server.WaitDone(), "");
  EXPECT_THAT(CommandsAfterLogOn(server),
              ElementsAreArray({"PASV", "RETR /pub/a", "PASV", "TYPE A", "RETR /pub/b", "PASV", "RETR /pub/c",
                                "PASV", "TYPE I", "RETR /pub/d"}));
  // The ASCII file b and the binary file d both arrive unchanged, as their contents hold no line
  // ends.
  EXPECT_EQ(ReadFile(folder / "b"), "two");
  EXPECT_EQ(ReadFile(folder / "d"), "four");
}

TEST(WorkerTransferType, AnUnknownTypeIsSetAgainBeforeTheNextTransfer) {
  struct Case {
    const char* name;
    std::string logOnTypeReply;
    std::string commandList;  // run between the two downloads; empty: none
    std::vector<std::string> expected;
  } cases[] = {
      {"TYPE I refused at log-on, accepted later",
       "504 Not now",
       "",
       {"PASV", "TYPE I", "RETR /pub/a", "PASV", "RETR /pub/b"}},
      {"a command list changed the type",
       "200 Type set to I",
       "TYPE A",
       {"PASV", "RETR /pub/a", "TYPE A", "PASV", "TYPE I", "RETR /pub/b"}},
      {"a command list set it in lower case",
       "200 Type set to I",
       "type i",
       {"PASV", "RETR /pub/a", "type i", "PASV", "TYPE I", "RETR /pub/b"}},
      {"a command list logged on again",
       "200 Type set to I",
       "USER other",
       {"PASV", "RETR /pub/a", "USER other", "PASV", "TYPE I", "RETR /pub/b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TFtpScript script = LogOnWithTypeReply(c.logOnTypeReply);
    // Only a reply starting with 2 makes the type known: "504 Not now" gives false, so the first
    // download must carry TYPE I.
    const bool typeKnown = c.logOnTypeReply[0] == '2';
    Fetch(script, "a", "one", typeKnown ? std::vector<std::string>{} : std::vector<std::string>{"TYPE I"});
    // The list is scripted between the two downloads and answered 200 Okay.
    if (!c.commandList.empty()) script.On(c.commandList, "200 Okay");
    Fetch(script, "b", "two",
          c.commandList.empty() ? std::vector<std::string>{} : std::vector<std::string>{"TYPE I"});
    TScriptedFtpServer server;
    server.AddConnection(script.StaySilent());
    server.Start();
    TTempFolder folder;
    TWorkerHarness h(server.Host(), server.Port());
    UseDataMode(h, true);
    TFTPJob a, b;
    h.GiveOnNeedJob(MakeTransferJob(a, jkDownload, folder.Path(), "/pub/", "a", 3));
    if (!c.commandList.empty()) h.GiveOnNeedJob(jkCustom, c.commandList);
    h.GiveOnNeedJob(MakeTransferJob(b, jkDownload, folder.Path(), "/pub/", "b", 3));
    h.Start();
    ASSERT_TRUE(h.RunUntil([&] { return h.Count(ncDownloadDone) == 2; }));
    EXPECT_EQ(server.WaitDone(), "");
    EXPECT_THAT(CommandsAfterLogOn(server), ElementsAreArray(c.expected));
    EXPECT_EQ(ReadFile(folder / "b"), "two");
  }
}

TEST(WorkerDownloadExchanges, SizeOnlyForAnUnknownSizeAndNoDataConnectionForASkippedFile) {
  const std::string content = PatternBytes(3000, 4);
  struct Case {
    const char* name;
    std::size_t localSize;  // 0: no local file
    std::int64_t jobSize;   // 0: unknown, asked with SIZE
    bool fetched;           // false: skipped
    const char* rest;       // the REST command of a resume, or nullptr
  } cases[] = {
      {"size from the listing, no local copy", 0, 3000, true, nullptr},
      {"unknown size, no local copy", 0, 0, true, nullptr},
      {"size from the listing, complete local copy", 3000, 3000, false, nullptr},
      {"unknown size, complete local copy", 3000, 0, false, nullptr},
      {"unknown size, partial local copy", 1000, 0, true, "REST 936"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TFtpScript script = StandardLogOn();
    std::vector<std::string> expected;
    // Only an unknown size of 0 makes the worker ask with SIZE; the 213 3000 reply supplies the
    // size that later shows in the end note.
    if (c.jobSize == 0) {
      script.On("SIZE /pub/f", "213 3000");
      expected.push_back("SIZE /pub/f");
    }
    // A complete local copy is skipped once the size is known, with no PASV or RETR.
    if (c.fetched) {
      script.ExpectPasv();
      expected.push_back("PASV");
      // The partial case resumes at 936 although 1000 bytes are on disk, and the server sends
      // content from byte 936. The file matches content only if the worker writes from that
      // offset.
      if (c.rest) {
        script.On(c.rest, "350 Restarting");
        expected.push_back(c.rest);
      }
      script.On("RETR /pub/f", "150 Here it comes")
          .SendData(content.substr(c.rest ? 936 : 0))
          .CloseData()
          .Reply("226 Done");
      expected.push_back("RETR /pub/f");
    }
    TScriptedFtpServer server;
    server.AddConnection(script.StaySilent());
    server.Start();
    TTempFolder folder;
    // The local copy is the first localSize bytes of the same content the server holds.
    if (c.localSize > 0) WriteFile(folder / "f", content.substr(0, c.localSize));
    TWorkerHarness h(server.Host(), server.Port());
    UseDataMode(h, true);
    TFTPJob job;
    h.GiveOnNeedJob(MakeTransferJob(job, jkDownload, folder.Path(), "/pub/", "f", c.jobSize));
    h.Start();
    const int end = c.fetched ? ncDownloadDone : ncDownloadSkipped;
    ASSERT_TRUE(h.RunUntilCode(end));
    // The worker asks for its next job: nothing more went to the server.
    ASSERT_TRUE(h.RunUntilCode(ncNeedJob, 5000, h.IndexOf(end)));
    EXPECT_EQ(server.WaitDone(), "");
    EXPECT_THAT(CommandsAfterLogOn(server), ElementsAreArray(expected));
    // In every case the local file ends equal to the full 3000 bytes: fetched whole, left as a
    // complete copy, or completed by the resume.
    EXPECT_EQ(ReadFile(folder / "f"), content);
    EXPECT_EQ(h.Count(ncDownloadFailed), 0);
    // JobSize is 3000 at the end note even when the job began with 0, taken from the SIZE reply.
    EXPECT_EQ(h.Notes[h.IndexOf(end)].JobSize, 3000);
  }
}
