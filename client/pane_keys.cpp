/*
 * Maps a list key to one of the pane's four actions and calls it; an unmapped key, or an action
 * left empty, does nothing.
 */
#include "client/pane_keys.h"

namespace drelm::client {

void AnswerPaneKey(TListKey key, const TPaneKeyActions& actions) {
  const std::function<void()>* action = nullptr;
  switch (key) {
    case TListKey::Backspace:
      action = &actions.Up;
      break;
    case TListKey::Enter:
      action = &actions.Open;
      break;
    case TListKey::PageUp:
    case TListKey::PageDown:
    case TListKey::End:
    case TListKey::Home:
    case TListKey::Up:
    case TListKey::Down:
      action = &actions.SelectionMoved;
      break;
    case TListKey::F5:
      action = &actions.Refresh;
      break;
    default:
      break;
  }
  // The pointer may be set while its std::function is empty, so both are checked.
  if (action && *action) (*action)();
}

}  // namespace drelm::client
