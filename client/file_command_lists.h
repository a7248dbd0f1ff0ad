#pragma once
// The command lists the file commands give the main connection: one text of
// FTP commands, each followed by ";", that the engine sends one by one. A
// name goes into such a list only when it cannot end its command early: CR,
// LF and NUL would start a new line on the control connection, and ";"
// would start a new command in the list (a server's file named
// "a;DELE b" must not delete b). Refused names are returned so that the
// window can say which were left out. Pure functions; any thread.
#include <string>
#include <string_view>
#include <vector>

namespace drelm::client {

// Whether a name may stand inside a command of a command list.
bool FitsCommandList(std::string_view name);

struct TCommandList {
  std::string Text;                  // "DELE a;RMD c;" ...; empty: nothing to send
  std::vector<std::string> Refused;  // names left out, in row order
};

// One remote row for a command list: its name and whether it is
// directory-like (a directory or a link).
struct TRemoteRowName {
  std::string Name;
  bool DirectoryLike = false;
};

// "DELE name;" for a file, "RMD name;" for a directory-like row, in the
// order given; ".." is skipped.
TCommandList DeleteCommands(const std::vector<TRemoteRowName>& rows);
// "RNFR old;RNTO new;" (both names must fit; empty text otherwise).
TCommandList RenameCommands(const std::string& oldName, const std::string& newName);
// "SITE CHMOD mode name;" for each name but ".."; a mode that does not fit
// refuses the whole list.
TCommandList ChmodCommands(const std::string& mode, const std::vector<std::string>& names);
// "MKD name;".
TCommandList MakeDirCommands(const std::string& name);
// A command list typed by the user: as typed (its ";" separate commands),
// empty when it holds CR, LF or NUL.
TCommandList TypedCommands(const std::string& typed);

}  // namespace drelm::client
