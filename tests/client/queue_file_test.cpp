// The queue file: its exact layout, round trips, the older version, known
// accounts, and damaged or hostile files.
#include "client/queue_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "bookmarks/enh_file_stream.h"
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
using bookmarks::EStreamError;
using engine::TFTPJob;
using engine::TFTPServerInfo;
using ::testing::ElementsAre;

namespace {

// A controller with its queue; processing stays off, so nothing starts.
struct TClientSide {
  // Control is declared before Queue because Queue is built from it, and members are constructed
  // in declaration order.
  engine::TDrelmControl Control;
  TTransferQueue Queue{Control};

  // Registers an account with every setting filled in and a password made from the user name, so a
  // round trip can check each field. The known-account test can then tell the stored password from
  // the file's. Returns the pointer Control gives back, which jobs then refer to.
  TFTPServerInfo* Account(const std::string& host, const std::string& address, const std::string& user,
                          std::uint16_t port = 21) {
    auto info = std::make_unique<TFTPServerInfo>();
    info->Hostname = host;
    info->Address = address;
    info->Username = user;
    info->Password = "pw-" + user;
    info->Port = port;
    info->Mode = engine::pmPASV;
    info->ProxyServer = "proxy:8021:pu:pp";
    info->UseProxy = true;
    info->RetryDelay = 7;
    info->Timeout = 60;
    info->Idletimeout = 30;
    info->ConRetries = 4;
    // MaxLogin is set to 3 here, yet after a round trip it reads 0. The record written by
    // TQueueFileBytes has no field for it.
    info->MaxLogin = 3;
    return Control.AddServerInfo(std::move(info));
  }
  // Appends one job with a fixed local folder, attempt 2 of 5 and date 45123.5. Its remote folder
  // includes the account's host name, so rows also show which account a job belonged to.
  void Queue1(TFTPServerInfo* info, std::uint8_t kind, const std::string& name, std::int64_t size = 1234,
              std::uint8_t flags = engine::jfBinary) {
    auto job = std::make_unique<TFTPJob>();
    job->SetServerInfo(info);
    job->Kind = kind;
    job->LocalDir = "/home/me/in/";
    job->RemoteDir = "/pub/" + info->Hostname + "/";
    job->FileName = name;
    // Size is 64-bit here, while a job record holds a 32-bit Integer;
    // SizeBeyond32BitsIsSavedAsUnknown depends on this gap.
    job->Size = size;
    job->Attempt = 2;
    job->MaxAttempts = 5;
    job->Flags = flags;
    job->Date = 45123.5;
    Queue.AppendQueueRow(std::move(job));
  }
  // Each row is host, a colon, then remote folder plus file name, in queue order.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int i = 0; i < Queue.Count(); ++i) {
      const TFTPJob& job = Queue.Job(i);
      rows.push_back(job.ServerInfo()->Hostname + ":" + job.RemoteDir + job.FileName);
    }
    return rows;
  }
};

// With no jobs queued, each account is written followed by an RM tag. The expected bytes repeat
// the values Account sets, with UseProxy as 1.
TEST(QueueFile, EmptyQueueWritesEveryAccountWithRM) {
  TTempFolder folder;
  TClientSide side;
  side.Account("a.example", "10.0.0.1", "anna");
  side.Account("b.example", "", "bert");
  const std::string file = (folder / "q.lfq").string();
  SaveQueueFile(file, side.Control, side.Queue);

  const std::string bytes = ReadFile(file);
  TQueueFileBytes expected;
  expected.Server(
      {"10.0.0.1", "a.example", "anna", "pw-anna", engine::pmPASV, "proxy:8021:pu:pp", 1, 7, 60, 30, 21, 4});
  expected.Tag("RM");
  expected.Server(
      {"", "b.example", "bert", "pw-bert", engine::pmPASV, "proxy:8021:pu:pp", 1, 7, 60, 30, 21, 4});
  expected.Tag("RM");
  EXPECT_EQ(bytes, expected.Text());
  // The header: the magic, then 4101 as 05 10.
  EXPECT_EQ(bytes.substr(0, 20), std::string("DrelmFTP Queue File\x1A"));
  EXPECT_EQ(bytes.substr(20, 2), std::string("\x05\x10"));
}

// Jobs are queued for accounts a, b, a, a, b, a. They load back grouped: all of a's jobs in their
// queue order, then b's. This is because the file holds each account followed by its jobs.
TEST(QueueFile, RoundTripGroupsJobsByAccountInListOrder) {
  TTempFolder folder;
  const std::string file = (folder / "q.lfq").string();
  {
    TClientSide side;
    TFTPServerInfo* a = side.Account("a.example", "10.0.0.1", "anna");
    TFTPServerInfo* b = side.Account("b.example", "10.0.0.2", "bert", 2121);
    // An account with no jobs is saved with RM and is not recreated on load, which is why only two
    // accounts come back.
    side.Account("idle.example", "10.0.0.3", "ida");
    side.Queue1(a, engine::jkDownload, "one.bin");
    // Size 99 and a combined flag value check that the size and all flag bits survive the round
    // trip.
    side.Queue1(b, engine::jkUpload, "up.txt", 99, engine::jfAscii | engine::jfNoResume);
    side.Queue1(a, engine::jkExplore, "tree", 0, engine::jfBinary);
    side.Queue1(a, engine::jkLocExplore, "mine", 0, 0);
    side.Queue1(b, engine::jkRecDelete, "old", 0, 0);
    side.Queue1(a, engine::jkDownload, "page.html", 0, engine::jfHTTP);
    SaveQueueFile(file, side.Control, side.Queue);
  }
  TClientSide loaded;
  EXPECT_EQ(LoadQueueFile(file, loaded.Control, loaded.Queue, engine::pmNone), 6);
  EXPECT_THAT(loaded.Rows(),
              ElementsAre("a.example:/pub/a.example/one.bin", "a.example:/pub/a.example/tree",
                          "a.example:/pub/a.example/mine", "a.example:/pub/a.example/page.html",
                          "b.example:/pub/b.example/up.txt", "b.example:/pub/b.example/old"));
  // The expected kinds and flags follow the grouped order on load, not the order the jobs were
  // queued in.
  const std::uint8_t kinds[] = {engine::jkDownload, engine::jkExplore, engine::jkLocExplore,
                                engine::jkDownload, engine::jkUpload,  engine::jkRecDelete};
  const std::uint8_t flags[] = {
      engine::jfBinary, engine::jfBinary, 0, engine::jfHTTP, engine::jfAscii | engine::jfNoResume, 0};
  for (int i = 0; i < 6; ++i) {
    const TFTPJob& job = loaded.Queue.Job(i);
    EXPECT_EQ(job.Kind, kinds[i]) << i;
    EXPECT_EQ(job.Flags, flags[i]) << i;
    EXPECT_EQ(job.LocalDir, "/home/me/in/");
    EXPECT_EQ(job.Attempt, 2);
    EXPECT_EQ(job.MaxAttempts, 5);
    EXPECT_EQ(job.Date, 45123.5);
  }
  EXPECT_EQ(loaded.Queue.Job(0).Size, 1234);
  EXPECT_EQ(loaded.Queue.Job(4).Size, 99);

  // The account without jobs was released ("RM"); the others came back
  // whole, without a per-server limit.
  ASSERT_EQ(loaded.Control.ServerInfoCount(), 2);
  // Index 1 is b's account, because accounts are recreated in file order and the idle one is gone.
  const TFTPServerInfo& b = *loaded.Control.ServerInfos(1);
  EXPECT_EQ(b.Address, "10.0.0.2");
  EXPECT_EQ(b.Hostname, "b.example");
  EXPECT_EQ(b.Username, "bert");
  EXPECT_EQ(b.Password, "pw-bert");
  EXPECT_EQ(b.Mode, engine::pmPASV);
  EXPECT_EQ(b.ProxyServer, "proxy:8021:pu:pp");
  EXPECT_TRUE(b.UseProxy);
  EXPECT_EQ(b.RetryDelay, 7);
  EXPECT_EQ(b.Timeout, 60);
  EXPECT_EQ(b.Idletimeout, 30);
  EXPECT_EQ(b.Port, 2121);
  EXPECT_EQ(b.ConRetries, 4);
  // MaxLogin was 3 before saving and comes back as 0.
  EXPECT_EQ(b.MaxLogin, 0);
  // Both of b's loaded jobs count as references to its account.
  EXPECT_EQ(b.JobRefs, 2);
}

// Loading appends after the jobs already queued, and reuses the matching account instead of adding
// a second one.
TEST(QueueFile, LoadedJobsFollowTheJobsAlreadyQueued) {
  TTempFolder folder;
  const std::string file = (folder / "q.lfq").string();
  TClientSide side;
  TFTPServerInfo* a = side.Account("a.example", "10.0.0.1", "anna");
  side.Queue1(a, engine::jkDownload, "saved");
  SaveQueueFile(file, side.Control, side.Queue);
  side.Queue1(a, engine::jkDownload, "already");
  // After this the queue holds only "already"; "saved" is still in the file, so the load must put
  // it after "already".
  side.Queue.RemoveQueueRow(0);
  EXPECT_EQ(LoadQueueFile(file, side.Control, side.Queue, engine::pmNone), 1);
  EXPECT_THAT(side.Rows(), ElementsAre("a.example:/pub/a.example/already", "a.example:/pub/a.example/saved"));
  EXPECT_EQ(side.Control.ServerInfoCount(), 1);
}

// When the file names an account that is already known, the loaded job attaches to the existing
// object. The file's password and host name do not overwrite that account's settings.
TEST(QueueFile, KnownAccountKeepsItsOwnSettings) {
  TTempFolder folder;
  const std::string file = (folder / "q.lfq").string();
  TQueueFileBytes bytes;
  bytes.Server(
      {"10.0.0.1", "old-name.example", "anna", "old password", engine::pmNone, "", 0, 1, 2, 3, 21, 5});
  bytes.Job({"/l/", "/r/", "f.bin", 10, 1, 3, 0, engine::jfBinary, engine::jkDownload, 0});
  WriteFile(file, bytes.Text());

  TClientSide side;
  // Known by its host name under the file's address: same user and port.
  TFTPServerInfo* known = side.Account("new-name.example", "10.0.0.1", "anna");
  EXPECT_EQ(LoadQueueFile(file, side.Control, side.Queue, engine::pmNone), 1);
  EXPECT_EQ(side.Control.ServerInfoCount(), 1);
  // The job points to the very account registered above, not to a copy.
  EXPECT_EQ(side.Queue.Job(0).ServerInfo(), known);
  EXPECT_EQ(known->Password, "pw-anna");
  EXPECT_EQ(known->Hostname, "new-name.example");
}

// With no address, two accounts with the same user and port are told apart by host name, so the
// file's account is added as a second one.
TEST(QueueFile, UnreachedAccountsAreToldApartByHostName) {
  TTempFolder folder;
  const std::string file = (folder / "q.lfq").string();
  TQueueFileBytes bytes;
  bytes.Server({"", "second.example", "anna", "pw", engine::pmNone, "", 0, 1, 2, 3, 21, 5});
  bytes.Job({"/l/", "/r/", "f.bin", 10, 1, 3, 0, engine::jfBinary, engine::jkDownload, 0});
  WriteFile(file, bytes.Text());
  TClientSide side;
  TFTPServerInfo* first = side.Account("first.example", "", "anna");
  EXPECT_EQ(LoadQueueFile(file, side.Control, side.Queue, engine::pmNone), 1);
  EXPECT_EQ(side.Control.ServerInfoCount(), 2);
  EXPECT_NE(side.Queue.Job(0).ServerInfo(), first);
  EXPECT_EQ(side.Queue.Job(0).ServerInfo()->Hostname, "second.example");
}

// A 4100 file has no mode byte. The mode passed to LoadQueueFile, pmUSER here, is used instead.
TEST(QueueFile, Version4100HasNoModeAndTakesTheSetting) {
  TTempFolder folder;
  const std::string file = (folder / "old.lfq").string();
  TQueueFileBytes bytes(4100);
  // The pmNone in this record is never written, because the builder skips the mode for 4100.
  bytes.Server({"10.9.9.9", "old.example", "u", "p", engine::pmNone, "px:21", 1, 5, 60, 30, 21, 3});
  bytes.Job({"/l/", "/r/", "a.txt", 5, 1, 3, 0, engine::jfAscii, engine::jkDownload, 44000.25});
  WriteFile(file, bytes.Text());
  TClientSide side;
  EXPECT_EQ(LoadQueueFile(file, side.Control, side.Queue, engine::pmUSER), 1);
  const TFTPServerInfo& info = *side.Queue.Job(0).ServerInfo();
  EXPECT_EQ(info.Mode, engine::pmUSER);
  EXPECT_EQ(info.ProxyServer, "px:21");
  EXPECT_TRUE(info.UseProxy);
  EXPECT_EQ(info.Port, 21);
  EXPECT_EQ(side.Queue.Job(0).Date, 44000.25);
  EXPECT_EQ(side.Queue.Job(0).FileName, "a.txt");
}

// A version above 4101 still carries the mode byte, and the loaded account takes pmUSERLogin from
// it.
TEST(QueueFile, NewerVersionReadsLike4101) {
  TTempFolder folder;
  const std::string file = (folder / "new.lfq").string();
  TQueueFileBytes bytes(4200);
  bytes.Server({"10.9.9.9", "new.example", "u", "p", engine::pmUSERLogin, "", 0, 5, 60, 30, 21, 3});
  bytes.Job({"/l/", "/r/", "a.bin", 5, 1, 3, 0, engine::jfBinary, engine::jkDownload, 0});
  WriteFile(file, bytes.Text());
  TClientSide side;
  EXPECT_EQ(LoadQueueFile(file, side.Control, side.Queue, engine::pmNone), 1);
  EXPECT_EQ(side.Queue.Job(0).ServerInfo()->Mode, engine::pmUSERLogin);
}

// Each bad header throws EQueueFileError with the same message and queues nothing. A file that
// does not exist is not an error: it loads 0 jobs.
TEST(QueueFile, NotAQueueFile) {
  TTempFolder folder;
  TClientSide side;
  const std::string file = (folder / "x.lfq").string();
  // The cases cover an empty file, a cut magic, a wrong magic, version 4099, magic with no version
  // word, and a different file type's magic. The explicit lengths stop the strings exactly where
  // the header is meant to end.
  const std::string cases[] = {
      "",                                                  // empty
      "DrelmFTP Queue File",                               // magic cut short
      "DrelmFTP Queue Filf\x1A\x05\x10",                   // wrong magic
      std::string("DrelmFTP Queue File\x1A\x03\x10", 22),  // 4099
      std::string("DrelmFTP Queue File\x1A", 20),          // no version
      "DrelmFTP Bookmark File\x1A\x05\x10",
  };
  for (const std::string& content : cases) {
    WriteFile(file, content);
    try {
      LoadQueueFile(file, side.Control, side.Queue, engine::pmNone);
      ADD_FAILURE() << "no error for " << ::testing::PrintToString(content);
    } catch (const EQueueFileError& error) {
      EXPECT_STREQ(error.what(), "This is not a valid queue file !");
    }
  }
  EXPECT_EQ(side.Queue.Count(), 0);
  // A missing file returns 0 instead of throwing.
  EXPECT_EQ(LoadQueueFile((folder / "missing.lfq").string(), side.Control, side.Queue, engine::pmNone), 0);
}

// A file of three jobs of two accounts, cut after every byte: the jobs whose
// records are complete before the cut are queued, each with its account,
// and a cut inside a record reports "eof".
TEST(QueueFile, DamagedFileKeepsTheJobsReadBeforeTheDamage) {
  TQueueFileBytes bytes;
  bytes.Server({"10.0.0.1", "a.example", "anna", "pw", engine::pmPASV, "", 0, 5, 60, 30, 21, 3});
  bytes.Job({"/l/", "/r/", "one", 1, 1, 3, 0, engine::jfBinary, engine::jkDownload, 1.5});
  // afterFirst and afterSecond mark where the first and second job records end, so the expected
  // job count can be worked out for any cut.
  const std::size_t afterFirst = bytes.Text().size();
  bytes.Job({"/l/", "/r/", "two", 2, 1, 3, 0, engine::jfBinary, engine::jkDownload, 2.5});
  const std::size_t afterSecond = bytes.Text().size();
  bytes.Server({"10.0.0.2", "b.example", "bert", "pw", engine::pmPASV, "", 0, 5, 60, 30, 21, 3});
  bytes.Job({"/l/", "/r/", "three", 3, 1, 3, 0, engine::jfBinary, engine::jkDownload, 3.5});
  const std::string whole = bytes.Text();
  // The date is the last 8 bytes of a job record, so a job's date starts 8 bytes before its record
  // ends.
  const std::size_t dateBytes = 8;

  TTempFolder folder;
  const std::string file = (folder / "cut.lfq").string();
  // Cuts start at 22, the 20-byte magic plus the 2-byte version. Shorter files fall under
  // NotAQueueFile instead.
  for (std::size_t cut = 22; cut <= whole.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    WriteFile(file, whole.substr(0, cut));
    TClientSide side;
    bool eof = false;
    try {
      LoadQueueFile(file, side.Control, side.Queue, engine::pmNone);
    } catch (const EStreamError& error) {
      EXPECT_STREQ(error.what(), "eof");
      eof = true;
    }
    // A cut inside a job's date still queues the job: raw fields that end
    // early keep the values the job had. One before its kind leaves the
    // kind idle, which the queue does not take.
    int expected = 0;
    // Example: a cut at afterFirst - 8 lands exactly where job one's date begins, and one job is
    // queued. A cut at afterFirst - 9 falls before its kind and queues none.
    if (cut >= afterFirst - dateBytes) expected = 1;
    if (cut >= afterSecond - dateBytes) expected = 2;
    if (cut >= whole.size() - dateBytes) expected = 3;
    ASSERT_EQ(side.Queue.Count(), expected);
    // Each queued job keeps its account, and its size (1, 2, 3) shows which job it is and that
    // jobs are not reordered.
    for (int i = 0; i < side.Queue.Count(); ++i) {
      ASSERT_NE(side.Queue.Job(i).ServerInfo(), nullptr);
      EXPECT_EQ(side.Queue.Job(i).Size, i + 1);
    }
    // Only the whole file loads with no eof error.
    if (cut == whole.size()) {
      EXPECT_FALSE(eof);
    }
    // At afterFirst + 3, three of the four length bytes of the next tag are present.
    if (cut == afterFirst + 3) {
      EXPECT_TRUE(eof);  // inside the next tag's length
    }
  }
}

// The record claims a local folder of 0x7FFFFFF0 bytes, but only 5 follow. The read must fail with
// EStreamError, and the account record before it brings in no job.
TEST(QueueFile, LengthFieldBeyondTheFileFailsWithoutAllocatingIt) {
  TQueueFileBytes bytes;
  bytes.Server({"10.0.0.1", "a.example", "anna", "pw", engine::pmPASV, "", 0, 5, 60, 30, 21, 3});
  bytes.Tag("QI");
  bytes.Integer(0x7FFFFFF0);  // LocalDir claims almost 2 GiB
  bytes.Raw("short");
  TTempFolder folder;
  const std::string file = (folder / "long.lfq").string();
  WriteFile(file, bytes.Text());
  TClientSide side;
  EXPECT_THROW(LoadQueueFile(file, side.Control, side.Queue, engine::pmNone), EStreamError);
  EXPECT_EQ(side.Queue.Count(), 0);
}

// A job before any SV has no account and is skipped, and the unknown tag XX is passed over.
// jkCustom and jkIdle jobs are skipped, and a job after RM has no account. So only "kept" loads.
TEST(QueueFile, JobsWithoutAnAccountOrOfOtherKindsAreSkipped) {
  TQueueFileBytes bytes;
  bytes.Job({"/l/", "/r/", "orphan", 1, 1, 3, 0, 0, engine::jkDownload, 0});  // no SV before it
  bytes.Tag("XX");                                                            // unknown tag: ignored
  bytes.Server({"10.0.0.1", "a.example", "anna", "pw", engine::pmPASV, "", 0, 5, 60, 30, 21, 3});
  bytes.Job({"/l/", "/r/", "kept", 2, 1, 3, 0, 0, engine::jkDownload, 0});
  bytes.Job({"/l/", "/r/", "DELE precious", 0, 1, 3, 0, 0, engine::jkCustom, 0});
  bytes.Job({"/l/", "/r/", "idle", 0, 1, 3, 0, 0, engine::jkIdle, 0});
  bytes.Tag("RM");
  bytes.Job({"/l/", "/r/", "after RM", 3, 1, 3, 0, 0, engine::jkDownload, 0});
  TTempFolder folder;
  const std::string file = (folder / "odd.lfq").string();
  WriteFile(file, bytes.Text());
  TClientSide side;
  EXPECT_EQ(LoadQueueFile(file, side.Control, side.Queue, engine::pmNone), 1);
  EXPECT_THAT(side.Rows(), ElementsAre("a.example:/r/kept"));
}

// 5 << 30 is 5368709120, which does not fit a 32-bit field, so it is saved as 0. 2147483647 is the
// largest value that fits and comes back exactly.
TEST(QueueFile, SizeBeyond32BitsIsSavedAsUnknown) {
  TTempFolder folder;
  const std::string file = (folder / "big.lfq").string();
  TClientSide side;
  TFTPServerInfo* a = side.Account("a.example", "10.0.0.1", "anna");
  side.Queue1(a, engine::jkDownload, "big.iso", std::int64_t{5} << 30);
  side.Queue1(a, engine::jkDownload, "small", 2147483647);
  SaveQueueFile(file, side.Control, side.Queue);
  TClientSide loaded;
  ASSERT_EQ(LoadQueueFile(file, loaded.Control, loaded.Queue, engine::pmNone), 2);
  EXPECT_EQ(loaded.Queue.Job(0).Size, 0);
  EXPECT_EQ(loaded.Queue.Job(1).Size, 2147483647);
}

// A save of the queue made to fail at each of its steps in turn (every
// write of every record, the flush, the sync, the close, the rename): the
// queue saved before stays whole and loads, and no temporary file is left.
TEST(QueueFile, ASaveThatFailsAtAnyStepKeepsThePreviousFileLoadable) {
  TTempFolder folder;
  const std::string file = (folder / "default.lfq").string();
  TClientSide side;
  TFTPServerInfo* a = side.Account("a.example", "", "anna");
  side.Queue1(a, engine::jkDownload, "saved-before.bin");
  SaveQueueFile(file, side.Control, side.Queue);
  const std::string before = ReadFile(file);
  side.Queue1(a, engine::jkDownload, "added-since.bin");
  // The added jobs make the new save differ from the old file, including a second account, so a
  // partial write would show.
  side.Queue1(side.Account("b.example", "", "bert"), engine::jkUpload, "up.txt");

  bool saved = false;
  int failures = 0;
  // failAt rises until a save gets through every step. The cap of 1000 turns a save that never
  // finishes into a failure instead of an endless loop.
  for (int failAt = 0; !saved; ++failAt) {
    SCOPED_TRACE("failing step " + std::to_string(failAt));
    ASSERT_LT(failAt, 1000) << "the save never completes";
    // step restarts at 0 for each save, so the hook fails exactly the step numbered failAt and
    // lets the earlier ones pass.
    int step = 0;
    try {
      // The hook returns true only on the failAt-th call, which makes that step fail and the save
      // throw EStreamError.
      SaveQueueFile(file, side.Control, side.Queue, [&](bookmarks::TSaveStep) { return step++ == failAt; });
      saved = true;
    } catch (const EStreamError&) {
      ++failures;
      // The target file still holds exactly the bytes of the earlier save.
      EXPECT_EQ(ReadFile(file), before);
      TClientSide loaded;
      EXPECT_EQ(LoadQueueFile(file, loaded.Control, loaded.Queue, engine::pmNone), 1);
      EXPECT_THAT(loaded.Rows(), ElementsAre("a.example:/pub/a.example/saved-before.bin"));
    }
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
      names.push_back(entry.path().filename().string());
    // After every try, failed or not, the folder holds only the target file.
    EXPECT_THAT(names, ElementsAre("default.lfq")) << "no temporary file is left";
  }
  // More than 20 distinct steps failed before a save got through.
  EXPECT_GT(failures, 20) << "every record's fields were a point of failure";
  TClientSide loaded;
  // The save that finally succeeds holds all three jobs.
  EXPECT_EQ(LoadQueueFile(file, loaded.Control, loaded.Queue, engine::pmNone), 3);
}

// A folder that does not exist makes SaveQueueFile throw EStreamError to the caller.
TEST(QueueFile, SaveFailureReachesTheCaller) {
  TClientSide side;
  side.Account("a.example", "10.0.0.1", "anna");
  EXPECT_THROW(SaveQueueFile("/nonexistent-folder/q.lfq", side.Control, side.Queue), EStreamError);
}

}  // namespace
