#pragma once
// Where a report list's view sends the user's input: the click, selection
// change, double click, key release, header click and drop entry points of
// the window logic. The
// main window forwards them to TMainForm (InputOf); tests record them. GUI
// thread only.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "client/list_keys.h"

namespace drelm::client {
class TMainForm;
}

namespace drelm::gui {

struct TListInput {
  std::function<void(std::string_view list)> Click;
  // The user changed the selection or the focused row (after the model has it).
  std::function<void(std::string_view list)> SelectionChange;
  std::function<void(std::string_view list)> DoubleClick;
  std::function<void(std::string_view list, client::TListKey key, bool shift)> KeyUp;
  std::function<void(std::string_view list, int column)> ColumnClick;
  // Rows of the list `source` dropped on `target`, or (source empty) local
  // files dropped from the desktop's file manager; `targetRow` is the row
  // under the point of the drop (-1 for none).
  std::function<void(std::string_view target, std::string_view source, const std::vector<std::string>& paths,
                     int targetRow)>
      Drop;
  // In-place editing of a row's caption: whether the row may be edited, and
  // the edited text (false: the caption goes back).
  std::function<bool(std::string_view list, int row)> CanEdit;
  std::function<bool(std::string_view list, int row, const std::string& text)> Edited;
};

// The entry points of the main window's logic.
TListInput InputOf(client::TMainForm& form);

}  // namespace drelm::gui
