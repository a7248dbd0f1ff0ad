/*
 * Checks and rewrites names met on a tree walk, and builds the log lines that report what a walk
 * skipped or could not do. Each line passes its name or path through Shown, so control bytes print
 * as "?".
 */
#include "engine/walk_names.h"

#include <cctype>

#include "engine/transfer_names.h"

namespace drelm::engine {

namespace {

// Copies the text and replaces each byte below 0x20, and DEL (0x7f), by "?". Bytes above 0x7f
// stay, since the cast to unsigned char keeps them out of the range.
std::string Shown(std::string_view text) {
  std::string shown(text);
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return shown;
}

}  // namespace

// IsSafeFileName's test comes first; the added search refuses a CR or LF whatever that test
// decides.
bool IsSafeWalkName(std::string_view name) {
  return IsSafeFileName(name) && name.find_first_of("\r\n") == std::string_view::npos;
}

std::string LocalFormOfDirName(std::string_view name) {
  std::string local(name);
  for (char& c : local)
    if (c == '<' || c == '>' || c == '|' || c == '+' || c == ' ') c = '_';
  return local;
}

bool LooksLikeRelease(std::string_view name) {
  std::string upper(name);
  // Upper-cases a copy through unsigned char, so bytes above 0x7f reach toupper safely and ".nfo"
  // matches as ".NFO".
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper.find("  ") != std::string::npos || upper.find(".NFO") != std::string::npos ||
         upper.find("-=") != std::string::npos;
}

std::string UnsafeNameSkippedText(std::string_view name) { return "SKIPPED: unsafe name: " + Shown(name); }

std::string OutsideTargetSkippedText(std::string_view path) {
  return "SKIPPED: outside the target folder: " + Shown(path);
}

std::string LinkLoopSkippedText(std::string_view path) {
  return "SKIPPED: folder link back to itself: " + Shown(path);
}

std::string RemoteLoopSkippedText(std::string_view path) {
  return "SKIPPED: folder leads back to one above it: " + Shown(path);
}

// For example, mostDepth 20 and path "/a" give "SKIPPED: more than 20 folders deep: /a".
std::string TooDeepSkippedText(std::string_view path, int mostDepth) {
  return "SKIPPED: more than " + std::to_string(mostDepth) + " folders deep: " + Shown(path);
}

std::string StartFolderRefusedText(std::string_view path) {
  return "cannot enter remote folder " + Shown(path);
}

std::string NotAFileSkippedText(std::string_view path) {
  return "SKIPPED: neither a file nor a folder: " + Shown(path);
}

std::string UnreadableFolderSkippedText(std::string_view path, std::string_view reason) {
  return "SKIPPED: cannot read local folder " + Shown(path) + ": " + std::string(reason);
}

std::string LocalFolderMakeText(std::string_view path, std::string_view reason) {
  return "cannot create local folder " + Shown(path) + ": " + std::string(reason);
}

}  // namespace drelm::engine
