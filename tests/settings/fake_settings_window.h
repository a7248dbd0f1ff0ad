#pragma once
// A main window for the settings' handlers that records what they apply.
#include <map>
#include <string>
#include <vector>

#include "settings/settings_window.h"

namespace drelm::settings::test {

class TFakeSettingsWindow : public TSettingsWindow {
 public:
  std::string Folder = "/opt/drelm/";
  std::vector<std::string> Log;
  bool Hints = false;
  int Threads = 0;
  int Attempts = 0;
  bool Archives = false;
  bool RecycleBin = false;
  bool RemoveFailedJobs = false;
  std::string ASCIIFiles;
  std::map<TLogKind, bool> Logs;
  bool AutoSize = false;
  std::map<TPane, int> Sort;
  std::map<TPane, bool> DirsFirst;
  int Columns[2][3] = {{120, 60, 90}, {120, 60, 90}};
  TWindowSize Size{640, 480, false};
  int SizeChanges = 0;
  std::vector<TFontChoice> Fonts;
  TCaptionColors Colors{0x00FF8000, 0x003E1F00, 0x00FFFFFF};
  std::vector<int> ColorChanges;
  std::string Local = "/home/user/";
  bool Snatcher = false;
  int Splitters[4] = {200, 300, 100, 0};
  std::vector<int> SplittersApplied;
  // Whether a started update check really runs.
  bool CheckStarts = true;
  int UpdateChecks = 0;

  std::string ProgramDir() const override { return Folder; }
  void AddLogLine(const std::string& text) override { Log.push_back(text); }
  bool ShowHints() const override { return Hints; }
  void SetShowHints(bool on) override { Hints = on; }
  int ThreadSpinner() const override { return Threads; }
  void SetThreadSpinner(int position) override { Threads = position; }
  int AttemptsSpinner() const override { return Attempts; }
  void SetAttemptsSpinner(int position) override { Attempts = position; }
  bool ArchiveDetailsVisible() const override { return Archives; }
  void SetArchiveDetailsVisible(bool visible) override { Archives = visible; }
  void SetRecycleBin(bool on) override { RecycleBin = on; }
  void SetRemoveFailedJobs(bool on) override { RemoveFailedJobs = on; }
  void SetASCIIFiles(const std::string& extensions) override { ASCIIFiles = extensions; }
  void SetLogActive(TLogKind log, bool active) override { Logs[log] = active; }
  void SetAutoSizeChecked(bool checked) override { AutoSize = checked; }
  int SortKey(TPane pane) const override { return Sort.count(pane) ? Sort.at(pane) : 0; }
  void SetSortKey(TPane pane, int key) override { Sort[pane] = key; }
  bool DirectoriesFirst(TPane pane) const override { return DirsFirst.count(pane) && DirsFirst.at(pane); }
  void SetDirectoriesFirst(TPane pane, bool first) override { DirsFirst[pane] = first; }
  int ColumnWidth(TPane pane, int column) const override { return Columns[pane == TPane::Remote][column]; }
  void SetColumnWidth(TPane pane, int column, int width) override {
    Columns[pane == TPane::Remote][column] = width;
  }
  TWindowSize WindowSize() const override { return Size; }
  void MaximizeWindow() override {
    Size.Maximized = true;
    ++SizeChanges;
  }
  void SetWindowSize(int width, int height) override {
    Size.Width = width;
    Size.Height = height;
    ++SizeChanges;
  }
  void SetMainFont(const TFontChoice& font) override { Fonts.push_back(font); }
  TCaptionColors CaptionColors() const override { return Colors; }
  void SetCaptionColor(int index, TColor color) override {
    (index == 0 ? Colors.First : index == 1 ? Colors.Second : Colors.Text) = color;
    ColorChanges.push_back(index);
  }
  std::string LocalDir() const override { return Local; }
  void ChangeLocalDir(const std::string& folder) override { Local = folder; }
  bool URLSnatcherOn() const override { return Snatcher; }
  void SetURLSnatcher(bool on) override { Snatcher = on; }
  int Splitter(int index) const override { return Splitters[index]; }
  bool ApplySplitter(int index, int value) override {
    if (index == 3 && (value < 0 || value > 3)) return false;
    Splitters[index] = value;
    SplittersApplied.push_back(index);
    return true;
  }
  bool StartAutomaticUpdateCheck() override {
    ++UpdateChecks;
    return CheckStarts;
  }
};

}  // namespace drelm::settings::test
