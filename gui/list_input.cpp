/*
 * Builds a TListInput whose every entry passes its arguments unchanged to the matching List*
 * method of a TMainForm.
 */
#include "gui/list_input.h"

#include "client/main_form.h"

namespace drelm::gui {

// Each lambda holds `form` by reference, so the form must outlive every copy of the returned
// input; CanEdit and Edited hand the form's answer back to the view.
TListInput InputOf(client::TMainForm& form) {
  TListInput input;
  input.Click = [&form](std::string_view list) { form.ListClick(list); };
  input.SelectionChange = [&form](std::string_view list) { form.ListSelectionChange(list); };
  input.DoubleClick = [&form](std::string_view list) { form.ListDoubleClick(list); };
  input.KeyUp = [&form](std::string_view list, client::TListKey key, bool shift) {
    form.ListKeyUp(list, key, shift);
  };
  input.ColumnClick = [&form](std::string_view list, int column) { form.ListColumnClick(list, column); };
  input.Drop = [&form](std::string_view target, std::string_view source,
                       const std::vector<std::string>& paths,
                       int targetRow) { form.ListDrop(target, source, paths, targetRow); };
  input.CanEdit = [&form](std::string_view list, int row) { return form.ListCanEdit(list, row); };
  input.Edited = [&form](std::string_view list, int row, const std::string& text) {
    return form.ListEdited(list, row, text);
  };
  return input;
}

}  // namespace drelm::gui
