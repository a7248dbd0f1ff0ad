// Transfers queued in the desktop client: the real main window (offscreen)
// queues a remote folder the way "Download file..." queues a URL, turned
// into a tree walk, and its queue fetches the tree with THREADS workers. The
// time from the start of the queue to the last file on disk, measured inside
// the program (the window's own start is not in it). Run by
// bench/cli_mirror_vs_lftp.sh with DESKTOP=1.
//   queue_transfer_qt_bench URL TARGET THREADS FILES
// URL names the remote folder without a final slash
// (ftp://127.0.0.1:port/tree); TARGET is the local folder that receives it;
// FILES is the number of files the tree holds.
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "bench/qt_bench_support.h"
#include "client/main_form.h"
#include "engine/job_kinds.h"
#include "gui/desktop_client.h"
#include "gui/main_window.h"

using namespace drelm;
namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kWaitMs = 300000;

int FilesIn(const fs::path& folder) {
  std::error_code error;
  int count = 0;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    if (it->is_regular_file()) ++count;
  return count;
}

int Run(const std::string& url, const fs::path& target, int threads, int files) {
  std::error_code noTemp;
  std::string folder = (fs::temp_directory_path(noTemp) / "drelm-queue-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) return 1;
  const fs::path data = folder;
  bench::WriteDesktopSettings(data);
  // A message box would wait for a click: note it and close it.
  std::vector<std::string> boxes;
  QTimer boxWatch;
  boxWatch.setInterval(50);
  QObject::connect(&boxWatch, &QTimer::timeout, [&] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(widget);
      if (box == nullptr || !box->isVisible()) continue;
      boxes.push_back(box->text().toStdString());
      box->reject();
    }
  });
  boxWatch.start();

  int result = 1;
  {
    gui::TDesktopClientOptions options;
    options.ProgramDir = data.string() + "/";
    options.HelpFile = (data / "help.html").string();
    options.SettingsFile = data / "settings.store";
    options.ShowSplash = false;
    gui::TDesktopClient desktop(options);
    desktop.Start({});
    desktop.Window().show();
    client::TMainForm& form = desktop.Program().MainForm();
    client::TTransferQueue& queue = form.Queue();
    queue.SetProcessing(false);
    queue.SetMaxThreads(threads);
    if (!form.QueueURLDownload(url) || queue.Count() != 1) {
      std::fprintf(stderr, "queue_transfer_qt_bench: %s was not queued\n", url.c_str());
    } else {
      engine::TFTPJob& walk = queue.Job(0);
      walk.Kind = engine::jkExplore;
      walk.LocalDir = target.string() + "/";
      bench::TStopwatch watch;
      queue.SetProcessing(true);
      const bool done = desktop.Loop().RunUntil(
          [&] { return !boxes.empty() || (queue.Idle() && FilesIn(target) >= files); }, kWaitMs);
      const double ms = watch.Ms();
      const int arrived = FilesIn(target);
      std::printf("desktop queue, %d workers: %d of %d files in %.0f ms; failures %d\n", threads, arrived,
                  files, ms, queue.FailureCount());
      for (const std::string& box : boxes) std::fprintf(stderr, "  message box: %s\n", box.c_str());
      result = done && boxes.empty() && arrived == files ? 0 : 1;
    }
  }
  std::error_code ignored;
  fs::remove_all(data, ignored);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: queue_transfer_qt_bench URL TARGET THREADS FILES\n");
    return 2;
  }
  bench::UseOffscreenPlatform();
  QApplication app(argc, argv);
  return Run(argv[1], argv[2], std::max(1, std::atoi(argv[3])), std::max(1, std::atoi(argv[4])));
}
