#pragma once
// Recording views of the FTP search window and the version check window.
#include <string>
#include <vector>

#include "client/ftp_search_form.h"
#include "client/online_check_form.h"

namespace drelm::client::test {

class TRecordingSearchView : public TFTPSearchView {
 public:
  std::size_t RowsShown = 0;
  int Clears = 0;
  int Shows = 0;
  int Closes = 0;
  std::string Clipboard;

  void ElementChanged(const forms::TElement&, forms::TElementProperty) override {}
  void RunModal() override {}
  void EndModal() override {}
  void SetFocus(const std::string&) override {}
  void RowsAdded(std::size_t first, std::size_t count) override { RowsShown = first + count; }
  void RowsCleared() override {
    RowsShown = 0;
    ++Clears;
  }
  void ShowSearchWindow() override { ++Shows; }
  void CloseSearchWindow() override { ++Closes; }
  void SetClipboardText(const std::string& text) override { Clipboard = text; }
};

class TRecordingCheckView : public TOnlineCheckView {
 public:
  int Shows = 0;
  int Closes = 0;
  // Counted here too when given: it outlives the window.
  int* ShowsSeen = nullptr;

  void ElementChanged(const forms::TElement&, forms::TElementProperty) override {}
  void RunModal() override {}
  void EndModal() override {}
  void SetFocus(const std::string&) override {}
  void ShowCheckWindow() override {
    ++Shows;
    if (ShowsSeen) ++*ShowsSeen;
  }
  void CloseCheckWindow() override { ++Closes; }
};

}  // namespace drelm::client::test
