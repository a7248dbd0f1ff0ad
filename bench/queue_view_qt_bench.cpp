// The queue tab at 100,000 jobs: a queue file of 100,000 downloads loaded
// into the main window's logic while the Qt main window shows it (offscreen).
// Reports the time until the queue list's model holds every row (and the
// same load without a window), the time to the first picture of the window,
// the time to clear the queue, the resident set size before and after the
// load, and the peak of the run.
//   queue_view_qt_bench [jobs] [--grab FILE.png]
// --grab saves the picture of the window with the loaded queue.
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractItemModel>
#include <QPixmap>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/qt_bench_support.h"
#include "client/main_form.h"
#include "client/queue_file.h"
#include "client/transfer_queue.h"
#include "engine/drelm_control.h"
#include "engine/ftp_job.h"
#include "engine/job_kinds.h"
#include "engine/proxy_mode.h"
#include "engine/server_info.h"
#include "gui/main_window.h"

using namespace drelm;

namespace {

// A queue file of `jobs` downloads from one server.
void WriteQueueFile(const std::string& file, int jobs) {
  engine::TDrelmControl control;
  client::TTransferQueue queue(control);
  auto info = std::make_unique<engine::TFTPServerInfo>();
  info->Hostname = "mirror.example.org";
  info->Username = "anonymous";
  info->Password = "guest@example.com";
  info->Port = 21;
  engine::TFTPServerInfo* account = control.AddServerInfo(std::move(info));
  const client::TTransferQueue::TBatch batch(queue);
  for (int i = 0; i < jobs; ++i) {
    auto job = std::make_unique<engine::TFTPJob>();
    job->SetServerInfo(account);
    job->Kind = engine::jkDownload;
    job->LocalDir = "/home/user/downloads/";
    job->RemoteDir = "/pub/mirror/folder" + std::to_string(i % 100) + "/";
    job->FileName = "file" + std::to_string(i) + ".bin";
    job->Size = 4096 + i;
    job->MaxAttempts = 3;
    job->Flags = engine::jfBinary;
    queue.AppendQueueRow(std::move(job));
  }
  client::SaveQueueFile(file, control, queue);
  queue.ClearQueue();
}

}  // namespace

int main(int argc, char** argv) {
  int jobs = 100000;
  QString grabFile;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--grab" && i + 1 < argc)
      grabFile = QString::fromLocal8Bit(argv[++i]);
    else
      jobs = std::max(1, std::atoi(argv[i]));
  }
  const std::string file = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                           "/queue-view-bench-" + std::to_string(::getpid()) + ".lfq";
  // Written by a child process (before Qt starts any thread), so that the
  // memory of its jobs does not count here.
  const pid_t writer = ::fork();
  if (writer == 0) {
    WriteQueueFile(file, jobs);
    std::_Exit(0);
  }
  int status = 0;
  if (writer < 0 || ::waitpid(writer, &status, 0) != writer || status != 0) {
    std::fprintf(stderr, "could not write %s\n", file.c_str());
    return 1;
  }
  bench::UseOffscreenPlatform();
  QApplication app(argc, argv);

  client::TMainFormHost host;
  host.Pause = [](std::int64_t) {};
  client::TMainForm form(host);
  gui::TMainWindow window(form);
  window.resize(1280, 800);
  window.show();
  QApplication::processEvents();
  auto* list = window.findChild<QTreeView*>(client::main_names::kQueueList);
  const long rssBefore = bench::CurrentRssKiB();

  bench::TStopwatch watch;
  const int loaded = form.LoadQueueFile(file);
  const double modelReady = watch.Ms();
  const int shown = list->model()->rowCount();
  watch.Restart();
  const QPixmap picture = window.grab();
  const double firstPaint = watch.Ms();
  const long rssLoaded = bench::CurrentRssKiB();
  if (!grabFile.isEmpty()) picture.save(grabFile);
  watch.Restart();
  form.Queue().ClearQueue();
  QApplication::processEvents();
  const double cleared = watch.Ms();

  // The same load without any window, for comparison.
  double headless = 0;
  {
    engine::TDrelmControl control;
    client::TTransferQueue queue(control);
    watch.Restart();
    client::LoadQueueFile(file, control, queue, engine::pmNone);
    headless = watch.Ms();
    queue.ClearQueue();
  }
  std::remove(file.c_str());

  std::printf("jobs loaded %d, rows in the view %d%s\n", loaded, shown,
              loaded == jobs && shown == jobs ? "" : "  (MISMATCH)");
  std::printf("load to model-ready   %8.1f ms  (the same load without a window: %.1f ms)\n", modelReady,
              headless);
  std::printf("first paint (grab)    %8.1f ms  (%dx%d)\n", firstPaint, picture.width(), picture.height());
  std::printf("clear queue           %8.1f ms\n", cleared);
  std::printf("RSS before the load   %8ld KiB\n", rssBefore);
  std::printf("RSS after the load    %8ld KiB  (+%ld KiB, %.0f bytes a job)\n", rssLoaded,
              rssLoaded - rssBefore, 1024.0 * static_cast<double>(rssLoaded - rssBefore) / jobs);
  std::printf("peak RSS of the run   %8ld KiB\n", bench::PeakRssKiB());
  return loaded == jobs && shown == jobs ? 0 : 1;
}
