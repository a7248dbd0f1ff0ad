// gui_threads_screenshot [--local-folder FOLDER] OUTPUT.png: a picture of the Threads tab with five
// workers part-way through their downloads. Starts pyftpdlib on 127.0.0.1
// over a few made-up files, opens a session from a URL, queues five
// downloads with speed limits of their workers (so that they stay under way)
// and saves the window once every bar has grown.
#include <QApplication>
#include <QPixmap>
#include <QTabWidget>
#include <cstdio>
#include <string>

#include "engine/worker.h"
#include "tests/gui/live_session.h"

using drelm::gui::test::TLiveSession;
using drelm::testing::TPyFtpdServer;
using drelm::testing::WriteFile;
namespace main_names = drelm::client::main_names;

namespace {

constexpr std::int64_t kWaitMs = 30000;
const char* const kFiles[] = {"debian-12.4.0-amd64-netinst.iso", "drelmftp-1.3.tar.gz", "photos-2026.zip",
                              "backup-monday.tar", "music-collection.7z"};
constexpr std::int32_t kLimits[] = {96 * 1024, 64 * 1024, 48 * 1024, 128 * 1024, 32 * 1024};

int Fail(const std::string& what) {
  std::fprintf(stderr, "gui_threads_screenshot: %s\n", what.c_str());
  return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2 && argc != 4) return Fail("usage: gui_threads_screenshot [--local-folder FOLDER] OUTPUT.png");
  const std::string output = argv[argc - 1];
  const std::string localFolder = argc == 4 ? argv[2] : "";
  QApplication app(argc, argv);
  QApplication::setApplicationName("DrelmFTP");
  if (!TPyFtpdServer::IsAvailable()) return Fail(TPyFtpdServer::UnavailableReason());

  TLiveSession live;
  if (!localFolder.empty()) {
    live.LocalFolder = localFolder;
    drelm::testing::MakeFolder(live.LocalFolder);
  }
  for (const char* name : kFiles) WriteFile(live.Server.Root() / name, std::string(6 * 1024 * 1024, '\0'));
  if (const std::string failure = live.Server.Start(); !failure.empty()) return Fail(failure);
  live.Store("NumThreads", 6u);  // the main connection and five transfers
  drelm::gui::TMainWindow& window = live.Start({live.Url()}, 1280, 800);
  drelm::client::TMainForm& form = live.Form();
  window.SetSplitter(0, 560);

  // Each transfer worker gets its own limit when it first asks for work.
  auto handOut = form.DrelmControl1.OnNeedJob;
  int given = 0;
  form.DrelmControl1.OnNeedJob = [&form, &given, handOut](drelm::engine::TDrelm& worker) {
    if (&worker != form.DrelmControl1.MainThread() && worker.Controls().SpeedLimit.load() == 0)
      worker.SetSpeedLimit(kLimits[given++ % 5]);
    if (handOut) handOut(worker);
  };
  if (!live.WaitFor([&] { return live.Shows(main_names::kRemoteList, kFiles[4]); }, kWaitMs))
    return Fail("the remote folder was not listed");
  if (!live.SelectRows(main_names::kRemoteList, {kFiles[0], kFiles[1], kFiles[2], kFiles[3], kFiles[4]}) ||
      !live.ClickToolButton(main_names::kDownloadButton))
    return Fail("the downloads could not be queued");
  window.findChild<QTabWidget*>(main_names::kTabs)->setCurrentIndex(1);
  const bool running = live.WaitFor(
      [&] {
        int moving = 0;
        for (int i = 0; i < form.DrelmControl1.ThreadCount(); ++i) {
          const drelm::engine::TDrelm* worker = form.DrelmControl1.Threads(i);
          moving += worker->Progress().BytesReceived.load() > 3 * worker->Controls().SpeedLimit.load() &&
                    worker->Progress().Speed.load() > 0;
        }
        return moving == 5;
      },
      kWaitMs);
  if (!running) return Fail("the five transfers did not get under way");
  form.DrelmRefreshDisplay(false);
  QApplication::processEvents();
  if (!window.grab().save(QString::fromStdString(output), "PNG")) return Fail("cannot write " + output);
  std::printf("%s\n", output.c_str());
  return 0;
}
