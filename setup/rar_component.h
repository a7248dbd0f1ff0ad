#pragma once
// TRAR lists and unpacks an archive in two passes over the archive layer
// (unrar.h) and raises an event for each step. The setup program lists the
// archive first to record what it will install, then unpacks it.
//
// Both passes run in the caller's thread and raise every event there, from
// inside the archive calls. `Stop` may be set from any thread: it is honoured
// at the next entry and then cleared, so the component is ready for another
// pass. Each pass opens and closes its own archive handle.
#include <atomic>
#include <functional>
#include <set>
#include <string>

#include "setup/unrar.h"

namespace drelm::setup {

struct TComment {
  int Size = 0;
  std::string Text;
};

// Names compared without regard to ASCII letter case.
struct TNameLessIgnoringCase {
  bool operator()(const std::string& a, const std::string& b) const;
};

class TRAR {
 public:
  std::string ArchiveName;
  // Entries to unpack; empty means all.
  std::set<std::string, TNameLessIgnoringCase> FilesToExtract;
  // Destination folder; unpacking needs one.
  std::string TargetDir;
  std::atomic<bool> Stop{false};

  std::function<int(const char* block, int size, std::int64_t position)> OnProcessData;
  std::function<int(const std::string& volume, int mode)> OnVolumeChange;
  std::function<void(int error)> OnError;
  std::function<void(const TComment& comment)> OnComment;
  std::function<void(const RARHeaderData& entry)> OnListFile;
  std::function<void(const RARHeaderData& entry)> OnExtracting;
  std::function<void(const RARHeaderData& entry, bool result)> OnExtract;
  std::function<void(const RARHeaderData& entry, std::string& password)> OnReqPassword;
  // An entry that is refused (a name outside the folder, a link leading out...).
  std::function<void(const std::string& name, const std::string& why)> OnRefused;

  // The listing pass.
  void List();
  // The unpacking pass; true when no error was reported.
  bool Extract();

  static std::string ErrorText(int code);

 private:
  void RaiseError(int code) const {
    if (OnError) OnError(code);
  }
  // Clears Stop and tells whether it was set.
  bool TakeStop() { return Stop.exchange(false); }
  TRarVolumeCallback VolumeCallback() const;

  std::int64_t unpacked_ = 0;
};

}  // namespace drelm::setup
