#pragma once
// TTextViewer: the logic of one text viewer window ("FileViewForm"). It
// keeps the file's original bytes and where each line starts; the window
// asks for the lines it draws (a list model over them), so a file of a
// million lines opens at once. A line is shown in the chosen character set,
// Windows (Windows-1252) or DOS (code page 437), converted to UTF-8, with
// control characters as blanks (tabs to the next multiple of 8). A remote
// file arrives line by line (AddLine) and the window cannot be closed until
// it has ended. Memory stays bounded: beyond kMaxViewerBytes the rest is
// left out and a last line says so. "Save As ..." writes the bytes (a
// remote file's lines each ended by a line feed) to a temporary file renamed
// over the chosen one. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/form.h"
#include "platform/charset_converter.h"

namespace drelm::client {

inline constexpr std::size_t kMaxViewerBytes = std::size_t{256} * 1024 * 1024;

enum class TViewerCharset { Windows = 0, Dos = 1 };

namespace viewer_names {
inline constexpr const char* kForm = "FileViewForm";
inline constexpr const char* kMainMenu = "MainMenu1";
inline constexpr const char* kFileMenu = "File1";
inline constexpr const char* kSaveAsItem = "SaveAs1";
inline constexpr const char* kFileSeparator = "N1";
inline constexpr const char* kExitItem = "Exit1";
inline constexpr const char* kDisplayMenu = "Display1";
inline constexpr const char* kWindowsItem = "Windows1";  // Tag 0
inline constexpr const char* kDosItem = "DOS1";          // Tag 1
inline constexpr const char* kDisplaySeparator = "N2";
inline constexpr const char* kWordWrapItem = "Wordwrap1";
}  // namespace viewer_names

class TTextViewer;

// What the viewer's window does for the logic.
class TTextViewerView : public forms::TFormView {
 public:
  // Lines were appended at the end (the remote file arriving).
  virtual void LinesAdded(std::size_t first, std::size_t count) = 0;
  // Every line may read differently (another character set, or new text).
  virtual void LinesReset() = 0;
  // The character set chose the font: a fixed-pitch font either way; the
  // DOS set wants one that draws the box-drawing characters.
  virtual void CharsetChanged(TViewerCharset charset) = 0;
  virtual void WordWrapChanged(bool wrap) = 0;
  // Shows the window (not modal); it stays on top.
  virtual void ShowViewer() = 0;
  // Closes the window (the viewer may refuse through CanClose).
  virtual void CloseViewer() = 0;
  // The save dialog (filter "All files|*.*", asks before overwriting) with
  // the proposed name; nothing when cancelled.
  virtual std::optional<std::string> ChooseSaveFile(const std::string& proposed) = 0;
};

class TTextViewer : public forms::TForm {
 public:
  TTextViewer();
  ~TTextViewer() override;

  // The window showing the viewer, when the viewer owns it; it goes first.
  std::unique_ptr<TTextViewerView> OwnedView;
  void AttachViewerView(TTextViewerView* view);
  TTextViewerView* ViewerView() const { return view_; }

  // ---- the text ----------------------------------------------------------------
  // The whole content of a local file; its lines end with LF (a CR before
  // the LF is not shown).
  void Load(std::string bytes, bool truncated = false);
  // One received line (AddLine): appended at the end.
  void AddLine(std::string_view text);
  // The remote file has ended: an empty last line (the end after a final
  // line feed) goes; a note when lines were left out.
  void EndOfLines();
  std::size_t LineCount() const { return starts_.size(); }
  // The line as shown, in UTF-8.
  std::string DisplayLine(std::size_t index);
  // The line's bytes as stored (without its line end).
  std::string_view RawLine(std::size_t index) const;
  const std::string& Bytes() const { return bytes_; }
  bool Truncated() const { return truncated_; }
  // The most bytes AddLine keeps (tests make it small).
  std::size_t MaxBytes = kMaxViewerBytes;

  // ---- the window's state ----------------------------------------------------------
  bool CanClose() const { return canClose_; }
  void SetCanClose(bool can) { canClose_ = can; }
  TViewerCharset Charset() const { return charset_; }
  // Does nothing when the set is already the current one.
  void SetCharset(TViewerCharset charset);
  bool WordWrap() const { return wordWrap_; }
  // The window's caption: the file's path or name; "Save As ..." proposes it.
  const std::string& Caption() const { return Element(Name()).Caption; }

  // ---- commands --------------------------------------------------------------------
  // "Save As ...": true when written; false when cancelled or failed.
  bool SaveAs1Click();
  void Exit1Click();
  void Wordwrap1Click();

  // The window closed: the owner lets go of the viewer.
  std::function<void(TTextViewer&)> OnClosed;

 private:
  void Build();
  void Append(std::string_view line);

  TTextViewerView* view_ = nullptr;
  std::string bytes_;
  std::vector<std::uint64_t> starts_;  // where each line starts in bytes_
  std::vector<std::uint64_t> ends_;    // where it ends (its LF, or the end)
  bool truncated_ = false;
  bool canClose_ = true;
  bool wordWrap_ = false;
  TViewerCharset charset_ = TViewerCharset::Windows;
  platform::TCharsetConverter windows_{"CP1252"};
  platform::TCharsetConverter dos_{"CP437"};
};

// Reads a local file into a viewer's text: at most kMaxViewerBytes, the
// rest left out (`truncated`). Others may go on reading and writing it.
// Nothing when it cannot be opened or read.
struct TFileText {
  std::string Bytes;
  bool Truncated = false;
};
std::optional<TFileText> ReadFileText(const std::string& path);

// Writes `bytes` into a temporary file in the target's folder and renames
// it over `path`. False (and nothing changed) when any step fails.
bool WriteFileReplacing(const std::string& path, std::string_view bytes);

}  // namespace drelm::client
