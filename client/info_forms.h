#pragma once
// The logic of two read-only dialogs: TDirInfoForm (what a pane's folder
// holds: sizes and counts of all and of the selected rows) and TInfoForm
// ("Server Information": host, address, system type, resume support).
// Each closes with its "OK" button. Main thread only.
#include <string>

#include "client/dir_info.h"
#include "client/file_dialog_names.h"
#include "forms/form.h"

namespace drelm::client {

class TDirInfoForm : public forms::TForm {
 public:
  TDirInfoForm();
  // The path label and the six values; sizes as FormatByteSize shows them.
  void Show(const std::string& caption, const std::string& path, const TDirInfoSums& sums);
};

class TInfoForm : public forms::TForm {
 public:
  TInfoForm();
  void Show(const std::string& host, const std::string& address, const std::string& system,
            const std::string& resumes);
};

}  // namespace drelm::client
