#pragma once
// The captions of the four message box kinds ("DialogCaptions"), which a
// language file may replace line by line at start-up. Safe to read from any thread.
#include <cstddef>
#include <string>

#include "platform/replaceable_texts.h"

namespace drelm::language {

enum TMessageKind : std::size_t { mkWarning, mkError, mkInformation, mkConfirmation };

inline constexpr std::size_t kDialogCaptionCount = 4;

platform::TReplaceableTexts& DialogCaptions();
std::string DialogCaption(TMessageKind kind);

}  // namespace drelm::language
