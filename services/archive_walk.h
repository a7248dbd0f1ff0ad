#pragma once
// What the three format walks of the archive viewer share: the file, the
// summary they fill, the entry record they reuse and the way they report it.
// A walk throws EArchiveFault at a fault; one that reaches its end sets
// Info.Error to aeOK.
#include <cstdint>
#include <functional>
#include <string_view>

#include "services/archive_file_reader.h"
#include "services/archive_viewer.h"

namespace drelm::services {

struct TArchiveWalk {
  TArchiveFileReader& File;
  TArchiveInfo& Info;
  std::function<void(const TFileInfo&)> Report;
  TFileInfo Entry;  // cleared at the start, reused for every entry
};

// "DOS", "OS/2", "WIN", "UNIX" for host bytes 0 to 3; any other byte gives
// `unknown`.
std::string_view HostOSName(std::uint8_t host, std::string_view unknown);

// Whether an entry's attribute word marks a directory: bit 0x10 (the DOS
// attribute) for every host but UNIX, whose entries carry a file mode, where
// the file type says it (bit 0x10 is the group's write permission there).
bool IsDirectoryAttribute(std::uint32_t attributes, std::uint8_t host);

void WalkZip(TArchiveWalk& walk);
void WalkRar(TArchiveWalk& walk);
void WalkAce(TArchiveWalk& walk);

}  // namespace drelm::services
