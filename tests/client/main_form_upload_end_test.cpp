// The end of an upload in the main window: an upload into the folder the
// remote pane shows marks the pane's header "refresh needed!".
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/ftp_job.h"
#include "engine/job_kinds.h"
#include "engine/server_info.h"
#include "engine/worker.h"
#include "engine/worker_state.h"
#include "tests/client/browsing_harness.h"

using namespace drelm::client;
using namespace drelm::client::test;
using drelm::engine::TDrelm;

namespace {

class UploadEnd : public TBrowsingTest {
 protected:
  // A worker of the host `host` that never runs reports an upload into `dir`.
  void Uploaded(TMainForm& form, const std::string& host, const std::string& dir) {
    auto info = std::make_unique<drelm::engine::TFTPServerInfo>();
    info->Hostname = host;
    TDrelm worker(form.DrelmControl1.AddServerInfo(std::move(info)), &form.DrelmControl1);
    worker.Job.Kind = drelm::engine::jkUpload;
    worker.Job.LocalDir = "/home/user/";
    worker.Job.RemoteDir = dir;
    worker.Job.FileName = "up.bin";
    form.DrelmControl1.OnEndUpload(worker);
  }
  std::string Header(TMainForm& form) { return form.Element(main_names::kRemoteHeader).Caption; }
};

TEST_F(UploadEnd, AnUploadIntoTheShownFolderOfTheMainHostAsksForARefresh) {
  TMainForm& form = Connected();
  ASSERT_EQ(form.DrelmControl1.RemoteDir(), "/");
  ASSERT_EQ(form.DrelmControl1.RemoteHost(), "127.0.0.1");
  struct TCase {
    const char* Name;
    std::string Host;
    std::string Dir;
    bool Listing;
    std::string Header;
  };
  const TCase cases[] = {
      {"the shown folder", "127.0.0.1", "/", false, "refresh needed!"},
      {"another folder", "127.0.0.1", "/pub/", false, ""},
      {"another host", "files.example.org", "/", false, ""},
      {"a host that only starts alike", "127.0.0.10", "/", false, ""},
      {"a listing on its way", "127.0.0.1", "/", true, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_TRUE(Wait([&] {
      return !form.DirListTimerRunning() &&
             form.DrelmControl1.MainThread()->Progress().State == drelm::engine::wsIdle;
    }));
    form.SetCaption(main_names::kRemoteHeader, "");
    if (c.Listing) form.RequestRemoteListing();
    Uploaded(form, c.Host, c.Dir);
    EXPECT_EQ(Header(form), c.Header);
    EXPECT_TRUE(Logged("~ Upload complete on " + c.Host + " (" + c.Dir + "up.bin)."));
  }
  ASSERT_TRUE(Wait([&] { return !form.DirListTimerRunning(); }));
  EXPECT_EQ(Header(form), "") << "the listing clears the header";
}

TEST_F(UploadEnd, WithoutAMainConnectionTheHeaderStays) {
  TMainForm& form = Start();
  const std::string before = Header(form);
  Uploaded(form, "", "");
  EXPECT_EQ(Header(form), before);
  EXPECT_NE(before, "refresh needed!");
}

}  // namespace
