// The event sounds of the main window.
#include "client/main_form.h"

namespace drelm::client {

void TMainForm::PlayEventSound(TEventSound sound) {
  thread_.Check("TMainForm::PlayEventSound");
  if (DataModule1 == nullptr) return;
  const TEventSoundSettings names = EventSoundSettings(sound);
  if (!DataModule1->Bool(names.Switch).Value()) return;
  const std::string file = DataModule1->Str(names.FileName).Value();
  // The player (its search of PATH and its reaping thread) is made when the
  // first sound plays: most sessions play none.
  if (sounds_ == nullptr) {
    ownSounds_ = std::make_unique<platform::TProcessSoundPlayer>();
    sounds_ = ownSounds_.get();
  }
  if (sounds_ != nullptr && sounds_->Play(file)) return;
  if (view_) view_->Beep();
}

}  // namespace drelm::client
