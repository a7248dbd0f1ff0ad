#pragma once
// The resume and transfer-type flags a queued job gets from the tool bar's
// switches, and the extension list test behind the automatic type. Pure
// functions on values; any thread.
#include <cstdint>
#include <string>
#include <string_view>

namespace drelm::engine {
class TFTPJob;
}

namespace drelm::client {

// The default of the setting "ASCIIFiles": extensions sent as ASCII.
inline constexpr std::string_view kDefaultASCIIFiles = ".txt.htm.html.nfo.diz";

// Which of the three type buttons is down.
enum class TTransferType { Auto, Binary, ASCII };

struct TTransferSwitches {
  bool NoResume = false;  // "Enable / Disable Resuming" is down
  TTransferType Type = TTransferType::Auto;
  std::string ASCIIFiles{kDefaultASCIIFiles};
};

// The extension of a file name from its last "." on, in lower case; empty
// when the name has no ".".
std::string ExtensionOf(std::string_view fileName);

// Whether the extension occurs in the list once both end with a ".": so
// ".htm" is in ".txt.htm.html" while ".tm" is not, and no extension matches
// across two entries. An empty extension, and "." alone (a name ending in
// "."), is never in a list.
bool ExtensionInList(std::string_view extension, std::string_view list);

// jfASCII for a name whose extension is in the list, jfBinary otherwise.
std::uint8_t TypeFlagOfName(std::string_view fileName, std::string_view asciiFiles);
// The type flag the switches give a file: the type buttons' choice, or the
// name's when the choice is automatic.
std::uint8_t TypeFlagOf(std::string_view fileName, const TTransferSwitches& switches);

// SetTransferFlags: adds the no-resume flag when the switch says so, then
// the type flag of the pressed type button (by extension for Auto).
void SetTransferFlags(engine::TFTPJob& job, const TTransferSwitches& switches);

}  // namespace drelm::client
