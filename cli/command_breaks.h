#pragma once
// CR, LF and NUL end or cut a line of the FTP control connection: a name, a
// path or a log-on field that holds one would send a command of its own (a
// password "pw\r\nDELE x" sends "DELE x"). drelmftp-cli refuses such a text
// where it comes in from the command line, before anything is sent, with an
// error of its own (engine::HoldsCommandBreak tells a single text); the text
// is shown with those bytes made visible. Pure functions; any thread.
#include <string>
#include <string_view>

namespace drelm::cli {

// Whether the URL holds CR, LF or NUL as bytes or, in an ftp:// URL (whose
// parts are percent-decoded), as "%0D", "%0A" or "%00". An http:// URL is
// sent as it stands, so its escapes stay escapes.
bool URLHoldsCommandBreak(const std::string& url);

// The text with every control byte written as "\r", "\n", "\0" or "\xNN",
// so that it cannot break or redraw a line on the terminal.
std::string VisibleText(std::string_view text);

}  // namespace drelm::cli
