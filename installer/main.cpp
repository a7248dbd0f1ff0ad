// installer: the setup wizard. It installs the archive that lies beside it
// (SETUP.RAR, described by SETUP.INI, introduced by SETUP.DAT) and registers
// the uninstaller shipped as SETUP.UNI. No arguments.
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>

#include "installer/install_form.h"
#include "setup/instance_lock.h"
#include "setup/pending_deletions.h"
#include "setup/setup_places.h"

namespace {

std::filesystem::path OwnFolder() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return std::filesystem::current_path();
  return std::filesystem::path(std::string(path, static_cast<std::size_t>(length))).parent_path();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace drelm;
  const setup::TSetupPlaces places = setup::DefaultSetupPlaces();
  // A second setup program ends at once, without a word.
  setup::TInstanceLock lock;
  if (!lock.Acquire(places.LockFile)) return 0;
  QApplication application(argc, argv);
  setup::CarryOutPendingDeletions(places);
  installer::TInstallForm form(places, OwnFolder());
  if (!form.SetupReadable()) {
    QMessageBox::critical(nullptr, "Critical Error", installer::TInstallForm::kSetupUnreadable);
    return 1;
  }
  form.exec();
  return form.Result() && form.Result()->Outcome == setup::TInstallOutcome::Completed ? 0 : 1;
}
