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

// Asks for a queue file and hands it to `use`; a failure is shown, a
// cancelled dialog does nothing.
template <typename TUse>
void WithChosenQueueFile(TMainForm& form, bool save, const TUse& use) {
  TMainView* view = form.MainView();
  if (!view) return;
  const std::optional<std::string> file = view->ChooseFile(QueueFileDialog(save, form.ProgramDir()));
  if (!file) return;
  try {
    use(*file);
  } catch (const std::exception& error) {
    form.ShowError(error.what());
  }
}

}  // namespace

void TMainForm::SaveQueueClick() {
  thread_.Check("TMainForm::SaveQueueClick");
  WithChosenQueueFile(*this, true, [this](const std::string& file) { SaveQueueFile(file); });
}

void TMainForm::LoadQueueClick() {
  thread_.Check("TMainForm::LoadQueueClick");
  WithChosenQueueFile(*this, false, [this](const std::string& file) { LoadQueueFile(file); });
}

}  // namespace drelm::client
