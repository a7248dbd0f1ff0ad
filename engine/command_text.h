#pragma once
// Text that ends up inside a command on the control connection. A carriage
// return or line feed there would end the command and start another one the
// user never asked for; a zero byte cuts the line short on many servers.
// Names, paths and log-on fields are refused when they hold one, wherever
// they come from (URL, queue file, dialog, listing). Pure functions.
#include <string>
#include <string_view>

namespace drelm::engine {

// Whether `text` holds CR, LF or NUL.
bool HoldsCommandBreak(std::string_view text);

// "<what> holds a line break or a zero byte", the failure of a refused name.
std::string CommandBreakText(std::string_view what);

}  // namespace drelm::engine
