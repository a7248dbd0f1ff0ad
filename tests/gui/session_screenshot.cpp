// gui_session_screenshot [--local-folder FOLDER] OUTPUT.png: a picture of
// the main window in a connected session. Starts pyftpdlib on 127.0.0.1 over a small made-up
// site, connects through the connect dialog, queues four downloads with a
// speed limit on the transfer worker (one thread besides the main
// connection), so that one transfer runs while two wait in the queue, and
// saves the window as it then looks. The local pane shows a temporary folder,
// or FOLDER (made when missing; scripts/screenshot --session gives one on a
// memory file system of a private mount namespace, so that the picture
// shows a plain home folder). scripts/screenshot --session runs it on a
// virtual screen.
#include <QApplication>
#include <QPixmap>
#include <cstdio>
#include <string>

#include "engine/worker.h"
#include "tests/gui/live_session.h"

using drelm::gui::test::TLiveSession;
using drelm::testing::MakeFolder;
using drelm::testing::TPyFtpdServer;
using drelm::testing::WriteFile;
namespace main_names = drelm::client::main_names;

namespace {

constexpr std::int32_t kSpeedLimit = 96 * 1024;  // bytes per second
constexpr std::int64_t kWaitMs = 30000;

int Fail(const std::string& what) {
  std::fprintf(stderr, "gui_session_screenshot: %s\n", what.c_str());
  return 1;
}

void MakeSite(TLiveSession& live) {
  const std::filesystem::path root = live.Server.Root();
  MakeFolder(root / "pub" / "releases");
  MakeFolder(root / "incoming");
  MakeFolder(root / "mirror");
  WriteFile(root / "debian-12.4.0-amd64-netinst.iso", std::string(24 * 1024 * 1024, '\0'));
  WriteFile(root / "drelmftp-1.3.tar.gz", std::string(734'003, 'z'));
  WriteFile(root / "README.txt", "Welcome to the test site.\n");
  WriteFile(root / "CHANGES.txt", std::string(18'412, 'c'));
  WriteFile(root / "logo.png", std::string(40'960, 'p'));
  const std::filesystem::path local = live.LocalFolder;
  MakeFolder(local / "photos");
  MakeFolder(local / "projects");
  WriteFile(local / "notes.txt", std::string(2'048, 'n'));
  WriteFile(local / "report.pdf", std::string(381'220, 'r'));
  WriteFile(local / "backup.zip", std::string(2'621'440, 'b'));
}

}  // namespace

int main(int argc, char* argv[]) {
  std::string localFolder;
  std::string output;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--local-folder" && i + 1 < argc)
      localFolder = argv[++i];
    else if (output.empty() && !argument.starts_with("-"))
      output = argument;
    else
      return Fail("usage: gui_session_screenshot [--local-folder FOLDER] OUTPUT.png");
  }
  if (output.empty()) return Fail("usage: gui_session_screenshot [--local-folder FOLDER] OUTPUT.png");
  QApplication app(argc, argv);
  QApplication::setApplicationName("DrelmFTP");
  if (!TPyFtpdServer::IsAvailable()) return Fail(TPyFtpdServer::UnavailableReason());

  TLiveSession live;
  if (!localFolder.empty()) {
    live.LocalFolder = localFolder;
    MakeFolder(live.LocalFolder);
  }
  MakeSite(live);
  if (const std::string failure = live.Server.Start(); !failure.empty()) return Fail(failure);
  live.Store("NumThreads", 2u);  // the main connection and one transfer
  drelm::gui::TMainWindow& window = live.Start({}, 1280, 800);
  drelm::client::TMainForm& form = live.Form();
  // Columns that fit the screen's width.
  const std::pair<const char*, std::vector<int>> widths[] = {
      {main_names::kQueueList, {96, 118, 62, 52}},
      {main_names::kLocalList, {190, 80, 115}},
      {main_names::kRemoteList, {190, 80, 115, 80}},
  };
  for (const auto& [list, columns] : widths)
    for (std::size_t column = 0; column < columns.size(); ++column)
      window.SetColumnWidth(list, static_cast<int>(column), columns[column]);

  // The transfer worker gets its speed limit when it first asks for work.
  auto handOut = form.DrelmControl1.OnNeedJob;
  form.DrelmControl1.OnNeedJob = [&form, handOut](drelm::engine::TDrelm& worker) {
    if (&worker != form.DrelmControl1.MainThread() && worker.Controls().SpeedLimit.load() != kSpeedLimit)
      worker.SetSpeedLimit(kSpeedLimit);
    if (handOut) handOut(worker);
  };

  if (!live.ConnectThroughDialog()) return Fail("the connect dialog did not take the session");
  if (!live.WaitFor([&] { return live.Shows(main_names::kRemoteList, "README.txt"); }, kWaitMs))
    return Fail("the remote folder was not listed");
  // In the pane's order: the short README first, then the image that stays
  // under way, then two that wait.
  if (!live.ClickRow(main_names::kRemoteList, "README.txt") ||
      !live.ClickRow(main_names::kRemoteList, "debian-12.4.0-amd64-netinst.iso", Qt::ControlModifier) ||
      !live.ClickRow(main_names::kRemoteList, "drelmftp-1.3.tar.gz", Qt::ControlModifier) ||
      !live.ClickRow(main_names::kRemoteList, "logo.png", Qt::ControlModifier) ||
      !live.ClickToolButton(main_names::kDownloadButton))
    return Fail("the downloads could not be queued");
  // One transfer under way, well into the file, and two jobs waiting.
  const bool running = live.WaitFor(
      [&] {
        for (int i = 0; i < form.DrelmControl1.ThreadCount(); ++i) {
          drelm::engine::TDrelm* worker = form.DrelmControl1.Threads(i);
          if (worker != form.DrelmControl1.MainThread() &&
              worker->Progress().BytesReceived.load() > 3 * kSpeedLimit / 2)
            return form.Queue().Count() == 2;
        }
        return false;
      },
      kWaitMs);
  if (!running) {
    for (const std::string& line : form.LogLines()) std::fprintf(stderr, "%s\n", line.c_str());
    return Fail("no transfer ran: " + std::to_string(form.DrelmControl1.ThreadCount()) + " threads, " +
                std::to_string(form.Queue().Count()) + " queued");
  }
  live.ClickRow(main_names::kLocalList, "report.pdf");
  QApplication::processEvents();
  if (!live.Window().grab().save(QString::fromStdString(output), "PNG"))
    return Fail("cannot write " + output);
  std::printf("%s\n", output.c_str());
  return 0;
}
