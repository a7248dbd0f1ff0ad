// "Save Queue ..." and "Load Queue ...": the queue file chosen in a file
// dialog.
#include <optional>
#include <stdexcept>

#include "client/main_form.h"

namespace drelm::client {

namespace {

TFileDialog QueueFileDialog(bool save, const std::string& folder) {
  return {.Save = save, .Filter = "DrelmFTP Queue File|*.lfq", .DefaultExt = "lfq", .Folder = folder};
}

}  // namespace

void TMainForm::SaveQueueClick() {
  thread_.Check("TMainForm::SaveQueueClick");
  if (!view_) return;
  const std::optional<std::string> file = view_->ChooseFile(QueueFileDialog(true, host_.ProgramDir));
  if (!file) return;
  try {
    SaveQueueFile(*file);
  } catch (const std::exception& error) {
    ShowError(error.what());
  }
}

void TMainForm::LoadQueueClick() {
  thread_.Check("TMainForm::LoadQueueClick");
  if (!view_) return;
  const std::optional<std::string> file = view_->ChooseFile(QueueFileDialog(false, host_.ProgramDir));
  if (!file) return;
  try {
    LoadQueueFile(*file);
  } catch (const std::exception& error) {
    ShowError(error.what());
  }
}

}  // namespace drelm::client
