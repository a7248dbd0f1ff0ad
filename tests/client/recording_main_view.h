/*
 * Stands in for the main window, the desktop and the splash screen in logic tests: each override
 * records its call in public fields that the test reads afterwards. The main view gives fixed
 * starting sizes for the window, columns, splitters and panes, and its width queries follow the
 * splitters the way the window does. Message boxes, input prompts and file dialogs take their
 * answers one by one from queues the test fills before the call, with a fixed answer once a queue
 * is empty. Fields keep their contents for the object's whole life, so tests read everything
 * recorded so far.
 */
#pragma once
// A main window view for logic tests: records what the window shows and
// answers message boxes from a script.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "client/main_form_names.h"
#include "client/main_view.h"
#include "client/program.h"

namespace drelm::client::test {

// A message box as asked for: its text, caption and buttons.
struct TShownBox {
  std::string Text;
  std::string Caption;
  forms::TButtonSet Buttons;
};

class TRecordingMainView : public TMainView {
 public:
  std::vector<std::pair<std::string, settings::TColor>> LogLines;
  int DeletedLogLines = 0;
  std::string Title;
  // Starts at 1024 by 700, not maximized.
  settings::TWindowSize Size{1024, 700, false};
  std::vector<settings::TFontChoice> Fonts;
  settings::TCaptionColors Colors{};
  // Starting widths: three columns for the local list and four for the remote list.
  std::map<std::string, std::vector<int>> Columns{{main_names::kLocalList, {120, 60, 90}},
                                                  {main_names::kRemoteList, {120, 60, 90, 80}}};
  // Splitter 0 gives the tabs' width and splitter 1 the local list's width.
  int Splitters[3] = {250, 400, 120};
  int RemoteWidth = 400;
  int StatusPanels[4] = {0, 0, 0, 0};
  std::map<std::string, int> ControlLefts;
  std::vector<std::string> Focused;
  std::vector<std::vector<std::string>> AboutShown;
  std::vector<TShownBox> Boxes;
  std::deque<int> BoxAnswers;
  int Quits = 0;

  void ElementChanged(const forms::TElement&, forms::TElementProperty) override {}
  void RunModal() override {}
  void EndModal() override {}
  void SetFocus(const std::string& name) override { Focused.push_back(name); }
  // Each box is recorded, then answered from the front of BoxAnswers in order; once the script
  // runs out every box answers mrOK.
  int MessageBox(const std::string& text, const std::string& caption, language::TMessageKind,
                 forms::TButtonSet buttons) override {
    Boxes.push_back({text, caption, buttons});
    if (BoxAnswers.empty()) return forms::mrOK;
    const int answer = BoxAnswers.front();
    BoxAnswers.pop_front();
    return answer;
  }
  void SetApplicationTitle(const std::string& title) override { Title = title; }
  void AppendLogLine(const std::string& text, settings::TColor color) override {
    LogLines.emplace_back(text, color);
  }
  void DeleteFirstLogLine() override {
    LogLines.erase(LogLines.begin());
    ++DeletedLogLines;
  }
  settings::TWindowSize WindowSize() const override { return Size; }
  void MaximizeWindow() override { Size.Maximized = true; }
  void SetWindowSize(int width, int height) override {
    Size.Width = width;
    Size.Height = height;
  }
  void SetMainFont(const settings::TFontChoice& font) override { Fonts.push_back(font); }
  void SetCaptionColors(const settings::TCaptionColors& colors) override { Colors = colors; }
  // at() throws std::out_of_range for a list or column not set up in Columns.
  int ColumnWidth(const std::string& list, int column) const override { return Columns.at(list).at(column); }
  void SetColumnWidth(const std::string& list, int column, int width) override {
    Columns[list].at(column) = width;
  }
  int Splitter(int index) const override { return Splitters[index]; }
  // For example, with splitter 1 at 400 and RemoteWidth 400, setting splitter 1 to 450 makes
  // RemoteWidth 350.
  void SetSplitter(int index, int value) override {
    // Like the window's splitter: the local pane's width is taken from the remote pane.
    if (index == 1) RemoteWidth += Splitters[1] - value;
    Splitters[index] = value;
  }
  // Any element other than the tabs and the two lists reports width 0.
  int ControlWidth(const std::string& element) const override {
    if (element == main_names::kTabs) return Splitters[0];
    if (element == main_names::kLocalList) return Splitters[1];
    if (element == main_names::kRemoteList) return RemoteWidth;
    return 0;
  }
  int StatusPanelWidth(int index) const override { return StatusPanels[index]; }
  void SetStatusPanelWidth(int index, int width) override { StatusPanels[index] = width; }
  void SetStatusControlLeft(const std::string& element, int left) override { ControlLefts[element] = left; }
  void ShowAbout(const std::vector<std::string>& lines) override { AboutShown.push_back(lines); }
  // Input prompts: what was asked, and the answers (nothing: Cancel).
  struct TPrompt {
    std::string Caption;
    std::string Prompt;
    std::string Value;
  };
  std::vector<TPrompt> Prompts;
  std::deque<std::optional<std::string>> PromptAnswers;
  // The prompt is recorded with the value it came in with; a queued nullopt is taken and answers
  // Cancel, an empty queue also answers Cancel, and in both cases value stays unchanged.
  bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override {
    Prompts.push_back({caption, prompt, value});
    if (PromptAnswers.empty() || !PromptAnswers.front()) {
      if (!PromptAnswers.empty()) PromptAnswers.pop_front();
      return false;
    }
    value = *PromptAnswers.front();
    PromptAnswers.pop_front();
    return true;
  }
  // File dialogs: what was asked, and the answers (nothing: Cancel).
  std::vector<TFileDialog> FileDialogs;
  std::deque<std::optional<std::string>> FileAnswers;
  // An empty FileAnswers answers Cancel without taking anything; a queued nullopt is taken and
  // also answers Cancel.
  std::optional<std::string> ChooseFile(const TFileDialog& dialog) override {
    FileDialogs.push_back(dialog);
    if (FileAnswers.empty()) return std::nullopt;
    std::optional<std::string> answer = FileAnswers.front();
    FileAnswers.pop_front();
    return answer;
  }
  // The window's own operations, in the order they came: "front", "tray", "beep".
  std::vector<std::string> WindowCalls;
  void BringToFront() override { WindowCalls.emplace_back("front"); }
  void HideToTray() override { WindowCalls.emplace_back("tray"); }
  void Beep() override { WindowCalls.emplace_back("beep"); }
  // The clipboard: its text (nothing: it holds none), how often it was
  // emptied, and whether it is readable only with the focus.
  std::optional<std::string> Clipboard;
  int ClipboardClears = 0;
  bool ClipboardWithFocusOnly = false;
  // Returns at most maxChars characters, so "abcdef" with maxChars 3 gives "abc".
  std::optional<std::string> ClipboardText(std::size_t maxChars) const override {
    if (!Clipboard) return std::nullopt;
    return Clipboard->substr(0, maxChars);
  }
  void ClearClipboard() override {
    Clipboard.reset();
    ++ClipboardClears;
  }
  bool ClipboardNeedsFocus() const override { return ClipboardWithFocusOnly; }
  void Quit() override { ++Quits; }
};

// Records each request, and every request reports success, except RunInTerminal when HasTerminal
// is false, which records nothing and returns false.
class TRecordingDesktop : public TDesktop {
 public:
  std::vector<std::string> Opened;
  std::vector<std::string> Folders;
  std::vector<std::string> Edited;
  std::vector<std::pair<std::vector<std::string>, std::string>> Terminals;
  bool HasTerminal = true;
  bool Open(const std::string& target) override {
    Opened.push_back(target);
    return true;
  }
  bool OpenFolder(const std::string& folder) override {
    Folders.push_back(folder);
    return true;
  }
  bool EditFile(const std::string& path) override {
    Edited.push_back(path);
    return true;
  }
  bool RunInTerminal(const std::vector<std::string>& command, const std::string& folder) override {
    if (!HasTerminal) return false;
    Terminals.emplace_back(command, folder);
    return true;
  }
};

// Counts the splash's steps and records that it was closed.
class TRecordingSplash : public TSplash {
 public:
  int Steps = 0;
  bool Closed = false;
  void Step() override { ++Steps; }
  void Close() override { Closed = true; }
};

}  // namespace drelm::client::test
