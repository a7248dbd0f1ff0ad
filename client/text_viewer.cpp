/*
 * Holds the viewed text as one byte string plus start and end offsets for each line, so a line is
 * cut out and converted only when the window asks for it. Load indexes a local file in one pass,
 * while AddLine and EndOfLines build a remote file line by line under the byte cap. Menu clicks
 * change state and tell the attached view. ReadFileText and WriteFileReplacing do the file input
 * and output with POSIX calls.
 */
#include "client/text_viewer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace drelm::client {

namespace names = viewer_names;
using forms::TElementKind;

namespace {

constexpr const char* kLeftOutNote = "[... the rest is not shown: the viewer holds at most 256 MiB]";
constexpr std::size_t kTabWidth = 8;

}  // namespace

TTextViewer::TTextViewer() : TForm(names::kForm, "") { Build(); }

TTextViewer::~TTextViewer() {
  OwnedView.reset();
  AttachView(nullptr);
}

// Each item names its parent. The charset items are toggles with Tags 0 and 1, and Windows starts
// checked to match charset_.
void TTextViewer::Build() {
  Add(names::kMainMenu, TElementKind::MainMenu, "");
  Add(names::kFileMenu, TElementKind::MenuItem, names::kMainMenu, "&File");
  Add(names::kSaveAsItem, TElementKind::MenuItem, names::kFileMenu, "Save As ...");
  Add(names::kFileSeparator, TElementKind::MenuItem, names::kFileMenu, "-");
  Add(names::kExitItem, TElementKind::MenuItem, names::kFileMenu, "Exit");
  Add(names::kDisplayMenu, TElementKind::MenuItem, names::kMainMenu, "Display");
  forms::TElement& windows =
      Add(names::kWindowsItem, TElementKind::MenuItem, names::kDisplayMenu, "Windows charset");
  windows.ShortCut = "A";
  windows.Tag = 0;
  windows.Toggle = true;
  windows.Checked = true;
  forms::TElement& dos = Add(names::kDosItem, TElementKind::MenuItem, names::kDisplayMenu, "DOS charset");
  dos.ShortCut = "S";
  dos.Tag = 1;
  dos.Toggle = true;
  Add(names::kDisplaySeparator, TElementKind::MenuItem, names::kDisplayMenu, "-");
  forms::TElement& wrap = Add(names::kWordWrapItem, TElementKind::MenuItem, names::kDisplayMenu, "Wordwrap");
  wrap.ShortCut = "W";
  wrap.Toggle = true;
  OnClick(names::kSaveAsItem, [this] { SaveAs1Click(); });
  OnClick(names::kExitItem, [this] { Exit1Click(); });
  OnClick(names::kWindowsItem, [this] { SetCharset(TViewerCharset::Windows); });
  OnClick(names::kDosItem, [this] { SetCharset(TViewerCharset::Dos); });
  OnClick(names::kWordWrapItem, [this] { Wordwrap1Click(); });
}

void TTextViewer::AttachViewerView(TTextViewerView* view) {
  view_ = view;
  AttachView(view);
}

// For "a\r\nb\n" the lines span 0..2 and 3..4. After the final LF, start equals the size, so no
// empty line is added, while text without a final LF still gets its last line.
void TTextViewer::Load(std::string bytes, bool truncated) {
  bytes_ = std::move(bytes);
  starts_.clear();
  ends_.clear();
  truncated_ = truncated;
  std::size_t start = 0;
  while (start < bytes_.size()) {
    const void* found = std::memchr(bytes_.data() + start, '\n', bytes_.size() - start);
    const std::size_t end =
        found ? static_cast<std::size_t>(static_cast<const char*>(found) - bytes_.data()) : bytes_.size();
    starts_.push_back(start);
    ends_.push_back(end);
    start = end + 1;
  }
  if (view_) view_->LinesReset();
  // AddLine lets the note through even though truncated_ is already set.
  if (truncated_) AddLine(kLeftOutNote);
}

void TTextViewer::Append(std::string_view line) {
  // The offsets exclude the LF that Append adds, so a received line is stored as a file would hold
  // it.
  starts_.push_back(bytes_.size());
  bytes_.append(line);
  ends_.push_back(bytes_.size());
  bytes_ += '\n';
  if (view_) view_->LinesAdded(starts_.size() - 1, 1);
}

void TTextViewer::AddLine(std::string_view text) {
  // Once truncated, every later line is dropped except the note.
  if (truncated_ && text != kLeftOutNote) return;
  // The +1 counts the LF that Append adds. With MaxBytes 10 and 6 bytes held, a 3-byte line fits,
  // but a 4-byte line sets truncated_.
  if (bytes_.size() + text.size() + 1 > MaxBytes) {
    truncated_ = true;
    return;
  }
  Append(text);
}

void TTextViewer::EndOfLines() {
  // The receiver reports the end of a file that ends with a line feed as one
  // more, empty, line: the file shows as a local one would.
  if (!starts_.empty() && starts_.back() == ends_.back() && !truncated_) {
    // Besides the empty line, bytes_.pop_back removes that line's LF, so Bytes keeps exactly one
    // LF per remaining line.
    starts_.pop_back();
    ends_.pop_back();
    bytes_.pop_back();
    if (view_) view_->LinesReset();
  }
  // Append bypasses the cap, so the note appears even when AddLine could not fit it, and never
  // twice.
  if (truncated_ && (starts_.empty() || RawLine(starts_.size() - 1) != kLeftOutNote)) Append(kLeftOutNote);
}

std::string_view TTextViewer::RawLine(std::size_t index) const {
  if (index >= starts_.size()) return {};
  std::string_view line(bytes_.data() + starts_[index], ends_[index] - starts_[index]);
  // The CR is hidden from display only; Bytes and saving keep it.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

std::string TTextViewer::DisplayLine(std::size_t index) {
  const std::string_view raw = RawLine(index);
  std::string shown;
  shown.reserve(raw.size());
  for (const char c : raw) {
    if (c == '\t') {
      // Counts the characters already built: after 3 of them a tab adds 5 spaces. Both sets use
      // one byte per character, so counting before conversion gives the right columns.
      shown.append(kTabWidth - shown.size() % kTabWidth, ' ');
    } else if (static_cast<unsigned char>(c) < 32 || c == 0x7F) {
      shown += ' ';
    } else {
      shown += c;
    }
  }
  return (charset_ == TViewerCharset::Dos ? dos_ : windows_).ToUtf8(shown);
}

void TTextViewer::SetCharset(TViewerCharset charset) {
  if (charset == charset_) {
    // A click on the checked radio item leaves it checked.
    SetCheckedQuietly(charset == TViewerCharset::Dos ? names::kDosItem : names::kWindowsItem, true);
    return;
  }
  // Both items are set because they act as a radio pair. The view learns the charset before all
  // lines are reset.
  charset_ = charset;
  SetCheckedQuietly(names::kWindowsItem, charset == TViewerCharset::Windows);
  SetCheckedQuietly(names::kDosItem, charset == TViewerCharset::Dos);
  if (view_) {
    view_->CharsetChanged(charset);
    view_->LinesReset();
  }
}

void TTextViewer::Wordwrap1Click() {
  wordWrap_ = !wordWrap_;
  SetCheckedQuietly(names::kWordWrapItem, wordWrap_);
  if (view_) view_->WordWrapChanged(wordWrap_);
}

void TTextViewer::Exit1Click() {
  if (view_) view_->CloseViewer();
}

// Writes bytes_ as held. An empty name from the dialog counts as cancelled.
bool TTextViewer::SaveAs1Click() {
  if (!view_) return false;
  const std::optional<std::string> chosen = view_->ChooseSaveFile(Caption());
  if (!chosen || chosen->empty()) return false;
  return WriteFileReplacing(*chosen, bytes_);
}

std::optional<TFileText> ReadFileText(const std::string& path) {
  // O_CLOEXEC keeps the descriptor out of child processes. A directory can open read-only, so
  // fstat is what rejects it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  TFileText text;
  // Read in pieces up to the cap; the size seen now is only a hint.
  const std::size_t hint = info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
  // The reservation is capped, so a huge file never asks for more than kMaxViewerBytes up front.
  text.Bytes.reserve(std::min(hint, kMaxViewerBytes));
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  for (;;) {
    // At the cap, a one-byte probe decides truncation, so a file of exactly 256 MiB is not marked
    // truncated.
    const std::size_t room = kMaxViewerBytes - text.Bytes.size();
    if (room == 0) {
      char probe = 0;
      text.Truncated = ::read(fd, &probe, 1) > 0;
      break;
    }
    const std::size_t old = text.Bytes.size();
    const std::size_t want = std::min(kPiece, room);
    // The buffer grows by up to 1 MiB before each read and shrinks back to what arrived. An
    // interrupted read retries from the same place.
    text.Bytes.resize(old + want);
    const ssize_t got = ::read(fd, text.Bytes.data() + old, want);
    if (got < 0 && errno == EINTR) {
      text.Bytes.resize(old);
      continue;
    }
    if (got < 0) {
      ::close(fd);
      return std::nullopt;
    }
    text.Bytes.resize(old + static_cast<std::size_t>(got));
    // A zero read ends the file. A read error returns nothing, discarding what was read.
    if (got == 0) break;
  }
  ::close(fd);
  return text;
}

bool WriteFileReplacing(const std::string& path, std::string_view bytes) {
  const std::size_t slash = path.rfind('/');
  // The temporary file sits in the target's folder so the rename stays within one file system:
  // "/a.txt" gives "/", "a.txt" gives ".", and "x/y.txt" gives "x".
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  std::string temp = folder + "/.drelmftp-save-XXXXXX";
  // mkstemp fills in the Xs in place and creates the file exclusively.
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  bool ok = true;
  std::size_t done = 0;
  while (ok && done < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    // A write of 0 bytes counts as failure, so the loop cannot spin.
    ok = wrote > 0;
    if (ok) done += static_cast<std::size_t>(wrote);
  }
  // A text file others may read (the umask is not asked: reading it means
  // changing it, which other threads would see).
  ok = ok && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
  // close runs even after a failure so the descriptor is released. The rename happens only after
  // every step succeeded, and otherwise the temporary file is removed and the target stays
  // untouched.
  ok = ::close(fd) == 0 && ok;
  ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

}  // namespace drelm::client
