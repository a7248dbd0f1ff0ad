#pragma once
// The view operations of the main window beyond those of every form: the
// application title, the session log's lines, the window's geometry, fonts
// and caption colours, the about window, and ending the application. The Qt
// main window implements it; tests record it. Main thread only.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "forms/form_view.h"
#include "forms/message_box.h"
#include "settings/options_form.h"
#include "settings/settings_window.h"

namespace drelm::client {

// A file dialog: open an existing file, or save one (asking before
// overwriting, the folder must exist). `Filter` is "Description|*.ext".
struct TFileDialog {
  bool Save = false;
  std::string Filter;
  std::string DefaultExt;  // without the dot; added to a name without one
  std::string Folder;      // where it starts; empty: where it was last
};

class TMainView : public forms::TFormView, public forms::TMessageBoxes {
 public:
  virtual void SetApplicationTitle(const std::string& title) = 0;
  // Appends a line in the colour (0x00BBGGRR) and scrolls it into view.
  virtual void AppendLogLine(const std::string& text, settings::TColor color) = 0;
  virtual void DeleteFirstLogLine() = 0;

  virtual settings::TWindowSize WindowSize() const = 0;
  virtual void MaximizeWindow() = 0;
  virtual void SetWindowSize(int width, int height) = 0;
  // The window's font; the log box takes it in bold.
  virtual void SetMainFont(const settings::TFontChoice& font) = 0;
  virtual void SetCaptionColors(const settings::TCaptionColors& colors) = 0;
  // Column widths of a list view (by element name). The rows of a report
  // list are not pushed through the view: the view shows the TListModel the
  // logic registered for the list (TMainForm::ListModel).
  virtual int ColumnWidth(const std::string& list, int column) const = 0;
  virtual void SetColumnWidth(const std::string& list, int column, int width) = 0;
  // 0: width of the tab area, 1: width of the local pane, 2: height of the log box.
  virtual int Splitter(int index) const = 0;
  virtual void SetSplitter(int index, int value) = 0;
  // The width in pixels of the tab area ("PageControl1") or of a file pane
  // ("LocalListView", "RemoteListView").
  virtual int ControlWidth(const std::string& element) const = 0;
  // The status bar's panels (0 to 3) and the left edge of a control it holds
  // ("SpeedButton1"), in pixels from the bar's left edge.
  virtual int StatusPanelWidth(int index) const = 0;
  virtual void SetStatusPanelWidth(int index, int width) = 0;
  virtual void SetStatusControlLeft(const std::string& element, int left) = 0;

  // The one-line input prompt: true on OK with `value` as edited.
  virtual bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) = 0;
  // The chosen file; nothing when cancelled.
  virtual std::optional<std::string> ChooseFile(const TFileDialog& dialog) = 0;
  // The application comes to the front (shown again when it sat in the tray).
  virtual void BringToFront() = 0;
  // Back into the tray, as when the locked program is hidden.
  virtual void HideToTray() = 0;
  // The desktop's information beep.
  virtual void Beep() = 0;
  // The clipboard's text, cut to at most `maxChars` characters; nothing when
  // it holds no text. The view reports changes of the clipboard to
  // TMainForm::ClipboardChanged.
  virtual std::optional<std::string> ClipboardText(std::size_t /*maxChars*/) const { return std::nullopt; }
  virtual void ClearClipboard() {}
  // Whether the desktop lets a program read the clipboard only while one of
  // its windows has the focus (Wayland).
  virtual bool ClipboardNeedsFocus() const { return false; }
  // Starts editing the caption of a row of a report list in place; the
  // outcome comes back through TMainForm::ListEdited.
  virtual void EditCaption(const std::string& /*list*/, int /*row*/) {}

  // The about window, modal; each text one line.
  virtual void ShowAbout(const std::vector<std::string>& lines) = 0;
  // Ends the event loop and with it the application.
  virtual void Quit() = 0;
};

// Opening documents and addresses with the desktop's default programs, and
// handing files and hosts to other programs. Every program starts without
// being waited for; false when none could be started.
class TDesktop {
 public:
  virtual ~TDesktop() = default;
  // A file path or a URL.
  virtual bool Open(const std::string& target) = 0;
  // The desktop's file manager on a folder.
  virtual bool OpenFolder(const std::string& folder) { return Open(folder); }
  // The user's editor on a file.
  virtual bool EditFile(const std::string& /*path*/) { return false; }
  // A terminal emulator in `folder` running `command` (empty: the user's
  // shell).
  virtual bool RunInTerminal(const std::vector<std::string>& /*command*/, const std::string& /*folder*/) {
    return false;
  }
};

// The freedesktop programs: xdg-open for documents and folders; for a file
// to edit $VISUAL, else $EDITOR (in a terminal emulator, since those are
// mostly terminal programs), else xdg-open; the terminal emulator named by
// $TERMINAL, else the first of x-terminal-emulator, gnome-terminal, konsole,
// xfce4-terminal and xterm found in $PATH.
class TXdgDesktop : public TDesktop {
 public:
  bool Open(const std::string& target) override;
  bool EditFile(const std::string& path) override;
  bool RunInTerminal(const std::vector<std::string>& command, const std::string& folder) override;
};

}  // namespace drelm::client
