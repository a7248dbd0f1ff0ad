/*
 * Writes arbitrary bytes to an anonymous in-memory file, runs the archive viewer's Examine on it
 * twice through its /proc path, and compares both runs' return values, summaries and entry lists.
 * The first run is then held to rules that any input must satisfy: the reported name and size, the
 * kind predicted from the signature, an error matching the return value, and per-kind limits on
 * flags, host names and entry counts. The answer is a fixed message naming the first broken rule.
 */
#pragma once
// Properties of the archive viewer that hold for any file content. Shared by
// the libFuzzer target and the bounded random-input test. The bytes go to an
// in-memory file that the viewer opens by its /proc path, as it would open a
// download.
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "services/archive_viewer.h"

namespace drelm::fuzz {

namespace archive_detail {

// One examination: whether Examine returned true, the archive summary, and each entry OnFileInfo
// reported, in order.
struct TExamination {
  bool Returned = false;
  services::TArchiveInfo Info;
  std::vector<services::TFileInfo> Entries;
};

// Compares the entry fields the checks rely on, pairwise and in order.
inline bool SameEntries(const std::vector<services::TFileInfo>& a,
                        const std::vector<services::TFileInfo>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].IsDirectory != b[i].IsDirectory || a[i].Filename != b[i].Filename || a[i].Size != b[i].Size ||
        a[i].Flags != b[i].Flags || a[i].HostOS != b[i].HostOS || a[i].ExtractVersion != b[i].ExtractVersion)
      return false;
  }
  return true;
}

inline services::TArchiveKind KindBySignature(std::string_view bytes) {
  using services::TArchiveKind;
  // Explicit lengths keep the embedded zero bytes part of each signature; a shorter input gives a
  // shorter view that does not compare equal.
  if (bytes.substr(0, 7) == std::string_view("Rar!\x1A\x07\x00", 7)) return TArchiveKind::Rar;
  if (bytes.substr(0, 4) == std::string_view("PK\x03\x04", 4)) return TArchiveKind::Zip;
  // The size test is needed because substr throws std::out_of_range when its start lies past the
  // end.
  if (bytes.size() >= 14 && bytes.substr(7, 7) == "**ACE**") return TArchiveKind::Ace;
  return TArchiveKind::None;
}

}  // namespace archive_detail

using archive_detail::TExamination;

// Examines `bytes` twice and returns nullptr when every property holds, else
// a description of the first one that does not. The first examination's
// outcome goes to `outcome` when given.
inline const char* CheckArchiveViewer(std::string_view bytes, TExamination* outcome = nullptr) {
  using namespace services;
  // MFD_CLOEXEC keeps the descriptor from passing to child processes.
  const int fd = memfd_create("archive", MFD_CLOEXEC);
  if (fd < 0) return "memfd_create failed";
  // write may store fewer bytes than asked, so the loop goes on from where it stopped; empty input
  // leaves an empty file.
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote <= 0) {
      close(fd);
      return "writing the in-memory file failed";
    }
    done += static_cast<std::size_t>(wrote);
  }
  TArchiveViewer viewer;
  viewer.Filename = "/proc/self/fd/" + std::to_string(fd);
  TExamination runs[2];
  for (TExamination& run : runs) {
    // The callback is rebound each time so that each run fills its own entry list.
    viewer.OnFileInfo = [&run](TArchiveViewer&, const TFileInfo& info) { run.Entries.push_back(info); };
    try {
      run.Returned = viewer.Examine();
    } catch (...) {
      // The descriptor is closed before returning so that no run leaks it.
      close(fd);
      return "Examine let an exception escape";
    }
    run.Info = viewer.ArchiveInfo();
  }
  close(fd);

  const TExamination& run = runs[0];
  if (outcome) *outcome = run;
  // Both runs read the same file, so every compared field must match.
  if (runs[1].Returned != run.Returned || runs[1].Info.Kind != run.Info.Kind ||
      runs[1].Info.Error != run.Info.Error || runs[1].Info.Flags != run.Info.Flags ||
      !archive_detail::SameEntries(runs[1].Entries, run.Entries))
    return "a second examination gave another result";
  if (run.Info.Filename != viewer.Filename) return "ArchiveInfo.Filename is not the examined name";
  // Size must equal the byte count, e.g. 20 input bytes give Size 20.
  if (run.Info.Size != static_cast<std::int64_t>(bytes.size()))
    return "ArchiveInfo.Size is not the file's length";
  if (run.Info.Kind != archive_detail::KindBySignature(bytes)) return "kind does not match the signature";
  if (run.Info.Kind == TArchiveKind::None) {
    // A non-archive must return true with aeNotAnArchive, no flags and no entries; no further
    // rules apply.
    if (!run.Returned || run.Info.Error != aeNotAnArchive || run.Info.Flags != 0 || !run.Entries.empty())
      return "a file that is no archive was not reported as such";
    return nullptr;
  }
  // For archives, true must mean aeOK and false must mean a corrupted or truncated walk.
  if (run.Returned && run.Info.Error != aeOK) return "true returned with an error";
  if (!run.Returned && run.Info.Error != aeCorrupted && run.Info.Error != aeTruncated)
    return "false returned without a walk fault";
  if (run.Info.Kind == TArchiveKind::Zip && run.Info.Flags != 0) return "ZIP archive flags set";
  // Only the five lowest bits may be set.
  if (run.Info.Flags > 31) return "unknown archive flag";
  // Every entry costs at least a 7-byte header of the file.
  if (run.Entries.size() > bytes.size() / 7 + 1) return "more entries than the file can hold";
  for (const TFileInfo& entry : run.Entries) {
    if (entry.Filename.size() > bytes.size()) return "a name longer than the file";
    if (entry.Size < 0) return "negative size";
    // Values above the two known entry flags combined are rejected.
    if (entry.Flags > (kFileSplit | kFileEncrypted)) return "unknown entry flag";
    const std::string_view host = entry.HostOS;
    const bool knownHost = host == "DOS" || host == "OS/2" || host == "WIN" || host == "UNIX";
    switch (run.Info.Kind) {
      case TArchiveKind::Zip:
        // ZIP entries may carry neither a folder mark nor any host but "unknown".
        if (entry.IsDirectory || host != "unknown") return "ZIP entry with a folder mark or a host";
        break;
      case TArchiveKind::Rar:
        // RAR spells the fallback host with a capital letter, unlike ACE.
        if (!knownHost && host != "Unknown") return "RAR entry with a wrong host name";
        break;
      default:
        if (!knownHost && host != "unknown") return "ACE entry with a wrong host name";
        // ACE entries must leave the extract version at 0.
        if (entry.ExtractVersion != 0) return "ACE entry with an extract version";
        break;
    }
  }
  return nullptr;
}

}  // namespace drelm::fuzz
