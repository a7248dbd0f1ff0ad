/*
 * Implements TRAR's listing and unpacking passes over the archive layer. Each pass opens its own
 * handle and reads headers until a code other than success. After a successful open, it closes the
 * handle on every way out. Events are called synchronously from inside these calls. Stop is
 * checked once per header through TakeStop, which also clears it.
 */
#include "setup/rar_component.h"

#include <algorithm>

namespace drelm::setup {

namespace {

// ASCII-only case folding that does not depend on the locale; every other byte compares as it is.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool TNameLessIgnoringCase::operator()(const std::string& a, const std::string& b) const {
  // Makes "Readme.TXT" and "README.txt" equivalent, so a FilesToExtract entry matches a header
  // name of any case.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return Lower(x) < Lower(y); });
}

std::string TRAR::ErrorText(int code) {
  switch (code) {
    case kRarEndArchive:
      return "End of archive";
    case kRarNoMemory:
      return "Not enough memory to initialize data structures";
    case kRarBadData:
      return "CRC error, data damaged";
    case kRarBadArchive:
      return "File is not valid RAR archive";
    case kRarUnknownFormat:
      return "Unknown comment format";
    case kRarOpenError:
      return "File open error";
    case kRarCreateError:
      return "File create error";
    case kRarCloseError:
      return "File close error";
    case kRarReadError:
      return "Read error";
    case kRarWriteError:
      return "Write error";
    case kRarSmallBuffer:
      return "Buffer is too small for comment";
    default:
      return "Unknown error";
  }
}

TRarVolumeCallback TRAR::VolumeCallback() const {
  // An empty callback is returned when none is set. Otherwise the lambda captures this, so it must
  // not outlive the TRAR.
  if (!OnVolumeChange) return {};
  return [this](const std::string& volume, int mode) { return OnVolumeChange(volume, mode); };
}

void TRAR::List() {
  TRAROpenArchiveData open;
  open.ArcName = ArchiveName;
  open.OpenMode = kRarOpenList;
  TRarHandle archive = RAROpenArchive(open, VolumeCallback());
  if (open.OpenResult != kRarSuccess) {
    RaiseError(open.OpenResult);
    return;
  }
  RARHeaderData header;
  int code = kRarSuccess;
  while ((code = RARReadHeader(*archive, header)) == kRarSuccess) {
    if (OnListFile) OnListFile(header);
    // OnListFile fires before Stop is checked, so the entry at which the stop is seen has still
    // been reported.
    if (TakeStop()) {
      RARCloseArchive(archive);
      return;
    }
    if (header.CmtState == 1 && OnComment) OnComment({static_cast<int>(header.CmtBuf.size()), header.CmtBuf});
    const int skipped = RARProcessFile(*archive, kRarSkip, {});
    if (skipped != kRarSuccess) {
      RaiseError(skipped);
      break;
    }
  }
  // Any code other than success ends the header loop, but only kRarBadData is reported afterwards.
  if (code == kRarBadData) RaiseError(kRarBadData);
  RARCloseArchive(archive);
}

bool TRAR::Extract() {
  bool result = true;
  if (ArchiveName.empty()) {
    RaiseError(kRarBadArchive);
    return false;
  }
  TRAROpenArchiveData open;
  open.ArcName = ArchiveName;
  open.OpenMode = kRarOpenExtract;
  TRarHandle archive = RAROpenArchive(open, VolumeCallback());
  if (open.OpenResult != kRarSuccess) {
    RaiseError(open.OpenResult);
    return false;
  }
  if (OnProcessData) {
    RARSetProcessDataProc(*archive, [this](const char* block, int size) {
      // unpacked_ adds up the bytes of the current entry and is handed to OnProcessData as the
      // position; it is reset to zero before each extracted entry.
      unpacked_ += size;
      return OnProcessData(block, size, unpacked_);
    });
  }
  if (OnRefused) RARSetRefusalProc(*archive, OnRefused);
  std::string password;
  RARHeaderData header;
  int code = kRarSuccess;
  while ((code = RARReadHeader(*archive, header)) == kRarSuccess) {
    if (TakeStop()) {
      RARCloseArchive(archive);
      // A stop returns the result so far, which is true unless an earlier entry failed.
      return result;
    }
    if (!FilesToExtract.empty() && !FilesToExtract.contains(header.FileName)) {
      // An unwanted entry still has to be processed with kRarSkip to move on to the next header.
      const int skipped = RARProcessFile(*archive, kRarSkip, TargetDir);
      if (skipped != kRarSuccess) {
        RaiseError(skipped);
        RARCloseArchive(archive);
        return false;
      }
      continue;
    }
    if (OnExtracting) OnExtracting(header);
    unpacked_ = 0;
    if ((header.Flags & kRarFlagEncrypted) && OnReqPassword) {
      OnReqPassword(header, password);
      if (!password.empty()) RARSetPassword(*archive, password);
    }
    // A folder entry is made too, so that the archive's empty folders exist.
    const int processed = RARProcessFile(*archive, kRarExtract, TargetDir);
    if (OnExtract) OnExtract(header, processed == kRarSuccess);
    if (processed != kRarSuccess) {
      result = false;
      RaiseError(processed);
      // A create error or bad data marks the result false, but the pass goes on with the next
      // entry; any other error closes the handle and returns false at once.
      if (processed != kRarCreateError && processed != kRarBadData) {
        RARCloseArchive(archive);
        return false;
      }
    }
  }
  if (code == kRarBadData) {
    result = false;
    RaiseError(kRarBadData);
  }
  RARCloseArchive(archive);
  return result;
}

}  // namespace drelm::setup
