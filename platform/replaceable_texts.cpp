/*
 * Keeps a fixed-length list of texts behind a mutex, starting as the defaults. Replace overwrites
 * entries by index, Restore copies the defaults back, and readers get copies.
 */
#include "platform/replaceable_texts.h"

#include <utility>

namespace drelm::platform {

TReplaceableTexts::TReplaceableTexts(std::vector<std::string> defaults)
    : defaults_(std::move(defaults)), texts_(defaults_) {}

std::vector<std::string> TReplaceableTexts::All() const {
  std::lock_guard lock(mutex_);
  return texts_;
}

void TReplaceableTexts::Replace(std::vector<std::string> texts) {
  std::lock_guard lock(mutex_);
  // The loop stops at the shorter list, so the number of texts never changes after construction.
  for (std::size_t i = 0; i < texts.size() && i < texts_.size(); ++i) texts_[i] = std::move(texts[i]);
}

void TReplaceableTexts::Restore() {
  std::lock_guard lock(mutex_);
  texts_ = defaults_;
}

std::string TReplaceableTexts::Text(std::size_t index) const {
  std::lock_guard lock(mutex_);
  return index < texts_.size() ? texts_[index] : std::string();
}

}  // namespace drelm::platform
