#pragma once
// The sounds the main window plays on events, each with the pair of settings
// that switches it on and names its wave file.
#include <cstdint>

namespace drelm::client {

enum class TEventSound : std::uint8_t {
  Connect,    // the main connection has logged in
  Download,   // a download completed
  Upload,     // an upload completed
  Failure,    // a transfer failed, or a download ran out of disk space
  URLSnatch,  // the URL snatcher queued a URL
};

struct TEventSoundSettings {
  const char* Switch;    // boolean setting: play the sound
  const char* FileName;  // string setting: the wave file
};

constexpr TEventSoundSettings EventSoundSettings(TEventSound sound) {
  switch (sound) {
    case TEventSound::Connect:
      return {"wavConnect", "wavConnectFilename"};
    case TEventSound::Download:
      return {"wavDownload", "wavDownloadFilename"};
    case TEventSound::Upload:
      return {"wavUpload", "wavUploadFilename"};
    case TEventSound::Failure:
      return {"wavFailure", "wavFailureFilename"};
    case TEventSound::URLSnatch:
      break;
  }
  return {"wavURLSnatch", "wavURLSnatchFilename"};
}

}  // namespace drelm::client
