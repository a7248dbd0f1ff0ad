/*
 * Keeps the engine's status and panel texts in one function-local static TReplaceableTexts, built
 * on its first use; DisplayText looks a text up by its TDisplayTextId.
 */
#include "engine/display_texts.h"

namespace drelm::engine {

platform::TReplaceableTexts& DisplayTexts() {
  // Most texts put the host on the first line and the activity after "\r\n"; their %s, %d and %.2n
  // markers are left for the caller to fill.
  static platform::TReplaceableTexts texts({
      "Host: %s\r\nError: %s",
      "Host: %s\r\nConnecting ...",
      "No login: %s",
      "Could not login on %s",
      "Disconnected from %s",
      "Host: %s\r\nPreparing upload of %s",
      "Host: %s\r\nExploring %s",
      "Host: %s\r\nBusy",
      "Host: %s\r\nWaiting for next login attempt... ",
      "Host: %s\r\nIdle for %d of %d sec",
      "Host: %s\r\nIdle for %d sec",
      "Host: %s\r\nRecursive deletion of %s",
      "Host: %s\r\nChanging into %s",
      "Host: %s\r\nGetting dirlist for %s",
      "Host: %s\r\nDownloading %s with %.2n kb/s, %d of %d bytes, %s sec left",
      "Host: %s\r\nUploading %s with %.2n kb/s, %d of %d bytes, %s sec left",
      "[SpeedLimit]",
      "[MainThread]",
  });
  // The language builds this static exactly once, even when several threads make the first call
  // together.
  return texts;
}

std::string DisplayText(TDisplayTextId id) { return DisplayTexts().Text(id); }

}  // namespace drelm::engine
