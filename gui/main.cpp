// drelmftp: the desktop FTP client.
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <filesystem>

#include "gui/desktop_client.h"
#include "gui/main_window.h"

namespace {

// SIGTERM and SIGINT close the window as its close box would, so that the
// queue and the settings are written; the handler only wakes the loop.
int closeRequestPipe[2] = {-1, -1};

void RequestClose(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(closeRequestPipe[1], &byte, 1);
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("DrelmFTP");
  QApplication::setQuitOnLastWindowClosed(false);

  drelm::gui::TDesktopClientOptions options;
  options.ProgramDir = drelm::gui::UserDataFolder();
  const std::filesystem::path exe = QCoreApplication::applicationDirPath().toStdString();
  options.HelpFile = (exe / "help" / "index.html").string();
  if (!std::filesystem::exists(options.HelpFile)) options.HelpFile = DRELM_HELP_INSTALLED;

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
