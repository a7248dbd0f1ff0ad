#pragma once
// A machine in a temporary folder: the setup places below it, a setup folder
// with a small application, and the listing of the whole tree to compare.
#include <gtest/gtest.h>

#include "setup/installation.h"
#include "setup/setup_places.h"
#include "setup/uninstallation.h"
#include "tests/setup/setup_test_support.h"

namespace drelm::setup::testing {

// Answers every question as told and records what was shown.
class TRecordingPrompt : public TUninstallPrompt {
 public:
  explicit TRecordingPrompt(bool answer = true) : answer_(answer) {}
  bool Confirm(const std::string& text, const std::string& caption) override {
    Shown.push_back(caption + ": " + text);
    return answer_;
  }
  void ShowError(const std::string& text, const std::string& caption) override {
    Shown.push_back(caption + ": " + text);
  }
  void ShowInformation(const std::string& text, const std::string& caption) override {
    Shown.push_back(caption + ": " + text);
  }
  std::vector<std::string> Shown;

 private:
  bool answer_;
};

class InstallFixture : public ::testing::Test {
 protected:
  InstallFixture() {
    places_ = SetupPlacesUnder(machine_.Path() / "root");
    for (const auto* folder : {&places_.ProgramFilesDir, &places_.WindowsDir, &places_.ApplicationsDir})
      drelm::testing::MakeFolder(*folder);
    MakeSetupFolder(source_, TestAppEntries(), kTestIni);
    description_ = *ReadSetupDescription(source_);
  }

  // The tree below the places' root, without the store (which stays as an
  // empty store once it was written).
  std::map<std::string, std::string> Machine() const {
    auto listing = TreeListing(machine_.Path() / "root");
    listing.erase("machine.store");
    return listing;
  }

  std::string Destination() const { return (places_.ProgramFilesDir / "TestApp").string(); }

  TUninstallOptions UninstallOptions() const {
    TUninstallOptions options;
    options.Places = places_;
    options.OwnProgram = (places_.WindowsDir / "eraser").string();
    return options;
  }

  drelm::testing::TTempFolder machine_{"setup-machine"};
  std::filesystem::path source_ = machine_ / "source";
  TSetupPlaces places_;
  TSetupDescription description_;
};

}  // namespace drelm::setup::testing
