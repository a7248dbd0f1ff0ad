// The notification table: every code delivered for the main connection and
// for another worker, and the event each column raises. Two real workers wait
// for a greeting that never comes while a thread of the test delivers the
// notifications in their name.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/notify_codes.h"
#include "tests/engine/drelm_control_harness.h"
#include "tests/support/scripted_ftp_server.h"

using namespace drelm::engine;
using namespace drelm::testing;

namespace {

struct TRow {
  int code;
  const char* main;   // event for the main connection, "" for none
  const char* other;  // event for any other worker, "" for none
};

// Written from the table of codes, not from the controller's own.
const TRow kTable[] = {
    {1124, "OnConnecting", ""},
    {1125, "OnConnect", ""},
    {1126, "OnLogin", ""},
    {1127, "OnKeepAlive", ""},
    {1128, "", ""},
    {1129, "", "OnEndDownload"},
    {1130, "OnResponse", "OnResponse"},
    {1131, "OnDirList", ""},
    {1132, "OnChangeDir", ""},
    {1133, "OnSendCommand", "OnSendCommand"},
    {1135, "", ""},
    {1136, "", "OnEndUpload"},
    {1137, "", "OnNewJob"},
    {1138, "", "OnNeedJob"},
    {1140, "OnAuthFail", ""},
    {1141, "OnDisconnect", ""},
    {1144, "", "OnSpaceWarn"},
    {1145, "OnChange", "OnChange"},
    {1146, "OnLoginAttempt", ""},  // the other worker is within MaxThreads
    {1147, "OnCustomComplete", ""},
    {1148, "", "OnRestMismatch"},
    {1149, "", "OnDownloadSkip"},
    {1150, "", "OnFoundFile"},
    {1151, "", "OnEndExplore"},
    {1152, "", "OnEndLocExplore"},
    {1153, "", "OnRecDelete"},
    {1154, "OnViewFile", ""},
    {1225, "OnSocketError", ""},
    {1226, "OnNoChangeDir", "OnNoChangeDir"},
    {1229, "", "OnFailUpload"},
    {1232, "OnNoLogin", "OnJobNoLogin"},
    {1233, "", "OnFailDownload"},
    {1234, "OnAbend", ""},
    {1236, "OnNoDirList", ""},
    {1237, "", "OnDiskFull"},
    {1238, "", "OnExploreFail"},
    {1239, "", "OnNoMkDir"},
    {1240, "", ""},
    {1241, "", "OnRecDeleteFailed"},
    // Not notifications, or not in the table: nothing happens.
    {17, "", ""},
    {22, "", ""},
    {1030, "", ""},
    {1123, "", ""},
    {1139, "", ""},
    {1142, "", ""},
    {1155, "", ""},
    {1224, "", ""},
    {1227, "", ""},
    {1235, "", ""},
    {1242, "", ""},
};

class DrelmControlDispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both connections wait for a greeting.
    server.AddConnection(TFtpScript().StaySilent(), 2);
    server.Start();
    h.Control.Timeout = 60;
    h.Control.Hostname = server.Host();
    h.Control.Port = server.Port();
    h.Control.Connect();
    main = h.Control.MainThread();
    otherInfo = h.AddAccount(server.Port(), "someone else");
    otherInfo->Timeout = 60;
    other = h.Control.StartThread(otherInfo);
    // Each has reported its open connection and now waits in a read.
    ASSERT_TRUE(h.RunUntil([&] {
      return h.Count("OnConnect", main) == 1 && !otherInfo->Address.empty() && server.ConnectionCount() == 2;
    }));
    h.Events.clear();
  }

  // Delivers from another thread, as a worker would, while the test's thread
  // runs the loop.
  void DeliverFromWorkerThread(const std::function<void()>& deliveries) {
    std::atomic<bool> done{false};
    std::thread sender([&] {
      deliveries();
      done = true;
    });
    EXPECT_TRUE(h.RunUntil([&] { return done.load(); }, 10000));
    sender.join();
  }

  // The names of the events raised so far, in order.
  std::vector<std::string> RaisedNames() const {
    std::vector<std::string> names;
    for (const TEventNote& note : h.Events) names.push_back(note.Name);
    return names;
  }

  TScriptedFtpServer server;
  TControlHarness h;
  TDrelm* main = nullptr;
  TDrelm* other = nullptr;
  TFTPServerInfo* otherInfo = nullptr;
};

}  // namespace

TEST_F(DrelmControlDispatch, EachCodeRaisesTheEventOfItsColumn) {
  TFTPJob job;  // stands for the worker's job, or the new job of 1137
  job.Kind = jkDownload;
  job.FileName = "a.zip";
  DeliverFromWorkerThread([&] {
    for (const TRow& row : kTable) {
      h.Control.Deliver(row.code, *main, &job);
      h.Control.Deliver(row.code, *other, &job);
    }
  });

  std::vector<std::pair<std::string, TDrelm*>> expected;
  for (const TRow& row : kTable) {
    if (*row.main) expected.emplace_back(row.main, main);
    if (*row.other) expected.emplace_back(row.other, other);
  }
  std::vector<std::pair<std::string, TDrelm*>> raised;
  for (const TEventNote& note : h.Events) {
    raised.emplace_back(note.Name, note.Worker);
    // A job event carries the job of the notification itself.
    if (note.Name == "OnNewJob" || note.Name == "OnFailUpload" || note.Name == "OnFailDownload") {
      EXPECT_EQ(note.Job, &job) << note.Name;
    }
  }
  EXPECT_EQ(raised, expected);
  EXPECT_TRUE(h.Control.Connected());
  EXPECT_EQ(h.Control.ThreadCount(), 2);
  EXPECT_FALSE(other->Terminated());
}

TEST_F(DrelmControlDispatch, WithoutStepEventsOnlyTheStepsOfAWorkerRaiseNothing) {
  h.Control.StepEvents = false;
  TFTPJob job;
  job.Kind = jkDownload;
  DeliverFromWorkerThread([&] {
    for (const TRow& row : kTable) h.Control.Deliver(row.code, *other, &job);
  });
  std::vector<std::string> expected;
  for (const TRow& row : kTable) {
    const bool step =
        row.code == 1128 || row.code == 1130 || row.code == 1133 || row.code == 1135 || row.code == 1145;
    if (*row.other && !step) expected.emplace_back(row.other);
  }
  const std::vector<std::string> raised = RaisedNames();
  EXPECT_EQ(raised, expected);
  EXPECT_THAT(raised, ::testing::Contains("OnEndDownload"));
  EXPECT_THAT(raised, ::testing::Not(::testing::Contains("OnResponse")));
}

TEST_F(DrelmControlDispatch, NotificationsHandedOverTogetherRaiseTheirEventsInOrder) {
  h.Control.StepEvents = false;
  TFTPJob made;
  made.Kind = jkDownload;
  made.FileName = "made.bin";
  TFTPJob next;
  next.Kind = jkDownload;
  next.FileName = "next.bin";
  const TNotice batch[] = {
      {ncNewJob, &made}, {ncResponse, &other->Job}, {ncDownloadDone, &other->Job}, {ncNeedJob, &other->Job}};

  DeliverFromWorkerThread([&] { h.Control.DeliverAll(*other, batch); });
  // The step raises nothing without step events; the rest come in order.
  EXPECT_THAT(RaisedNames(), ::testing::ElementsAre("OnNewJob", "OnEndDownload", "OnNeedJob"));
  ASSERT_FALSE(h.Events.empty());
  EXPECT_EQ(h.Events[0].Job, &made);

  // A handler of the end that gives the worker a job: it would not have asked.
  h.Events.clear();
  h.React = [&](const TEventNote& note, TDrelm& worker, TFTPJob*) {
    if (note.Name == "OnEndDownload") worker.AssignJob(next);
  };
  DeliverFromWorkerThread([&] { h.Control.DeliverAll(*other, batch); });
  EXPECT_THAT(RaisedNames(), ::testing::ElementsAre("OnNewJob", "OnEndDownload"));
  EXPECT_EQ(other->Job.FileName, "next.bin");
}

TEST_F(DrelmControlDispatch, TheConnectionOpenFillsAnEmptyAddressOnly) {
  TFTPServerInfo* mainInfo = h.Control.ServerInfo();
  mainInfo->Address.clear();
  otherInfo->Address = "192.0.2.1";
  DeliverFromWorkerThread([&] {
    h.Control.Deliver(ncConnected, *main, nullptr);
    h.Control.Deliver(ncConnected, *other, nullptr);
  });
  EXPECT_EQ(mainInfo->Address, "127.0.0.1");
  EXPECT_EQ(otherInfo->Address, "192.0.2.1");
  ASSERT_EQ(h.Events.size(), 1u);
  EXPECT_EQ(h.Events[0].Name, "OnConnect");
}

TEST_F(DrelmControlDispatch, AFailedLogOnAttemptBeyondMaxThreadsCancelsOtherWorkersOnly) {
  h.Control.MaxThreads = 1;
  DeliverFromWorkerThread([&] {
    h.Control.Deliver(ncLogonAttemptFailed, *main, nullptr);
    h.Control.Deliver(ncLogonAttemptFailed, *other, nullptr);
  });
  EXPECT_FALSE(main->Terminated());
  // The cancelled worker reports its state changes meanwhile: look at the attempts only.
  EXPECT_EQ(h.Count("OnLoginAttempt"), 1);
  EXPECT_EQ(h.Count("OnLoginAttempt", main), 1);
  // Cancelled, the worker leaves its blocked read at once and ends (left
  // alone it would wait a minute for the greeting). It may be gone already:
  // only its events are looked at.
  ASSERT_TRUE(h.RunUntilEvent("OnEndThread", other, 0, 2000));
  EXPECT_EQ(h.Control.ThreadCount(), 1);
}

TEST_F(DrelmControlDispatch, ANewJobKeptByCloningOutlivesTheNotification) {
  std::unique_ptr<TFTPJob> kept;
  h.React = [&](const TEventNote& note, TDrelm&, TFTPJob* job) {
    if (note.Name == "OnNewJob") kept = job->Clone();
  };
  DeliverFromWorkerThread([&] {
    TFTPJob made;  // the worker's temporary job, gone after the notification
    made.Kind = jkDownload;
    made.FileName = "walked.txt";
    made.RemoteDir = "/pub/";
    made.SetServerInfo(otherInfo);
    h.Control.Deliver(ncNewJob, *other, &made);
  });
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->Kind, jkDownload);
  EXPECT_EQ(kept->FileName, "walked.txt");
  EXPECT_EQ(kept->RemoteDir, "/pub/");
  EXPECT_EQ(kept->ServerInfo(), otherInfo);
  EXPECT_EQ(otherInfo->JobRefs, 1);
}

TEST_F(DrelmControlDispatch, AHandlerThatThrowsIsReportedAndTheOthersStillRun) {
  h.Control.StepEvents = false;
  std::vector<std::string> reports;
  h.Control.OnHandlerFailure = [&](const std::string& text) { reports.push_back(text); };
  h.React = [&](const TEventNote& note, TDrelm&, TFTPJob*) {
    if (note.Name == "OnNewJob") throw std::runtime_error("the handler broke");
    if (note.Name == "OnEndDownload") throw 42;
  };
  TFTPJob made;
  made.Kind = jkDownload;
  const TNotice batch[] = {{ncNewJob, &made}, {ncDownloadDone, &other->Job}, {ncNeedJob, &other->Job}};
  DeliverFromWorkerThread([&] { h.Control.DeliverAll(*other, batch); });
  // Each notification after a failing handler is still dispatched.
  EXPECT_THAT(RaisedNames(), ::testing::ElementsAre("OnNewJob", "OnEndDownload", "OnNeedJob"));
  EXPECT_THAT(reports, ::testing::ElementsAre("an event handler failed: the handler broke",
                                              "an event handler failed: an exception of no known kind"));
  EXPECT_FALSE(other->Terminated());
}
