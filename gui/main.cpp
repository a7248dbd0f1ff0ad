// drelmftp: the desktop FTP client.
#include <unistd.h>

#include <QApplication>
#include <QIcon>
#include <QSocketNotifier>
#include <csignal>
#include <filesystem>
#include <string>

#include "gui/desktop_client.h"
#include "gui/main_window.h"
#include "platform/recent_files.h"

namespace {

// SIGTERM and SIGINT close the window as its close box would, so that the
// queue and the settings are written; the handler only wakes the loop.
int closeRequestPipe[2] = {-1, -1};

void RequestClose(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(closeRequestPipe[1], &byte, 1);
}

// The icon of the installed theme, else the one beside the program.
QIcon ProgramIcon(const std::filesystem::path& exe) {
  QIcon icon = QIcon::fromTheme("drelmftp");
  if (!icon.isNull()) return icon;
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const std::filesystem::path file = exe / "icons" / ("drelmftp-" + std::to_string(size) + ".png");
    icon.addFile(QString::fromStdString(file.string()), QSize(size, size));
  }
  return icon;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("DrelmFTP");
  QApplication::setQuitOnLastWindowClosed(false);
  // The desktop entry's name: the shell matches the window with its entry
  // (the launcher's icon, the name in the task switcher).
  QGuiApplication::setDesktopFileName("org.drelmftp.DrelmFTP");
  const std::filesystem::path exe = QCoreApplication::applicationDirPath().toStdString();
  QApplication::setWindowIcon(ProgramIcon(exe));

  drelm::gui::TDesktopClientOptions options;
  options.ProgramDir = drelm::gui::UserDataFolder();
  options.HelpFile = drelm::gui::HelpFileFor(exe, DRELM_HELP_INSTALLED);
  options.RecentFiles = drelm::platform::RecentFilesPath();

  std::vector<std::string> arguments;
  for (const QString& argument : QCoreApplication::arguments().mid(1))
    arguments.push_back(argument.toStdString());

  drelm::gui::TDesktopClient client(options);
  client.Start(arguments);
  client.Window().show();
  client.Window().activateWindow();

  if (pipe(closeRequestPipe) == 0) {
    auto* notifier = new QSocketNotifier(closeRequestPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&client] {
      char byte;
      [[maybe_unused]] const ssize_t got = read(closeRequestPipe[0], &byte, 1);
      client.Window().close();
    });
    struct sigaction action {};
    action.sa_handler = RequestClose;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
  }
  return QApplication::exec();
}
