#pragma once
// drelmftp-cli ls: one listing of a remote folder through a main connection,
// printed one entry a line, tab-separated: kind (file, dir or link), size in
// bytes, date (ISO 8601), name. Main thread.
#include <cstdio>
#include <string>

#include "cli/cli_options.h"
#include "engine/dir_list_entry.h"

namespace drelm::cli {

class TSignalWatch;

// One output line, without its line end.
std::string ListingLine(const engine::TDirListEntry& entry);

// Returns the exit status.
int RunList(const TCliOptions& options, std::FILE* out, std::FILE* err, TSignalWatch& signals);

}  // namespace drelm::cli
