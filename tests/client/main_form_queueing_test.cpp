// Queueing transfers from the main window: the selected rows of either pane
// become jobs of the main connection's server, drags between the panes and
// files dropped from the desktop queue the same way, and the keys and
// buttons of the queue and the failure list act on their selected rows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <map>

#include "client/pane_sort.h"
#include "client/transfer_queue.h"
#include "engine/ftp_job.h"
#include "engine/job_kinds.h"
#include "engine/server_info.h"
#include "engine/worker.h"
#include "engine/worker_state.h"
#include "tests/client/browsing_harness.h"
#include "tests/client/queue_harness.h"

using namespace drelm::client;
using namespace drelm::client::test;
using drelm::engine::jfAscii;
using drelm::engine::jfBinary;
using drelm::engine::jfNoResume;
using drelm::engine::jkDownload;
using drelm::engine::jkExplore;
using drelm::engine::jkLocExplore;
using drelm::engine::jkUpload;
using drelm::engine::TFTPJob;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

namespace {

// What a queued job says, in one comparable line.
struct TJobLine {
  // These are the job fields the tests compare. The defaulted == and the operator<< below let
  // gmock matchers compare lines and print them on a mismatch.
  int Kind;
  std::string LocalDir;
  std::string RemoteDir;
  std::string FileName;
  std::int64_t Size;
  int Flags;
  int MaxAttempts;
  bool operator==(const TJobLine&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TJobLine& line) {
  return out << "{kind " << line.Kind << ", " << line.LocalDir << " | " << line.RemoteDir << " | "
             << line.FileName << ", size " << line.Size << ", flags " << line.Flags << ", attempts "
             << line.MaxAttempts << "}";
}

// The fixture keeps a separate temporary folder for the local pane, so tests can create files and
// pipes without touching the browsing harness's tree.
class Queueing : public TBrowsingTest {
 protected:
  TTempFolder local{"drelm-queueing"};

  std::string LocalDir() const { return local.Path().string() + "/"; }
  // Writes size bytes of 'x' in binary mode, so the file's size is exactly the number the queued
  // job should carry.
  void WriteFile(const std::string& name, std::size_t size) {
    std::ofstream(local / name, std::ios::binary) << std::string(size, 'x');
  }
  std::vector<TJobLine> Jobs(const TMainForm& form) const {
    std::vector<TJobLine> lines;
    for (int i = 0; i < form.Queue().Count(); ++i) {
      const TFTPJob& job = form.Queue().Job(i);
      lines.push_back(
          {job.Kind, job.LocalDir, job.RemoteDir, job.FileName, job.Size, job.Flags, job.MaxAttempts});
    }
    return lines;
  }
  // Selects these rows of a pane as the user would (by name).
  void Select(TMainForm& form, TPaneModel& pane, const std::vector<std::string>& names) {
    std::vector<int> rows;
    for (const std::string& name : names) {
      const int row = pane.FindName(name);
      ASSERT_GE(row, 0) << name;
      rows.push_back(row);
    }
    // The last chosen row becomes the focused one, and -1 is passed when nothing is chosen.
    pane.ViewSelected(rows, rows.empty() ? -1 : rows.back());
    // The click lets the form react to the new selection as it would after a user's click. The
    // tests then check button states that follow from it.
    form.ListClick(&pane == &form.RemotePane() ? main_names::kRemoteList : main_names::kLocalList);
  }
  std::vector<std::string> SelectedNames(TPaneModel& pane) {
    std::vector<std::string> names;
    for (int row : pane.SelectedRows()) names.push_back(pane.Text(row, 0));
    return names;
  }
  TMainForm& ConnectedIn(const std::string& remoteDir) {
    TMainForm& form = Connected();
    // The jobs stay queued, where the tests look at them.
    form.SetQueueProcessing(false);
    // The main connection takes a new directory only while it is idle.
    EXPECT_TRUE(
        Wait([&] { return form.DrelmControl1.MainThread()->Progress().State == drelm::engine::wsIdle; }));
    // The tests wait until panel 3 shows the folder and the listing timer has stopped, so that the
    // remote pane is filled before they read it.
    form.DrelmControl1.ChangeDir(remoteDir);
    EXPECT_TRUE(Wait([&] { return Panel(3) == remoteDir && !form.DirListTimerRunning(); }));
    form.ChangeLocalDir(LocalDir());
    return form;
  }
};

// This test uses 7 attempts and has the resume button down, which adds jfNoResume to every job.
// ".." is skipped, "sub" becomes a remote walk (jkExplore) carrying its listed size, and the two
// files become downloads. Each job uses the main connection's server info and the pane entry's
// date.
TEST_F(Queueing, TheRemoteSelectionBecomesDownloadsAndRemoteWalks) {
  TMainForm& form = ConnectedIn("/pub/");
  form.SetAttemptsSpinner(7);
  form.Click(main_names::kResumeButton);  // down: no resuming
  Select(form, form.RemotePane(), {"..", "sub", "big.iso", "small.zip"});
  ASSERT_TRUE(form.Enabled(main_names::kDownloadButton));
  const std::int64_t subSize = form.RemotePane().Entry(form.RemotePane().FindName("sub"))->Size;

  form.Click(main_names::kDownloadButton);

  EXPECT_THAT(
      Jobs(form),
      ElementsAre(TJobLine{jkExplore, LocalDir(), "/pub/", "sub", subSize, jfNoResume | jfBinary, 7},
                  TJobLine{jkDownload, LocalDir(), "/pub/", "big.iso", 9000, jfNoResume | jfBinary, 7},
                  TJobLine{jkDownload, LocalDir(), "/pub/", "small.zip", 10, jfNoResume | jfBinary, 7}));
  for (int i = 0; i < form.Queue().Count(); ++i)
    EXPECT_EQ(form.Queue().Job(i).ServerInfo(), form.DrelmControl1.ServerInfo());
  const int bigRow = form.RemotePane().FindName("big.iso");
  EXPECT_EQ(form.Queue().Job(1).Date, form.RemotePane().Entry(bigRow)->Date);
  EXPECT_TRUE(SelectedNames(form.RemotePane()).empty()) << "queued rows are deselected";
  EXPECT_FALSE(form.Enabled(main_names::kDownloadButton)) << "nothing selected any more";
  EXPECT_EQ(Panel(0), "3 Items queued.");
  EXPECT_EQ(form.DrelmControl1.ThreadCount(), 1) << "processing is off: only the main connection runs";
}

// The link "latest" is not queued and stays selected, while the queued rows are deselected. With
// the resume button up, readme.txt is an ASCII download without jfNoResume, and both jobs get the
// default 3 attempts.
TEST_F(Queueing, LinksStayBehindSelectedAndTheMenuItemQueuesToo) {
  TMainForm& form = ConnectedIn("/");
  Select(form, form.RemotePane(), {"pub", "latest", "readme.txt"});
  const std::int64_t pubSize = form.RemotePane().Entry(form.RemotePane().FindName("pub"))->Size;
  form.Click(main_names::kDownloadFilesItem);
  EXPECT_THAT(Jobs(form), ElementsAre(TJobLine{jkExplore, LocalDir(), "/", "pub", pubSize, jfBinary, 3},
                                      TJobLine{jkDownload, LocalDir(), "/", "readme.txt", 120, jfAscii, 3}));
  EXPECT_THAT(SelectedNames(form.RemotePane()), ElementsAre("latest"));
}

// Both popup items are disabled until their pane has a selection. The expected flags differ by
// direction: the download lacks jfNoResume, while the upload of up.bin, which has no remote file
// of the same name, carries it.
TEST_F(Queueing, ThePanePopupItemsQueueTheirPanesSelectionAndNeedOne) {
  WriteFile("up.bin", 4);
  TMainForm& form = ConnectedIn("/pub/");
  form.RemoteMenuPopup();
  form.LocalMenuPopup();
  EXPECT_FALSE(form.Enabled(main_names::kRemotePopupDownloadItem)) << "nothing selected";
  EXPECT_FALSE(form.Enabled(main_names::kLocalPopupUploadItem));

  Select(form, form.RemotePane(), {"big.iso"});
  form.RemoteMenuPopup();
  ASSERT_TRUE(form.Enabled(main_names::kRemotePopupDownloadItem));
  EXPECT_EQ(form.Element(main_names::kRemotePopupDownloadItem).Caption, "Download Selected");
  form.Click(main_names::kRemotePopupDownloadItem);
  Select(form, form.LocalPane(), {"up.bin"});
  form.LocalMenuPopup();
  ASSERT_TRUE(form.Enabled(main_names::kLocalPopupUploadItem));
  EXPECT_EQ(form.Element(main_names::kLocalPopupUploadItem).Caption, "Upload Files");
  form.Click(main_names::kLocalPopupUploadItem);

  EXPECT_THAT(Jobs(form),
              ElementsAre(TJobLine{jkDownload, LocalDir(), "/pub/", "big.iso", 9000, jfBinary, 3},
                          TJobLine{jkUpload, LocalDir(), "/pub/", "up.bin", 4, jfNoResume | jfBinary, 3}));
  EXPECT_EQ(Panel(0), "2 Items queued.");
}

// README.TXT matches the remote readme.txt when letter case is ignored. So its upload lacks
// jfNoResume and takes the remote file's date, while new.bin keeps its own date and gets
// jfNoResume. The folder "site" becomes a local walk (jkLocExplore).
TEST_F(Queueing, TheLocalSelectionBecomesUploadsThatTakeTheRemoteDateOfTheSameName) {
  WriteFile("README.TXT", 5);  // the remote readme.txt, in other letters
  WriteFile("new.bin", 3);
  std::filesystem::create_directory(local / "site");
  TMainForm& form = ConnectedIn("/");
  Select(form, form.LocalPane(), {"README.TXT", "new.bin", "site"});
  ASSERT_TRUE(form.Enabled(main_names::kUploadButton));

  TPaneModel& pane = form.LocalPane();
  const std::int64_t siteSize = pane.Entry(pane.FindName("site"))->Size;
  // The queue follows the pane's rows.
  std::vector<std::string> rowOrder;
  // Records the pane's row order without "..", so the queue's order can be compared with it after
  // UnorderedElementsAre has checked the contents.
  for (int row = 0; row < pane.RowCount(); ++row)
    if (pane.Text(row, 0) != "..") rowOrder.push_back(pane.Text(row, 0));
  form.Click(main_names::kUploadButton);

  EXPECT_THAT(Jobs(form),
              UnorderedElementsAre(
                  TJobLine{jkLocExplore, LocalDir(), "/", "site", siteSize, jfNoResume | jfBinary, 3},
                  TJobLine{jkUpload, LocalDir(), "/", "README.TXT", 5, jfAscii, 3},
                  TJobLine{jkUpload, LocalDir(), "/", "new.bin", 3, jfNoResume | jfBinary, 3}));
  std::vector<std::string> queued;
  for (const TJobLine& line : Jobs(form)) queued.push_back(line.FileName);
  EXPECT_EQ(queued, rowOrder);
  // Finds a queued job by name and falls back to job 0 when no job has that name.
  const auto job = [&](const std::string& name) -> const TFTPJob& {
    for (int i = 0; i < form.Queue().Count(); ++i)
      if (form.Queue().Job(i).FileName == name) return form.Queue().Job(i);
    return form.Queue().Job(0);
  };
  const drelm::engine::TDirListEntry* remoteReadme =
      form.RemotePane().Entry(form.RemotePane().FindName("readme.txt"));
  EXPECT_EQ(job("README.TXT").Date, remoteReadme->Date) << "the remote file's date, for the resume check";
  EXPECT_EQ(job("new.bin").Date, pane.Entry(pane.FindName("new.bin"))->Date);
  EXPECT_TRUE(SelectedNames(form.LocalPane()).empty());
  EXPECT_FALSE(form.Enabled(main_names::kUploadButton));
}

// A name holding "\r\n" is refused and logged in escaped form. The FIFO is neither a file nor a
// folder, so it is refused and logged too. Only fine.bin reaches the queue.
TEST_F(Queueing, LocalNamesWithLineBreaksAndPipesAreRefusedWithALogLine) {
  WriteFile("evil\r\nDELE x", 1);
  WriteFile("fine.bin", 1);
  ASSERT_EQ(::mkfifo((local / "pipe").c_str(), 0600), 0);
  TMainForm& form = ConnectedIn("/");
  Select(form, form.LocalPane(), {"evil\r\nDELE x", "fine.bin", "pipe"});
  form.UploadButtonClick();
  ASSERT_EQ(form.Queue().Count(), 1);
  EXPECT_EQ(form.Queue().Job(0).FileName, "fine.bin");
  EXPECT_TRUE(Logged("! \"evil\\r\\nDELE x\" holds a line break or a zero byte: not queued"));
  EXPECT_TRUE(Logged("! Not a file or a folder: " + LocalDir() + "pipe"));
}

// Without a main connection the upload button and both kinds of drop queue nothing, and the local
// selection is kept.
TEST_F(Queueing, NothingIsQueuedWithoutAMainConnection) {
  WriteFile("a.bin", 1);
  TMainForm& form = Start();
  form.ChangeLocalDir(LocalDir());
  Select(form, form.LocalPane(), {"a.bin"});
  form.UploadButtonClick();
  form.ListDrop(main_names::kRemoteList, main_names::kLocalList, {});
  form.ListDrop(main_names::kRemoteList, "", {LocalDir() + "a.bin"});
  EXPECT_EQ(form.Queue().Count(), 0);
  EXPECT_THAT(SelectedNames(form.LocalPane()), ElementsAre("a.bin"));
}

// Only a drag from one pane onto the other queues that pane's selection. A drop onto the same
// pane, or from a pane onto the queue list, queues nothing. LocalDir is filled into the expected
// lines per case before they are compared.
TEST_F(Queueing, DragsBetweenThePanesQueueTheSourcePanesSelection) {
  WriteFile("up.bin", 4);
  const struct {
    const char* Target;
    const char* Source;
    std::vector<TJobLine> Queued;
  } cases[] = {
      {main_names::kLocalList,
       main_names::kRemoteList,
       {{jkDownload, "", "/", "readme.txt", 120, jfAscii, 3}}},
      {main_names::kRemoteList,
       main_names::kLocalList,
       {{jkUpload, "", "/", "up.bin", 4, jfNoResume | jfBinary, 3}}},
      {main_names::kLocalList, main_names::kLocalList, {}},
      {main_names::kRemoteList, main_names::kRemoteList, {}},
      {main_names::kQueueList, main_names::kLocalList, {}},
  };
  TMainForm& form = ConnectedIn("/");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Source) + " onto " + c.Target);
    // Each case starts from an empty queue. Both panes are selected again each time, because a
    // drop that queues deselects its rows.
    form.Queue().ClearQueue();
    Select(form, form.RemotePane(), {"readme.txt"});
    Select(form, form.LocalPane(), {"up.bin"});
    form.ListDrop(c.Target, c.Source, {});
    std::vector<TJobLine> expected = c.Queued;
    for (TJobLine& line : expected) line.LocalDir = LocalDir();
    EXPECT_EQ(Jobs(form), expected);
  }
}

// Dropped paths are queued as uploads into "/pub/". "tree/" becomes a local walk named "tree" with
// size 0. The missing file is still queued with size 0 and is dated now. The FIFO is refused with
// a log line, and "/" adds no job, so exactly three jobs follow. Each job gets 2 attempts.
TEST_F(Queueing, FilesFromTheDesktopBecomeUploadsIntoTheRemoteFolder) {
  WriteFile("notes.txt", 11);
  std::filesystem::create_directories(local / "tree" / "inner");
  ASSERT_EQ(::mkfifo((local / "pipe").c_str(), 0600), 0);
  TMainForm& form = ConnectedIn("/pub/");
  form.SetAttemptsSpinner(2);
  const std::string missing = LocalDir() + "gone.bin";
  form.ListDrop(main_names::kRemoteList, "",
                {LocalDir() + "notes.txt", LocalDir() + "tree/", missing, LocalDir() + "pipe", "/"});
  EXPECT_THAT(Jobs(form), ElementsAre(TJobLine{jkUpload, LocalDir(), "/pub/", "notes.txt", 11, jfAscii, 2},
                                      TJobLine{jkLocExplore, LocalDir(), "/pub/", "tree", 0, jfBinary, 2},
                                      TJobLine{jkUpload, LocalDir(), "/pub/", "gone.bin", 0, jfBinary, 2}));
  struct stat info {};
  ASSERT_EQ(::stat((local / "notes.txt").c_str(), &info), 0);
  EXPECT_EQ(form.Queue().Job(0).Date, drelm::engine::UnixTimeToDateTime(info.st_mtime));
  // The missing file's date must lie within 1.0/24 of Now().
  EXPECT_NEAR(form.Queue().Job(2).Date, drelm::engine::Now(), 1.0 / 24)
      << "a file that cannot be read is dated now";
  EXPECT_TRUE(Logged("! Not a file or a folder: " + LocalDir() + "pipe"));
  EXPECT_EQ(Panel(0), "3 Items queued.");

  // Files dropped on the local pane are not for the queue.
  form.ListDrop(main_names::kLocalList, "", {LocalDir() + "notes.txt"});
  EXPECT_EQ(form.Queue().Count(), 3);
}

// The queue's and the failure list's own commands; no server is needed.
class QueueListCommands : public ::testing::Test {
 protected:
  // The form is created without any views. The account holds a taken thread reference, so queued
  // jobs never start a worker.
  QueueListCommands() {
    account = form.DrelmControl1.AddServerInfo([] {
      auto info = std::make_unique<drelm::engine::TFTPServerInfo>();
      info->Hostname = "a.example";
      info->Username = "anonymous";
      info->MaxLogin = 1;
      info->ThreadRefs = 1;  // taken: nothing is started
      return info;
    }());
  }
  // The queue and the failure list are cleared before the account's thread reference is released.
  ~QueueListCommands() override {
    form.Queue().ClearQueue();
    form.Queue().ClearFailures();
    account->ThreadRefs = 0;
  }
  // Queues a download job built from "/d/"+name and "/l/" with 3 attempts for each name. The queue
  // then lists the job under the bare name, while the failure list shows the "/d/" form.
  void Queue(const std::vector<std::string>& names) {
    for (const std::string& name : names)
      form.Queue().AppendQueueRow(
          drelm::testing::TQueueHarness::Job(account, jkDownload, "/d/" + name, "/l/", 3));
  }
  std::vector<std::string> Queued() const {
    std::vector<std::string> names;
    for (int i = 0; i < form.Queue().Count(); ++i) names.push_back(form.Queue().Job(i).FileName);
    return names;
  }
  std::vector<std::string> Failed() const {
    std::vector<std::string> names;
    for (int i = 0; i < form.Queue().FailureCount(); ++i) names.push_back(form.Queue().Failure(i).FileName);
    return names;
  }
  std::string Count() const { return form.Element(main_names::kStatusBar).Items.at(0); }
  // Every queued job moves to the failure list, last to first, as a server
  // that refuses each log-on takes them there.
  void FailAll() {
    form.Queue().RemoveFailedJobs = true;
    drelm::engine::TDrelm worker(account, &form.DrelmControl1);
    form.Queue().DrelmControl1JobNoLogin(worker);
  }

  // The form is declared before account, so it is built first, and the constructor's body can use
  // it.
  TMainForm form{TMainFormHost{}};
  drelm::engine::TFTPServerInfo* account = nullptr;
};

// With rows 0, 2 and 4 of a..e selected, Enter changes nothing. Delete removes a, c and e and
// leaves b and d. The status shows the count, the selection is cleared, and the account counts 2
// jobs.
TEST_F(QueueListCommands, DeleteRemovesExactlyTheSelectedQueueRows) {
  Queue({"a", "b", "c", "d", "e"});
  TListModel& model = *form.ListModel(main_names::kQueueList);
  model.ViewSelected({0, 2, 4}, 4);
  form.ListKeyUp(main_names::kQueueList, TListKey::Enter, false);
  EXPECT_EQ(form.Queue().Count(), 5) << "only Delete acts";
  form.ListKeyUp(main_names::kQueueList, TListKey::Delete, false);
  EXPECT_THAT(Queued(), ElementsAre("b", "d"));
  EXPECT_EQ(Count(), "2 Items queued.");
  EXPECT_EQ(model.SelectedCount(), 0);
  EXPECT_EQ(account->JobRefs, 2) << "the removed jobs let go of their account";

  form.Click(main_names::kClearQueueButton);
  EXPECT_TRUE(Queued().empty());
  EXPECT_EQ(Count(), "0 Items queued.");
}

// Each case builds the list a..f and drops the selection onto the target row. For example, rows
// {0,1} (a, b) dropped on row 3 (d) place a and b after d, which gives "cdabef". A missing target
// row, an empty selection, or another list as the source leaves the order as it was.
TEST_F(QueueListCommands, DraggingSelectedRowsOntoARowMovesTheirJobs) {
  const struct {
    const char* name;
    std::vector<int> selected;
    int target;
    const char* source;
    std::string order;
  } cases[] = {
      {"all above the target come after it", {0, 1}, 3, main_names::kQueueList, "cdabef"},
      {"all below the target come before it", {4, 5}, 1, main_names::kQueueList, "aefbcd"},
      {"both sides", {0, 4}, 2, main_names::kQueueList, "bceadf"},
      {"both sides, three rows", {0, 2, 5}, 3, main_names::kQueueList, "bdafce"},
      {"the target among the selected", {1, 2, 3}, 2, main_names::kQueueList, "abdcef"},
      {"a single row onto the first", {4}, 0, main_names::kQueueList, "eabcdf"},
      {"nothing selected", {}, 2, main_names::kQueueList, "abcdef"},
      {"no row under the point", {0, 1}, -1, main_names::kQueueList, "abcdef"},
      {"rows of another list", {0, 1}, 3, main_names::kLocalList, "abcdef"},
  };
  TListModel& model = *form.ListModel(main_names::kQueueList);
  for (const auto& c : cases) {
    form.Queue().ClearQueue();
    Queue({"a", "b", "c", "d", "e", "f"});
    std::map<std::string, const TFTPJob*> jobs;
    // Records each job's address before the drop, so the check below can tell that jobs were moved
    // rather than copied.
    for (int i = 0; i < form.Queue().Count(); ++i) jobs[form.Queue().Job(i).FileName] = &form.Queue().Job(i);
    model.ViewSelected(c.selected, c.selected.empty() ? -1 : c.selected.back());
    form.ListDrop(main_names::kQueueList, c.source, {}, c.target);
    std::string order;
    for (const std::string& name : Queued()) order += name.back();
    EXPECT_EQ(order, c.order) << c.name;
    ASSERT_EQ(form.Queue().Count(), 6) << c.name;
    for (int i = 0; i < form.Queue().Count(); ++i)
      EXPECT_EQ(&form.Queue().Job(i), jobs[form.Queue().Job(i).FileName]) << c.name << ": moved, not copied";
    // A drop on a row from the queue list itself clears the selection. Otherwise the selection is
    // kept, and its size is compared.
    const bool moved = c.target >= 0 && std::string_view(c.source) == main_names::kQueueList;
    EXPECT_EQ(model.SelectedCount(), moved ? 0 : static_cast<int>(c.selected.size())) << c.name;
  }
  // Six jobs were made at each rebuild and the earlier ones were cleared, so the count of 6 shows
  // the drops made or destroyed none.
  EXPECT_EQ(account->JobRefs, 6) << "no job was destroyed or made";
}

// FailAll moves the jobs last to first, so the failures read d, c, b, a. Resubmitting rows 1 and 3
// (c and a) handles row 3 first: a goes to the end of the queue, then c, each with its attempt set
// to 1. Deleting failure row 0 (d) leaves b. The account then counts 2 queued jobs plus 1 failure,
// which is 3.
TEST_F(QueueListCommands, FailureListButtonsAndDeleteActOnTheSelectedRows) {
  Queue({"a", "b", "c", "d"});
  FailAll();
  ASSERT_THAT(Failed(), ElementsAre("/d/d", "/d/c", "/d/b", "/d/a"));
  TListModel& failures = *form.ListModel(main_names::kFailureList);

  failures.ViewSelected({1, 3}, 3);
  form.Click(main_names::kResubmitButton);
  EXPECT_THAT(Failed(), ElementsAre("/d/d", "/d/b"));
  EXPECT_THAT(Queued(), ElementsAre("a", "c")) << "last to first, each to the end of the queue";
  EXPECT_EQ(form.Queue().Job(0).Attempt, 1);
  EXPECT_EQ(Count(), "2 Items queued.");

  failures.ViewSelected({0}, 0);
  form.ListKeyUp(main_names::kFailureList, TListKey::Delete, false);
  EXPECT_THAT(Failed(), ElementsAre("/d/b"));
  EXPECT_EQ(account->JobRefs, 3);

  form.Click(main_names::kClearFailuresButton);
  EXPECT_TRUE(Failed().empty());
  EXPECT_EQ(account->JobRefs, 2) << "only the queued jobs still count it";
}

}  // namespace
