// drelmftp: the desktop FTP client.
#include <QApplication>
#include <QDir>

#include <filesystem>

#include "gui/desktop_client.h"
#include "gui/main_window.h"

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
  for (const QString& argument : QCoreApplication::arguments().mid(1)) arguments.push_back(argument.toStdString());

  drelm::gui::TDesktopClient client(options);
  client.Start(arguments);
  client.Window().show();
  client.Window().activateWindow();
  return QApplication::exec();
}
