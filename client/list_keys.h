#pragma once
// The keys a report list acts on, as the view forwards them to the logic.
// Plain data; any thread.
namespace drelm::client {

enum class TListKey { Backspace, Enter, PageUp, PageDown, End, Home, Up, Down, Delete, F2, F5, Other };

}  // namespace drelm::client
