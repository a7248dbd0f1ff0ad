/*
 * Finds what a remote path names by first changing into it. Only when the server refuses does it
 * change to the parent folder, list it and search the listing for the name. A lost or interrupted
 * step ends the lookup, with the connection's problem text. The refusal text from the first step
 * stays in Problem even when the listing later settles the kind.
 */
#include "cli/path_lookup.h"

#include <vector>

namespace drelm::cli {

TPathLookup LookUpPath(TMainConnection& connection, const std::string& parent, const std::string& name) {
  TPathLookup result;
  result.End = connection.ChangeDir(parent + name);
  if (result.End == TStepEnd::Done) {
    result.Kind = TPathKind::Folder;
    return result;
  }
  result.Problem = connection.Problem();
  if (result.End != TStepEnd::Refused) return result;

  // Not a folder that can be entered: the listing above tells what it is.
  result.End = TStepEnd::Done;
  std::string above = parent;
  // Drops the trailing slash so "/a/b/" becomes "/a/b", while a lone "/" is kept for the top.
  if (above.size() > 1 && above.back() == '/') above.pop_back();
  std::vector<engine::TDirListEntry> entries;
  TStepEnd step = connection.ChangeDir(above);
  if (step == TStepEnd::Done) step = connection.List(entries);
  if (step == TStepEnd::Refused) return result;  // Unknown
  if (step != TStepEnd::Done) {
    result.End = step;
    result.Problem = connection.Problem();
    return result;
  }
  result.Kind = TPathKind::Missing;
  for (const engine::TDirListEntry& entry : entries) {
    if (entry.Name != name) continue;
    result.Kind = entry.Kind == engine::dkDirectory ? TPathKind::ClosedFolder : TPathKind::File;
    result.Entry = entry;
    break;
  }
  return result;
}

}  // namespace drelm::cli
