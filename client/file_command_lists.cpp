/*
 * Builds the ";"-terminated FTP command lists for delete, rename, chmod and make-directory,
 * leaving out each name FitsCommandList rejects and reporting it in Refused; a typed list passes
 * through whole unless it holds a command break.
 */
#include "client/file_command_lists.h"

#include "engine/command_text.h"

namespace drelm::client {

bool FitsCommandList(std::string_view name) {
  // An empty name is refused as well.
  return !name.empty() && !engine::HoldsCommandBreak(name) && name.find(';') == std::string_view::npos;
}

TCommandList DeleteCommands(const std::vector<TRemoteRowName>& rows) {
  TCommandList list;
  for (const TRemoteRowName& row : rows) {
    // ".." is skipped silently rather than reported; rows {a, directory c, x;y} give "DELE a;RMD
    // c;" with Refused {x;y}.
    if (row.Name == "..") continue;
    if (!FitsCommandList(row.Name)) {
      list.Refused.push_back(row.Name);
      continue;
    }
    list.Text += (row.DirectoryLike ? "RMD " : "DELE ") + row.Name + ";";
  }
  return list;
}

TCommandList RenameCommands(const std::string& oldName, const std::string& newName) {
  TCommandList list;
  for (const std::string* name : {&oldName, &newName})
    if (!FitsCommandList(*name)) list.Refused.push_back(*name);
  // Either name refused leaves the text empty, and both may be listed, old name first.
  if (list.Refused.empty()) list.Text = "RNFR " + oldName + ";RNTO " + newName + ";";
  return list;
}

TCommandList ChmodCommands(const std::string& mode, const std::vector<std::string>& names) {
  TCommandList list;
  if (!FitsCommandList(mode)) {
    list.Refused.push_back(mode);
    // A refused mode returns at once, so no name is checked and Refused holds only the mode.
    return list;
  }
  for (const std::string& name : names) {
    if (name == "..") continue;
    if (!FitsCommandList(name)) {
      list.Refused.push_back(name);
      continue;
    }
    list.Text += "SITE CHMOD " + mode + " " + name + ";";
  }
  return list;
}

TCommandList MakeDirCommands(const std::string& name) {
  TCommandList list;
  if (FitsCommandList(name))
    list.Text = "MKD " + name + ";";
  else
    list.Refused.push_back(name);
  return list;
}

TCommandList TypedCommands(const std::string& typed) {
  TCommandList list;
  // ";" stays allowed here because it separates the user's own commands; an empty typed text gives
  // empty Text and no refusal.
  if (engine::HoldsCommandBreak(typed))
    list.Refused.push_back(typed);
  else
    list.Text = typed;
  return list;
}

}  // namespace drelm::client
