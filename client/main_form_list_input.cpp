// The report lists of the main window: their models and the input the view
// forwards from them.
#include "client/main_form.h"

namespace drelm::client {

TListModel* TMainForm::ListModel(std::string_view list) const {
  auto found = listModels_.find(list);
  return found == listModels_.end() ? nullptr : found->second;
}

void TMainForm::RegisterListModel(std::string list, TListModel* model) {
  listModels_[std::move(list)] = model;
}

void TMainForm::ListClick(std::string_view /*list*/) {}

void TMainForm::ListDoubleClick(std::string_view /*list*/) {}

void TMainForm::ListKeyUp(std::string_view /*list*/, TListKey /*key*/, bool /*shift*/) {}

void TMainForm::ListColumnClick(std::string_view /*list*/, int /*column*/) {}

void TMainForm::ListDrop(std::string_view /*target*/, std::string_view /*source*/,
                         const std::vector<std::string>& /*localPaths*/) {}

}  // namespace drelm::client
