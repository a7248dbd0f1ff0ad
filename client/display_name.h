#pragma once
// Names as the window shows them. File names are bytes: a local name that
// is valid UTF-8 is shown as it is, any other is read as Latin-1 and shown
// converted to UTF-8. The shown text is for the eyes only: whatever is
// opened, sent or stored uses the original bytes. Pure functions; any thread.
#include <string>
#include <string_view>

namespace drelm::client {

bool IsValidUtf8(std::string_view bytes);
// The bytes as UTF-8: unchanged when valid, else each byte as its Latin-1
// character.
std::string DisplayName(std::string_view bytes);

}  // namespace drelm::client
