#pragma once
// Texts that end up inside one FTP command line (host names, user names,
// passwords, folders, file names): a carriage return or line feed would end
// the command early and start another one, and a NUL cuts it short. Such a
// text is refused where it enters. Pure functions; any thread.
#include <string_view>

namespace drelm::settings {

// Whether the text holds CR, LF or NUL.
bool BreaksCommandLine(std::string_view text);

}  // namespace drelm::settings
