// The queue and the failure list as list models of the main window: their
// texts, and how they follow the transfer queue (a batch is one announcement).
#include "client/queue_list_models.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "client/main_form.h"
#include "client/transfer_queue.h"
#include "engine/ftp_job.h"
#include "engine/job_kinds.h"
#include "engine/server_info.h"
#include "engine/worker.h"
#include "tests/client/list_mirror.h"
#include "tests/client/queue_harness.h"

using namespace drelm;
using namespace drelm::client;
using client::test::TListMirror;
using engine::TFTPJob;
using engine::TFTPServerInfo;
using ::testing::ElementsAre;

namespace {

// Texts holds the five column texts expected for a job with these numbers.
struct TQueueTextCase {
  std::int32_t Size;
  std::int32_t Attempt;
  std::int32_t MaxAttempts;
  std::vector<std::string> Texts;
};

// The cases show that size 0 uses the text passed in for an unknown size, 1023 bytes show "1 KB"
// and 1536 show "2 KB", large sizes get a thousands separator, and an attempt above the maximum is
// shown as it is ("4/3"); the fifth column is empty.
TEST(QueueListTexts, QueueRowsShowHostNameSizeInKBAndAttempts) {
  TFTPServerInfo info;
  info.Hostname = "files.example.org";
  const TQueueTextCase cases[] = {
      {0, 1, 3, {"files.example.org", "f.bin", "unknown", "1/3", ""}},
      {1023, 1, 1, {"files.example.org", "f.bin", "1 KB", "1/1", ""}},
      {1536, 2, 3, {"files.example.org", "f.bin", "2 KB", "2/3", ""}},
      {2048, 4, 3, {"files.example.org", "f.bin", "2 KB", "4/3", ""}},
      {5 * 1024 * 1024, 1, 50, {"files.example.org", "f.bin", "5,120 KB", "1/50", ""}},
  };
  for (const TQueueTextCase& c : cases) {
    TFTPJob job;
    job.SetServerInfo(&info);
    job.FileName = "f.bin";
    job.Size = c.Size;
    job.Attempt = c.Attempt;
    job.MaxAttempts = c.MaxAttempts;
    std::vector<std::string> texts;
    for (int column = 0; column < 5; ++column) texts.push_back(QueueRowText(job, column, "unknown"));
    EXPECT_EQ(texts, c.Texts) << c.Size;
    // The job lets go of the account before it is destroyed at the end of each round.
    job.SetServerInfo(nullptr);
  }
  TFTPJob orphan;
  EXPECT_EQ(QueueRowText(orphan, 0, "unknown"), "") << "a job without account has no host";
}

TEST(QueueListTexts, FailureRowsShowTheirFourColumns) {
  TFailureRow row;
  row.Server = "a.example";
  row.FileName = "/d/f.bin";
  row.FileSize = "4 KB";
  row.ErrorMsg = "550 No such file";
  row.Reason = "not shown";
  std::vector<std::string> texts;
  // Columns -1 and 4 lie outside the four shown and give empty text, and Reason appears in no
  // column.
  for (int column = -1; column < 5; ++column) texts.push_back(FailureRowText(row, column));
  EXPECT_THAT(texts, ElementsAre("", "a.example", "/d/f.bin", "4 KB", "550 No such file", ""));
}

// The window logic with its queue; nothing is started: every account's one
// log-on counts as taken.
class QueueListModels : public ::testing::Test {
 protected:
  // Each mirror follows one list model of the form, counting its inserts, removes, resets and
  // selection changes from attaching on.
  QueueListModels() {
    queueList = std::make_unique<TListMirror>(*form.ListModel(main_names::kQueueList));
    failureList = std::make_unique<TListMirror>(*form.ListModel(main_names::kFailureList));
    account = form.DrelmControl1.AddServerInfo([] {
      auto info = std::make_unique<TFTPServerInfo>();
      info->Hostname = "a.example";
      info->Username = "anonymous";
      info->MaxLogin = 1;
      info->ThreadRefs = 1;
      return info;
    }());
  }
  // Empties both lists and undoes the taken log-on set in the constructor before the form goes.
  ~QueueListModels() override {
    form.Queue().ClearQueue();
    form.Queue().ClearFailures();
    account->ThreadRefs = 0;
  }
  // Adds a download into "/tmp/" with the given size and attempt limit, at the end of the queue.
  void Append(const std::string& path, std::int32_t size = 0, std::int32_t maxAttempts = 1) {
    auto job = drelm::testing::TQueueHarness::Job(account, engine::jkDownload, path, "/tmp/", maxAttempts);
    job->Size = size;
    queue().AppendQueueRow(std::move(job));
  }
  TTransferQueue& queue() { return form.Queue(); }
  // The queue count is read from the status bar's first item.
  std::string StatusText() const { return form.Element(main_names::kStatusBar).Items.at(0); }
  std::vector<std::string> QueuedNames() {
    std::vector<std::string> names;
    for (int i = 0; i < queue().Count(); ++i) names.push_back(queue().Job(i).FileName);
    return names;
  }

  // The form is declared first, so it is destroyed last, after the mirrors that refer to its
  // models.
  TMainForm form{TMainFormHost{}};
  TFTPServerInfo* account = nullptr;
  std::unique_ptr<TListMirror> queueList;
  std::unique_ptr<TListMirror> failureList;
};

// Each single insertion is one insert for its mirror; the row inserted at the top becomes row 0.
TEST_F(QueueListModels, TheQueueModelFollowsSingleChangesRowByRow) {
  Append("/d/one", 2048);
  Append("/d/two");
  queue().InsertQueueRowAtTop(drelm::testing::TQueueHarness::Job(account, engine::jkUpload, "/d/zero"));
  EXPECT_EQ(queueList->Inserts, 3);
  EXPECT_EQ(queueList->Texts(), (std::vector<std::vector<std::string>>{
                                    {"a.example", "zero", "unknown", "1/1"},
                                    {"a.example", "one", "2 KB", "1/1"},
                                    {"a.example", "two", "unknown", "1/1"},
                                }));
  EXPECT_EQ(queueList->Rows()[0].Icon, qiUpload);
  EXPECT_EQ(queueList->Rows()[1].Icon, qiDownload);

  // Row 1 here is "one", so removing it leaves "zero" and "two".
  queue().RemoveQueueRow(1);
  EXPECT_EQ(queueList->Removes, 1);
  EXPECT_THAT(queueList->Column(1), ElementsAre("zero", "two"));
  EXPECT_EQ(queueList->Resets, 1) << "only the one of attaching";
}

// A batch that only appends rows is announced as one insertion at its end; moving rows and
// removing several rows are announced as one reset each.
TEST_F(QueueListModels, ABatchIsOneResetOrOneInsertion) {
  for (const char* name : {"/d/0", "/d/1", "/d/2", "/d/3", "/d/4"}) Append(name);
  const int inserts = queueList->Inserts;
  {
    // Loading a queue file: only appended rows.
    const TTransferQueue::TBatch batch(queue());
    for (int i = 5; i < 1000; ++i) Append("/d/" + std::to_string(i));
    EXPECT_EQ(queueList->Rows().size(), 5u) << "nothing is announced inside the batch";
    EXPECT_EQ(StatusText(), "5 Items queued.") << "the count is shown at the end";
  }
  EXPECT_EQ(StatusText(), "1000 Items queued.");
  // The 995 rows appended in the batch arrive as a single insertion.
  EXPECT_EQ(queueList->Inserts, inserts + 1);
  EXPECT_EQ(queueList->Resets, 1);
  EXPECT_EQ(queueList->Column(1), QueuedNames());

  // Reordering by dragging and deleting a selection: one reset each.
  queue().MoveQueueRows({0, 1}, 3);
  EXPECT_EQ(queueList->Resets, 2);
  const std::vector<std::string> moved = QueuedNames();
  EXPECT_THAT(std::vector<std::string>(moved.begin(), moved.begin() + 5),
              ElementsAre("2", "3", "0", "1", "4"));
  EXPECT_EQ(queueList->Column(1), QueuedNames());
  // Three rows are removed, 1000 leaving 997.
  queue().RemoveQueueRows({0, 2, 999});
  EXPECT_EQ(queueList->Resets, 3);
  EXPECT_EQ(queueList->Column(1), QueuedNames());
  EXPECT_EQ(queueList->Rows().size(), 997u);

  // Nested batches announce once, at the outer end; a batch without a change, never.
  {
    const TTransferQueue::TBatch outer(queue());
    // ClearQueue inside a batch announces nothing until the batch ends.
    queue().ClearQueue();
    EXPECT_EQ(queueList->Resets, 3);
  }
  EXPECT_EQ(queueList->Resets, 4);
  EXPECT_TRUE(queueList->Rows().empty());
  { const TTransferQueue::TBatch idle(queue()); }
  EXPECT_EQ(queueList->Resets, 4);
  EXPECT_EQ(failureList->Resets, 1) << "the failure list had no change in any of these batches";
}

TEST_F(QueueListModels, TheSelectionLivesInTheModelAndFollowsItsRows) {
  for (const char* name : {"/d/0", "/d/1", "/d/2"}) Append(name);
  TListModel& model = *form.ListModel(main_names::kQueueList);
  // The view reports rows 1 and 2 selected with row 2 focused.
  model.ViewSelected({1, 2}, 2);
  EXPECT_EQ(queueList->SelectionChanges, 0) << "the view's own report is not echoed";
  // Inserting at the top shifts the selected rows from 1, 2 to 2, 3 and the focus from 2 to 3.
  queue().InsertQueueRowAtTop(drelm::testing::TQueueHarness::Job(account, engine::jkDownload, "/d/top"));
  EXPECT_THAT(model.SelectedRows(), ElementsAre(2, 3));
  EXPECT_EQ(model.FocusedRow(), 3);
  queue().RemoveQueueRows(model.SelectedRows());
  EXPECT_EQ(model.SelectedCount(), 0);
  EXPECT_EQ(queueList->Column(1), QueuedNames());
  // A selection made by the logic, unlike the view's own report, is announced.
  model.SelectOnly(0);
  EXPECT_EQ(queueList->SelectionChanges, 1);
}

TEST_F(QueueListModels, TheFailureModelFollowsFailuresResubmitsAndDeletes) {
  Append("/d/a.bin", 4096);
  Append("/d/b.bin", 0);
  // Each round hands the worker the next queued job and fails it; with one attempt allowed, both
  // jobs end in the failure list in queue order.
  queue().SetProcessing(true);
  engine::TDrelm worker(account, &form.DrelmControl1);
  // The error message set here becomes the fourth column of each failure row.
  worker.EditReportBeforeStart().ErrorMessage = "Connection reset";
  for (int round = 0; round < 2; ++round) {
    queue().DrelmControl1NeedJob(worker);
    worker.Job.Kind = engine::jkIdle;
    queue().DrelmControl1FailDownload(worker, worker.Job);
  }
  queue().SetProcessing(false);
  // 4096 bytes show as "4 KB" and size 0 as "unknown".
  EXPECT_EQ(failureList->Texts(), (std::vector<std::vector<std::string>>{
                                      {"a.example", "/d/a.bin", "4 KB", "Connection reset"},
                                      {"a.example", "/d/b.bin", "unknown", "Connection reset"},
                                  }));
  EXPECT_EQ(failureList->Rows()[0].Icon, qiDownload);
  EXPECT_TRUE(queueList->Rows().empty());

  // Resubmitting failure row 0 takes it out of the failure list and puts its job back in the
  // queue.
  queue().ResubmitFailures({0});
  EXPECT_THAT(failureList->Column(1), ElementsAre("/d/b.bin"));
  EXPECT_THAT(queueList->Column(1), ElementsAre("a.bin"));
  EXPECT_THAT(queueList->Column(3), ElementsAre("1/1")) << "a resubmitted job starts again at attempt 1";

  // After this only the reset from attaching and this deletion have reached the failure mirror.
  queue().DeleteFailures({0});
  EXPECT_TRUE(failureList->Rows().empty());
  EXPECT_EQ(failureList->Resets, 2) << "deleting is a batch";
}

}  // namespace
