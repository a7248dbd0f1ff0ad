#pragma once
// Names met on a tree walk. Pure functions, any thread.
#include <string>
#include <string_view>

namespace drelm::engine {

// Whether a name from a listing (remote or local) may take part in a walk:
// one plain name (IsSafeFileName) without a carriage return or line feed,
// which would end the command that carries it and start another.
bool IsSafeWalkName(std::string_view name);

// The local form of a remote directory name: each "<", ">", "|", "+" and
// blank becomes "_". File names keep their own form.
std::string LocalFormOfDirName(std::string_view name);

// Whether a name seen while scanning looks like a release: in upper case it
// contains two blanks in a row, ".NFO" or "-=".
bool LooksLikeRelease(std::string_view name);

// The response lines that report what a walk left out, shown in the log
// like a reply. Control bytes of the name are shown as "?".
std::string UnsafeNameSkippedText(std::string_view name);
std::string OutsideTargetSkippedText(std::string_view path);
std::string LinkLoopSkippedText(std::string_view path);
std::string RemoteLoopSkippedText(std::string_view path);
std::string TooDeepSkippedText(std::string_view path, int mostDepth);
std::string NotAFileSkippedText(std::string_view path);
std::string UnreadableFolderSkippedText(std::string_view path, std::string_view reason);
// The failure of a walk whose starting folder cannot be entered.
std::string StartFolderRefusedText(std::string_view path);
// The failure of a walk whose local folder cannot be made.
std::string LocalFolderMakeText(std::string_view path, std::string_view reason);

}  // namespace drelm::engine
