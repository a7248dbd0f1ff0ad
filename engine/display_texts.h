#pragma once
// The texts of the thread status panel ("DrelmDisplay"): eighteen texts that
// a language file may replace line by line at start-up. "%.2n" is a number
// with two decimals and thousands separators (platform/text_format.h).
// Safe to read from any thread.
#include <cstddef>
#include <string>

#include "platform/replaceable_texts.h"

namespace drelm::engine {

enum TDisplayTextId : std::size_t {
  dtError,              // host, error message
  dtConnecting,         // host
  dtNoLogin,            // host
  dtCouldNotLogin,      // host
  dtDisconnected,       // "server"
  dtPreparingUpload,    // host, path
  dtExploring,          // host, path
  dtBusy,               // host
  dtWaitingForLogin,    // host
  dtIdleOfTimeout,      // host, idle seconds, idle time-out
  dtIdle,               // host, idle seconds
  dtRecursiveDeletion,  // host, directory
  dtChangingInto,       // host, directory
  dtGettingDirList,     // host, directory
  dtDownloading,        // host, file, kb/s, bytes so far, size, time left
  dtUploading,          // likewise
  dtSpeedLimitMark,
  dtMainThreadMark,
};

inline constexpr std::size_t kDisplayTextCount = 18;

// The process's list, replaced at start-up by the language loader.
platform::TReplaceableTexts& DisplayTexts();
std::string DisplayText(TDisplayTextId id);

}  // namespace drelm::engine
