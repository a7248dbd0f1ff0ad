#pragma once
// What the settings' handlers read from and apply to the main window. The
// main window logic implements it; the settings module never sees a toolkit.
// Main thread only.
#include <cstdint>
#include <string>

#include "settings/options_form.h"

namespace drelm::settings {

enum class TPane { Local, Remote };
enum class TLogKind { Commands, Downloads, Uploads };

struct TWindowSize {
  int Width = 0;
  int Height = 0;
  bool Maximized = false;
};

class TSettingsWindow {
 public:
  virtual ~TSettingsWindow() = default;

  virtual std::string ProgramDir() const = 0;
  virtual void AddLogLine(const std::string& text) = 0;

  // Tooltips and the check mark of "Show Hints".
  virtual bool ShowHints() const = 0;
  virtual void SetShowHints(bool on) = 0;
  // The thread-count spinner (1 to 16), which passes its position to the controller.
  virtual int ThreadSpinner() const = 0;
  virtual void SetThreadSpinner(int position) = 0;
  // The attempts spinner (1 to 50).
  virtual int AttemptsSpinner() const = 0;
  virtual void SetAttemptsSpinner(int position) = 0;
  // The archive contents list and the "Show Archive Details" button.
  virtual bool ArchiveDetailsVisible() const = 0;
  virtual void SetArchiveDetailsVisible(bool visible) = 0;
  // The queue's policy: "RemoveFailedJobs" (a server that refuses every
  // log-on takes its queued jobs into the failure list) and "ASCIIFiles"
  // (the extensions the automatic type sends as ASCII).
  virtual void SetRemoveFailedJobs(bool on) = 0;
  virtual void SetASCIIFiles(const std::string& extensions) = 0;
  // The allow-undo flag of the file-operation component.
  virtual void SetRecycleBin(bool on) = 0;
  // Opening a log file may throw its "Could not open logfile" error.
  virtual void SetLogActive(TLogKind log, bool active) = 0;
  virtual void SetAutoSizeChecked(bool checked) = 0;
  virtual int SortKey(TPane pane) const = 0;
  virtual void SetSortKey(TPane pane, int key) = 0;
  virtual bool DirectoriesFirst(TPane pane) const = 0;
  virtual void SetDirectoriesFirst(TPane pane, bool first) = 0;
  virtual int ColumnWidth(TPane pane, int column) const = 0;  // column 0 to 2
  virtual void SetColumnWidth(TPane pane, int column, int width) = 0;

  virtual TWindowSize WindowSize() const = 0;
  virtual void MaximizeWindow() = 0;
  virtual void SetWindowSize(int width, int height) = 0;
  // The main window's font; its log box takes it in bold.
  virtual void SetMainFont(const TFontChoice& font) = 0;
  // The caption bar's active colours; the first is also the remembered caption colour.
  virtual TCaptionColors CaptionColors() const = 0;
  virtual void SetCaptionColor(int index, TColor color) = 0;  // 0 first, 1 second, 2 text

  virtual std::string LocalDir() const = 0;
  virtual void ChangeLocalDir(const std::string& folder) = 0;
  // The bookmark manager's list in detail view.
  virtual bool BookmarkShowDetails() const { return false; }
  virtual void SetBookmarkShowDetails(bool /*on*/) {}
  virtual bool URLSnatcherOn() const = 0;
  virtual void SetURLSnatcher(bool on) = 0;

  // Left part width, local pane width, log box height, active page (0 to 3).
  virtual int Splitter(int index) const = 0;
  // False when the value cannot be applied (a page index out of range).
  virtual bool ApplySplitter(int index, int value) = 0;

  // The weekly update check, started without showing its window; false
  // when no check could be started.
  virtual bool StartAutomaticUpdateCheck() = 0;
};

}  // namespace drelm::settings
