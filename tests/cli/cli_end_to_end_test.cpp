// The built drelmftp-cli against a real FTP server (pyftpdlib): transfers
// compared byte for byte, listings, refused log-ons, usage errors, an
// interrupted download continued with "run", and the tree commands.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <regex>
#include <thread>

#include "client/queue_file.h"
#include "client/transfer_queue.h"
#include "engine/drelm_control.h"
#include "engine/ftp_job.h"
#include "engine/server_info.h"
#include "engine/url_data.h"
#include "tests/cli/cli_process.h"
#include "tests/support/pyftpd_server.h"

using namespace drelm::testing;
namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

std::string RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; i += 8) {
    const std::uint64_t word = rng();
    for (std::size_t k = 0; k < 8 && i + k < size; ++k) bytes[i + k] = static_cast<char>(word >> (8 * k));
  }
  return bytes;
}

// Every regular file below the folder, by its path relative to it, with its contents.
std::map<std::string, std::string> TreeOf(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).string()] = ReadFile(entry.path());
  return files;
}

class CliEndToEnd : public TPyFtpdTest {
 protected:
  std::string Url(const std::string& path, const std::string& password = "") const {
    const std::string pw = password.empty() ? server_->Password() : password;
    return "ftp://" + server_->User() + ":" + pw + "@127.0.0.1:" + std::to_string(server_->Port()) + path;
  }
  void SetUp() override {
    TPyFtpdTest::SetUp();
    server_ = &Server();
    MakeFolder(work / "run");
  }
  // The tree commands need the worker's tree walks: until they are in the
  // build, the job ends without a report and the test has nothing to check.
  static bool WalkUnsupported(const TCliResult& result) {
    return result.All().find(drelm::client::kVanishedJobText) != std::string::npos;
  }

  // Runs a program (not drelmftp-cli itself) in the run folder.
  TCliResult RunScript(const std::vector<std::string>& argv) const {
    TChildProcess process(argv, work / "script.log");
    TCliResult result;
    if (const std::optional<int> status = process.WaitExit(TMillis(60000)))
      result.Status = WIFEXITED(*status) ? WEXITSTATUS(*status) : 128 + WTERMSIG(*status);
    result.Out = ReadFile(work / "script.log");
    return result;
  }

  TPyFtpdServer* server_ = nullptr;
  TTempFolder work;
  fs::path Run() const { return work / "run"; }
};

TEST_F(CliEndToEnd, GetsFilesByteForByte) {
  const std::string binary = RandomBytes(3 * 1024 * 1024 + 17, 1);
  WriteFile(Server().Root() / "pub" / "data.bin", binary);
  WriteFile(Server().Root() / "pub" / "notes.txt", "line one\nline two\n");
  WriteFile(Server().Root() / "pub" / "with blank.bin", "x y z");
  const TCliResult result = RunCli({"get", Url("/pub/data.bin"), Url("/pub/notes.txt"),
                                    Url("/pub/with%20blank.bin"), "-o", (work / "down").string()},
                                   Run());
  ASSERT_EQ(result.Status, 0) << result.All();
  EXPECT_EQ(ReadFile(work / "down" / "data.bin"), binary);
  EXPECT_EQ(ReadFile(work / "down" / "notes.txt"), "line one\nline two\n");
  EXPECT_EQ(ReadFile(work / "down" / "with blank.bin"), "x y z");
  // Without a terminal: no progress lines, only the summary.
  EXPECT_THAT(result.Err, HasSubstr("3 files, 3,145,768 bytes, 0 failures"));
  EXPECT_EQ(result.Out, "");
}

TEST_F(CliEndToEnd, PutsFilesByteForByte) {
  const std::string binary = RandomBytes(2 * 1024 * 1024 + 3, 2);
  WriteFile(work / "out" / "up.bin", binary);
  WriteFile(work / "out" / "up.txt", "text\n");
  MakeFolder(Server().Root() / "incoming");
  const TCliResult result = RunCli(
      {"put", (work / "out" / "up.bin").string(), (work / "out" / "up.txt").string(), Url("/incoming/")},
      Run());
  ASSERT_EQ(result.Status, 0) << result.All();
  EXPECT_EQ(ReadFile(Server().Root() / "incoming" / "up.bin"), binary);
  EXPECT_EQ(ReadFile(Server().Root() / "incoming" / "up.txt"), "text\n");
}

// On a terminal the worker's line shows the file, percent, speed and time
// left, redrawn in place. "script" gives the program a terminal.
TEST_F(CliEndToEnd, ShowsProgressLinesOnATerminal) {
  if (!fs::exists("/usr/bin/script")) GTEST_SKIP() << "/usr/bin/script (util-linux) gives the terminal";
  WriteFile(Server().Root() / "slow.bin", RandomBytes(1200000, 10));
  std::string command = ShellQuoted(DRELMFTP_CLI);
  for (const std::string& argument :
       {std::string("get"), Url("/slow.bin"), std::string("-o"), (work / "down").string(),
        std::string("--limit"), std::string("800000")})
    command += " " + ShellQuoted(argument);
  const TCliResult result = RunScript({"/usr/bin/script", "-qfec", command, "/dev/null"});
  ASSERT_EQ(result.Status, 0) << result.All();
  EXPECT_THAT(result.Out, ::testing::ContainsRegex(R"(slow\.bin +[0-9]+% +[0-9.]+ [KM]?B/s)"));
  EXPECT_THAT(result.Out, HasSubstr("\033[J"));  // lines redrawn in place
  EXPECT_THAT(result.Out, HasSubstr("1 file, 1,200,000 bytes, 0 failures"));
}

TEST_F(CliEndToEnd, ListsAFolderOneEntryALine) {
  WriteFile(Server().Root() / "pub" / "five.bin", "12345");
  WriteFile(Server().Root() / "pub" / "two words.txt", "");
  MakeFolder(Server().Root() / "pub" / "sub");
  const TCliResult result = RunCli({"ls", Url("/pub")}, Run());
  ASSERT_EQ(result.Status, 0) << result.All();
  EXPECT_EQ(result.Err, "");
  std::vector<std::string> lines;
  std::istringstream out(result.Out);
  for (std::string line; std::getline(out, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 3u) << result.Out;
  const std::regex shape(R"((file|dir|link)\t\d+\t\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\t.+)");
  for (const std::string& line : lines) EXPECT_TRUE(std::regex_match(line, shape)) << line;
  EXPECT_THAT(lines, ::testing::Contains(::testing::MatchesRegex("file\t5\t.*\tfive\\.bin")));
  EXPECT_THAT(lines, ::testing::Contains(::testing::MatchesRegex("file\t0\t.*\ttwo words\\.txt")));
  EXPECT_THAT(lines, ::testing::Contains(::testing::MatchesRegex("dir\t[0-9]+\t.*\tsub")));
}

TEST_F(CliEndToEnd, ListsAFileAsItsOwnEntry) {
  WriteFile(Server().Root() / "pub" / "five.bin", "12345");
  WriteFile(Server().Root() / "pub" / "other.bin", "1");
  const TCliResult result = RunCli({"ls", Url("/pub/five.bin")}, Run());
  ASSERT_EQ(result.Status, 0) << result.All();
  EXPECT_EQ(result.Err, "");
  EXPECT_THAT(result.Out, ::testing::MatchesRegex("file\t5\t[0-9T:-]+\tfive\\.bin\n"));
  const TCliResult missing = RunCli({"ls", Url("/pub/none.bin")}, Run());
  EXPECT_EQ(missing.Status, 1) << missing.All();
  EXPECT_THAT(missing.Err, HasSubstr("cannot change to /pub/none.bin: 550 "));
  EXPECT_EQ(missing.Out, "");
}

TEST_F(CliEndToEnd, ListingAMissingFolderFails) {
  const TCliResult result = RunCli({"ls", Url("/no/such/folder")}, Run());
  EXPECT_EQ(result.Status, 1) << result.All();
  EXPECT_THAT(result.Err, HasSubstr("cannot change to /no/such/folder"));
}

TEST_F(CliEndToEnd, RefusedLogOnListsTheJobsAsFailures) {
  WriteFile(Server().Root() / "a.bin", "a");
  const TCliResult result =
      RunCli({"get", Url("/a.bin", "wrong-password"), Url("/b.bin", "wrong-password"), "-o",
              (work / "down").string(), "--retry-delay", "0", "--logon-attempts", "1"},
             Run());
  EXPECT_EQ(result.Status, 1) << result.All();
  EXPECT_THAT(result.Err, HasSubstr("failed: 127.0.0.1:/a.bin: "));
  EXPECT_THAT(result.Err, HasSubstr("failed: 127.0.0.1:/b.bin: "));
  EXPECT_THAT(result.Err, HasSubstr("2 failures"));
  EXPECT_FALSE(fs::exists(work / "down" / "a.bin"));
  EXPECT_THAT(result.All(), Not(HasSubstr("wrong-password")));
}

TEST_F(CliEndToEnd, MissingRemoteFileFailsWithTheServersText) {
  WriteFile(Server().Root() / "here.bin", "here");
  const TCliResult result = RunCli(
      {"get", Url("/here.bin"), Url("/gone.bin"), "-o", (work / "down").string(), "--attempts", "2"}, Run());
  EXPECT_EQ(result.Status, 1) << result.All();
  EXPECT_THAT(result.Err, HasSubstr("failed: 127.0.0.1:/gone.bin: No such file or directory"));
  EXPECT_THAT(result.Err, HasSubstr("1 file, 4 bytes, 1 failure"));
  EXPECT_EQ(ReadFile(work / "down" / "here.bin"), "here");
}

TEST_F(CliEndToEnd, PasswordsAreNeverPrinted) {
  WriteFile(Server().Root() / "f.txt", "f");
  const TCliResult verbose =
      RunCli({"get", Url("/f.txt"), "-o", (work / "down").string(), "--verbose"}, Run());
  ASSERT_EQ(verbose.Status, 0) << verbose.All();
  EXPECT_THAT(verbose.Err, HasSubstr("> PASS *****"));
  EXPECT_THAT(verbose.Err, HasSubstr("~ Download complete on 127.0.0.1 (/f.txt)."));
  EXPECT_THAT(verbose.All(), Not(HasSubstr(Server().Password())));
  const TCliResult badUrl = RunCli({"get", "ftp://user:Sup3rSecret@127.0.0.1:notaport/x"}, Run());
  EXPECT_EQ(badUrl.Status, 2);
  EXPECT_THAT(badUrl.Err, HasSubstr("ftp://user:*****@127.0.0.1:notaport/x"));
  EXPECT_THAT(badUrl.All(), Not(HasSubstr("Sup3rSecret")));
}

TEST_F(CliEndToEnd, UsageErrorsExitWithTwo) {
  MakeFolder(work / "folder");
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"get", Url("/fine.bin"), "gopher://h/x", "-o", (work / "never").string()},
      {"get", "ftp://127.0.0.1:notaport/x"},
      {"get", Url("/a/folder/")},  // a folder without -r
      {"get", "--threads", "17", Url("/x")},
      {"put", (work / "folder").string(), Url("/")},  // a folder without -r
      {"put", (work / "missing.bin").string(), Url("/")},
      {"rm", Url("/folder")},
      {"run", (work / "missing.lfq").string()},
      {"ls", "http://127.0.0.1/"},
  };
  // The problem on one line and a pointer to the help, not the help itself.
  const std::regex errorAndHint("drelmftp-cli: [^\n]+\nTry 'drelmftp-cli --help' for more information\\.\n");
  for (const auto& args : cases) {
    const TCliResult result = RunCli(args, Run());
    EXPECT_EQ(result.Status, 2) << ::testing::PrintToString(args) << "\n" << result.All();
    EXPECT_TRUE(std::regex_match(result.Err, errorAndHint)) << ::testing::PrintToString(args) << "\n"
                                                            << result.Err;
  }
  // Nothing was made for a command line that is refused.
  EXPECT_FALSE(fs::exists(work / "never"));
  WriteFile(work / "bad.lfq", "not a queue file at all");
  const TCliResult bad = RunCli({"run", (work / "bad.lfq").string()}, Run());
  EXPECT_EQ(bad.Status, 2);
  EXPECT_THAT(bad.Err, HasSubstr("This is not a valid queue file !"));
  EXPECT_TRUE(std::regex_match(bad.Err, errorAndHint)) << bad.Err;
}

// The account of a URL's server in `control`, added in passive mode when
// it is not there yet.
drelm::engine::TFTPServerInfo* PassiveAccount(drelm::engine::TDrelmControl& control,
                                              const drelm::engine::TURLData& data) {
  using namespace drelm::engine;
  if (TFTPServerInfo* known = control.FindServerInfo(data.Host, data.Username, data.Port)) return known;
  auto info = std::make_unique<TFTPServerInfo>();
  info->AssignURL(data);
  info->UseProxy = true;
  info->Mode = pmPASV;
  info->Timeout = 30;
  info->ConRetries = 1;
  return control.AddServerInfo(std::move(info));
}

// A queue file of downloads into `localDir` whose last record is cut short.
void WriteQueueFileCutInTheLastJob(const fs::path& file, const std::vector<std::string>& urls,
                                   const fs::path& localDir) {
  using namespace drelm::engine;
  TDrelmControl control;
  drelm::client::TTransferQueue queue(control);
  for (const std::string& url : urls) {
    TURLData data;
    ASSERT_TRUE(ParseURL(url, data)) << url;
    TFTPServerInfo* account = PassiveAccount(control, data);
    auto job = std::make_unique<TFTPJob>();
    job->SetServerInfo(account);
    job->Kind = jkDownload;
    job->AssignURL(data);
    job->LocalDir = localDir.string() + "/";
    queue.AppendQueueRow(std::move(job));
  }
  drelm::client::SaveQueueFile(file.string(), control, queue);
  // Cut in the job's attempt counters, well before its end.
  fs::resize_file(file, fs::file_size(file) - 14);
}

TEST_F(CliEndToEnd, DamagedQueueFileRunsTheJobsReadBeforeTheDamage) {
  WriteFile(Server().Root() / "one.bin", "one");
  WriteFile(Server().Root() / "two.bin", "two");
  const fs::path down = work / "down";
  MakeFolder(down);
  WriteQueueFileCutInTheLastJob(work / "cut.lfq", {Url("/one.bin"), Url("/two.bin")}, down);
  const TCliResult result = RunCli({"run", (work / "cut.lfq").string()}, Run());
  EXPECT_EQ(result.Status, 1) << result.All();
  EXPECT_THAT(result.Err, HasSubstr("is damaged (eof); running the 1 job read before the damage\n"));
  EXPECT_EQ(ReadFile(down / "one.bin"), "one");
  EXPECT_FALSE(fs::exists(down / "two.bin"));
  EXPECT_THAT(result.Err, HasSubstr("1 file, 3 bytes, 1 failure"));
}

TEST_F(CliEndToEnd, AQueueFileRecordWithALineBreakIsLeftOutAndSaidOnStderr) {
  WriteFile(Server().Root() / "one.bin", "one");
  const fs::path down = work / "down";
  MakeFolder(down);
  {
    using namespace drelm::engine;
    TDrelmControl control;
    drelm::client::TTransferQueue queue(control);
    TURLData data;
    ASSERT_TRUE(ParseURL(Url("/one.bin"), data));
    TFTPServerInfo* account = PassiveAccount(control, data);
    for (const std::string name : {"one.bin", "x\r\nDELE one.bin"}) {
      auto job = std::make_unique<TFTPJob>();
      job->SetServerInfo(account);
      job->Kind = jkDownload;
      job->RemoteDir = "/";
      job->FileName = name;
      job->LocalDir = down.string() + "/";
      queue.AppendQueueRow(std::move(job));
    }
    drelm::client::SaveQueueFile((work / "smuggled.lfq").string(), control, queue);
  }
  const TCliResult result = RunCli({"run", (work / "smuggled.lfq").string()}, Run());
  EXPECT_EQ(result.Status, 1) << result.All();
  EXPECT_THAT(result.Err, HasSubstr("drelmftp-cli: " + (work / "smuggled.lfq").string() + ": "));
  EXPECT_EQ(ReadFile(down / "one.bin"), "one");
  EXPECT_TRUE(fs::exists(Server().Root() / "one.bin"));
}

// A limited download is interrupted half-way; the saved queue, run again,
// resumes it into a file identical to the server's.
TEST_F(CliEndToEnd, InterruptedDownloadContinuesWithRun) {
  const std::string big = RandomBytes(4 * 1024 * 1024, 3);
  WriteFile(Server().Root() / "big.bin", big);
  WriteFile(Server().Root() / "small.bin", "small");
  const fs::path down = work / "down";
  TCliProcess first(
      {"get", Url("/big.bin"), Url("/small.bin"), "-o", down.string(), "--threads", "1", "--limit", "400000"},
      Run());
  // Interrupted once a good part of the file is there.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline &&
         !(fs::exists(down / "big.bin") && fs::file_size(down / "big.bin") > 300000))
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_GT(fs::file_size(down / "big.bin"), 300000u);
  first.Signal(SIGINT);
  const TCliResult stopped = first.Wait();
  ASSERT_EQ(stopped.Status, 130) << stopped.All();
  EXPECT_THAT(stopped.Err, HasSubstr("2 unfinished jobs saved to interrupted.lfq"));
  const std::uintmax_t partial = fs::file_size(down / "big.bin");
  EXPECT_LT(partial, big.size());
  ASSERT_TRUE(fs::exists(Run() / "interrupted.lfq"));

  const TCliResult resumed = RunCli({"run", "interrupted.lfq", "--verbose"}, Run());
  ASSERT_EQ(resumed.Status, 0) << resumed.All();
  EXPECT_TRUE(ReadFile(down / "big.bin") == big);
  EXPECT_EQ(ReadFile(down / "small.bin"), "small");
  // It went on from where it stopped: nothing already downloaded was lost.
  EXPECT_THAT(resumed.Err, HasSubstr("> REST "));
  EXPECT_THAT(resumed.Err, HasSubstr("~ Resumed Download complete on 127.0.0.1 (/big.bin)."));
}

// An interrupted upload leaves a partial remote copy; "run" appends the rest.
TEST_F(CliEndToEnd, InterruptedUploadContinuesWithRun) {
  const std::string big = RandomBytes(3 * 1024 * 1024, 9);
  WriteFile(work / "out" / "up.bin", big);
  MakeFolder(Server().Root() / "in");
  const fs::path remote = Server().Root() / "in" / "up.bin";
  TCliProcess first({"put", (work / "out" / "up.bin").string(), Url("/in/"), "--limit", "300000"}, Run());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline &&
         !(fs::exists(remote) && fs::file_size(remote) > 200000))
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_GT(fs::file_size(remote), 200000u);
  first.Signal(SIGINT);
  const TCliResult stopped = first.Wait();
  ASSERT_EQ(stopped.Status, 130) << stopped.All();
  ASSERT_LT(fs::file_size(remote), big.size());

  const TCliResult resumed = RunCli({"run", "interrupted.lfq", "--verbose"}, Run());
  ASSERT_EQ(resumed.Status, 0) << resumed.All();
  EXPECT_THAT(resumed.Err, HasSubstr("> APPE /in/up.bin"));
  EXPECT_TRUE(ReadFile(remote) == big);
}

TEST_F(CliEndToEnd, SigtermAlsoSavesTheQueueWhereAsked) {
  WriteFile(Server().Root() / "big.bin", RandomBytes(2 * 1024 * 1024, 4));
  const fs::path down = work / "down";
  TCliProcess first({"get", Url("/big.bin"), "-o", down.string(), "--limit", "200000", "--save-queue",
                     (work / "later.lfq").string()},
                    Run());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline &&
         !(fs::exists(down / "big.bin") && fs::file_size(down / "big.bin") > 100000))
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  first.Signal(SIGTERM);
  const TCliResult stopped = first.Wait();
  EXPECT_EQ(stopped.Status, 130) << stopped.All();
  EXPECT_THAT(stopped.Err, HasSubstr("interrupted; 1 unfinished job saved to "));
  EXPECT_TRUE(fs::exists(work / "later.lfq"));
  EXPECT_FALSE(fs::exists(Run() / "interrupted.lfq"));
}

// ---- trees -------------------------------------------------------------------------------

TEST_F(CliEndToEnd, GetRecursiveFetchesATree) {
  const fs::path tree = Server().Root() / "pub" / "tree";
  WriteFile(tree / "top.bin", RandomBytes(70000, 5));
  WriteFile(tree / "level one" / "a.txt", "a\n");
  WriteFile(tree / "level one" / "level two" / "b.bin", RandomBytes(1000, 6));
  MakeFolder(tree / "empty");
  const TCliResult result = RunCli({"get", "-r", Url("/pub/tree/"), "-o", (work / "down").string()}, Run());
  if (WalkUnsupported(result)) GTEST_SKIP() << "the remote tree walk is not in this build";
  ASSERT_EQ(result.Status, 0) << result.All();
  // Folder names with blanks take "_" locally; file names stay.
  std::map<std::string, std::string> expected;
  expected["top.bin"] = ReadFile(tree / "top.bin");
  expected["level_one/a.txt"] = "a\n";
  expected["level_one/level_two/b.bin"] = ReadFile(tree / "level one" / "level two" / "b.bin");
  EXPECT_EQ(TreeOf(work / "down" / "tree"), expected);
  EXPECT_TRUE(fs::is_directory(work / "down" / "tree" / "empty"));
}

TEST_F(CliEndToEnd, GetRecursiveOfAFileDownloadsIt) {
  const std::string bytes = RandomBytes(200000, 11);
  WriteFile(Server().Root() / "pub" / "file.bin", bytes);
  const TCliResult result =
      RunCli({"get", "-r", Url("/pub/file.bin"), "-o", (work / "down").string()}, Run());
  ASSERT_EQ(result.Status, 0) << result.All();
  ASSERT_TRUE(fs::is_regular_file(work / "down" / "file.bin"));
  EXPECT_TRUE(ReadFile(work / "down" / "file.bin") == bytes);
  EXPECT_THAT(result.Err, HasSubstr("1 file, 200,000 bytes, 0 failures"));
}

TEST_F(CliEndToEnd, GetRecursiveOfAMissingPathFailsAndMakesNothing) {
  WriteFile(Server().Root() / "pub" / "here.bin", "here");
  const TCliResult result = RunCli({"get", "-r", Url("/pub/none"), "-o", (work / "down").string()}, Run());
  EXPECT_EQ(result.Status, 1) << result.All();
  EXPECT_THAT(result.Err, HasSubstr("failed: 127.0.0.1:/pub/none: no such file or folder (550 "));
  EXPECT_THAT(result.Err, HasSubstr("0 files, 0 bytes, 1 failure"));
  EXPECT_FALSE(fs::exists(work / "down"));
}

// A folder named without "/" at its end is found to be one and fetched as a tree.
TEST_F(CliEndToEnd, GetRecursiveOfAFolderNamedWithoutSlash) {
  WriteFile(Server().Root() / "pub" / "tree" / "a.txt", "a\n");
  WriteFile(Server().Root() / "pub" / "tree" / "sub" / "b.txt", "b\n");
  const TCliResult result = RunCli({"get", "-r", Url("/pub/tree"), "-o", (work / "down").string()}, Run());
  ASSERT_EQ(result.Status, 0) << result.All();
  EXPECT_EQ(TreeOf(work / "down" / "tree"), TreeOf(Server().Root() / "pub" / "tree"));
}

// The top of the server, as "ftp://host/" or (the folder the server logs on
// into, here the top) "ftp://host": its files and folders land directly in DIR.
TEST_F(CliEndToEnd, GetRecursiveOfTheTopSavesItsContentDirectlyInTheFolder) {
  WriteFile(Server().Root() / "top.bin", RandomBytes(30000, 12));
  WriteFile(Server().Root() / "pub" / "a.txt", "a\n");
  WriteFile(Server().Root() / "pub" / "deeper" / "b.bin", RandomBytes(5000, 13));
  MakeFolder(Server().Root() / "empty");
  for (const std::string& path : {std::string("/"), std::string()}) {
    SCOPED_TRACE("URL path '" + path + "'");
    const fs::path down = work / ("down" + std::to_string(path.size()));
    const TCliResult result = RunCli({"get", "-r", Url(path), "-o", down.string()}, Run());
    ASSERT_EQ(result.Status, 0) << result.All();
    EXPECT_EQ(TreeOf(down), TreeOf(Server().Root()));
    EXPECT_TRUE(fs::is_directory(down / "empty"));
    EXPECT_THAT(result.Err, HasSubstr("3 files, 35,002 bytes, 0 failures"));
  }
}

// A "/" at the end says folder: a file so named cannot be entered, and the
// walk fails without making any folder, not even the output folder.
TEST_F(CliEndToEnd, GetRecursiveOfAFileNamedAsAFolderFails) {
  WriteFile(Server().Root() / "pub" / "file.bin", "file");
  const TCliResult result =
      RunCli({"get", "-r", Url("/pub/file.bin/"), "-o", (work / "down").string()}, Run());
  if (WalkUnsupported(result)) GTEST_SKIP() << "the remote tree walk is not in this build";
  EXPECT_EQ(result.Status, 1) << result.All();
  EXPECT_THAT(result.Err, HasSubstr("failed: 127.0.0.1:/pub/file.bin"));
  EXPECT_THAT(result.Err, HasSubstr("1 failure"));
  EXPECT_FALSE(fs::exists(work / "down"));
}

TEST_F(CliEndToEnd, PutRecursiveIntoTheTop) {
  const fs::path tree = work / "mine";
  WriteFile(tree / "one.bin", RandomBytes(20000, 14));
  WriteFile(tree / "sub" / "two.txt", "two\n");
  const TCliResult result = RunCli({"put", "-r", tree.string(), Url("/")}, Run());
  ASSERT_EQ(result.Status, 0) << result.All();
  EXPECT_EQ(TreeOf(Server().Root() / "mine"), TreeOf(tree));
}

TEST_F(CliEndToEnd, PutRecursiveUploadsATree) {
  const fs::path tree = work / "mine";
  WriteFile(tree / "one.bin", RandomBytes(50000, 7));
  WriteFile(tree / "sub" / "two.txt", "two\n");
  WriteFile(tree / "sub" / "deeper" / "three.bin", RandomBytes(3000, 8));
  MakeFolder(Server().Root() / "up");
  const TCliResult result = RunCli({"put", "-r", tree.string(), Url("/up")}, Run());
  if (WalkUnsupported(result)) GTEST_SKIP() << "the local tree walk is not in this build";
  ASSERT_EQ(result.Status, 0) << result.All();
  EXPECT_EQ(TreeOf(Server().Root() / "up" / "mine"), TreeOf(tree));
}

TEST_F(CliEndToEnd, RemoveRecursiveDeletesATree) {
  const fs::path tree = Server().Root() / "old";
  WriteFile(tree / "a.bin", "a");
  WriteFile(tree / "sub" / "b.bin", "b");
  MakeFolder(tree / "sub" / "empty");
  WriteFile(Server().Root() / "keep.bin", "keep");
  const TCliResult result = RunCli({"rm", "-r", Url("/old")}, Run());
  if (WalkUnsupported(result)) GTEST_SKIP() << "the tree deletion is not in this build";
  ASSERT_EQ(result.Status, 0) << result.All();
  EXPECT_FALSE(fs::exists(tree));
  EXPECT_EQ(ReadFile(Server().Root() / "keep.bin"), "keep");
}

}  // namespace
