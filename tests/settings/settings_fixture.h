#pragma once
// A settings key in a store file of the test's own, plus recording controls
// and helpers that put raw values into the store or read them back.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/registry_file.h"
#include "settings/reg_controls.h"
#include "settings/reg_source.h"
#include "settings/reg_variable.h"
#include "tests/support/temp_folder.h"

namespace drelm::settings::test {

inline constexpr const char* kKeyPath = "Software\\DrelmFTP";

// A folder of the test's own holding the store file.
class TStoreFolder : public drelm::testing::TTempFolder {
 public:
  TStoreFolder() : TTempFolder("drelm-settings") {}
  std::filesystem::path File() const { return Path() / "settings.store"; }
};

// Puts raw values into the store file.
inline void StoreRaw(const std::filesystem::path& file, const std::string& name, platform::TRegValue value) {
  platform::TRegistryStore store;
  platform::LoadStoreFile(file, store);
  store.SetValue(kKeyPath, name, std::move(value));
  platform::SaveStoreFile(file, store);
}

inline std::optional<platform::TRegValue> StoredRaw(const std::filesystem::path& file,
                                                    const std::string& name) {
  platform::TRegistryStore store;
  if (!platform::LoadStoreFile(file, store)) return std::nullopt;
  return store.Value(kKeyPath, name);
}

// A shared record of what happened, in order.
using TEventLog = std::vector<std::string>;

class TRecordingEdit : public TRegEdit {
 public:
  TRecordingEdit(std::string name, TEventLog* log) : name_(std::move(name)), log_(log) {}
  std::string Content;

  std::string Text() const override {
    log_->push_back(name_ + ".Text");
    return Content;
  }
  void SetText(const std::string& text) override {
    log_->push_back(name_ + ".SetText(" + text + ")");
    Content = text;
  }

 private:
  std::string name_;
  TEventLog* log_;
};

class TRecordingCheckbox : public TRegCheckbox {
 public:
  TRecordingCheckbox(std::string name, TEventLog* log) : name_(std::move(name)), log_(log) {
    OnClick = [this](TRegCheckbox&) { log_->push_back(name_ + ".OnClick"); };
  }
  bool State = false;

  bool Checked() const override { return State; }
  void SetChecked(bool checked) override {
    log_->push_back(name_ + ".SetChecked(" + (checked ? "true" : "false") + ")");
    State = checked;
  }

 private:
  std::string name_;
  TEventLog* log_;
};

// Hooks the three events of a variable to the log.
inline void RecordEvents(TCustomRegVariable& variable, TEventLog& log) {
  variable.OnRead = [&log](TCustomRegVariable& v) { log.push_back(v.Name + ".OnRead"); };
  variable.OnChange = [&log](TCustomRegVariable& v) { log.push_back(v.Name + ".OnChange"); };
  variable.OnWrite = [&log](TCustomRegVariable& v) { log.push_back(v.Name + ".OnWrite"); };
}

// A key component on the test's store file.
inline std::unique_ptr<TRegSource> MakeSource(const std::filesystem::path& file) {
  auto source = std::make_unique<TRegSource>("RegSource1");
  source->Path = kKeyPath;
  source->RootKey = rkCURRENT_USER;
  source->Registry.SetRootFile(platform::TRegRoot::CurrentUser, file);
  return source;
}

}  // namespace drelm::settings::test
