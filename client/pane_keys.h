#pragma once
// The keys both file panes answer alike, each pane with its own actions:
// Backspace goes up, Enter opens the focused row, a key that moves the focus
// re-checks what the selection enables, F5 lists the folder again.
#include <functional>

#include "client/list_keys.h"

namespace drelm::client {

struct TPaneKeyActions {
  std::function<void()> Up;
  std::function<void()> Open;
  std::function<void()> SelectionMoved;
  std::function<void()> Refresh;
};

void AnswerPaneKey(TListKey key, const TPaneKeyActions& actions);

}  // namespace drelm::client
