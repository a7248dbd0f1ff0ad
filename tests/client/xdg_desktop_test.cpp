// The desktop's programs as TXdgDesktop starts them: stand-ins for the
// terminal emulator and the editor in a folder put first on $PATH write
// their arguments and working folder into a file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "client/main_view.h"
#include "platform/headless_event_loop.h"
#include "tests/support/temp_folder.h"

using namespace drelm::client;
namespace fs = std::filesystem;

namespace {

// An environment variable set for the test's length.
class TEnv {
 public:
  TEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
  ~TEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class XdgDesktop : public ::testing::Test {
 protected:
  drelm::testing::TTempFolder folder{"drelm-xdg"};
  fs::path bin = folder.Path() / "bin";
  fs::path record = folder.Path() / "record.txt";
  std::optional<TEnv> path;

  void SetUp() override {
    fs::create_directories(bin);
    // Only our stand-ins and the shell's own tools are found.
    path.emplace("PATH", bin.string() + ":/usr/bin:/bin");
  }
  // A program that writes its folder and arguments, one a line.
  void StandIn(const std::string& name) {
    const fs::path file = bin / name;
    std::ofstream(file) << "#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"$a\"; done; } > '" << record.string()
                        << ".tmp'\nmv '" << record.string() << ".tmp' '" << record.string() << "'\n";
    fs::permissions(file, fs::perms::owner_all);
  }
  std::vector<std::string> Recorded() {
    drelm::platform::THeadlessEventLoop loop;
    // The program runs on its own: wait (bounded) until it has written.
    loop.RunUntil([&] { return fs::exists(record); }, 10000);
    std::vector<std::string> lines;
    std::ifstream in(record);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

TEST_F(XdgDesktop, ATerminalRunsTheCommandInTheFolder) {
  TEnv terminal("TERMINAL", std::nullopt);
  StandIn("x-terminal-emulator");
  TXdgDesktop desktop;
  const fs::path where = folder.Path() / "a folder; with $(odd) name";
  fs::create_directories(where);
  ASSERT_TRUE(desktop.RunInTerminal({"telnet", "--", "host name"}, where.string()));
  EXPECT_EQ(Recorded(),
            (std::vector<std::string>{fs::canonical(where).string(), "-e", "telnet", "--", "host name"}));
}

TEST_F(XdgDesktop, TheEditorSettingRunsInATerminalWithTheFile) {
  TEnv terminal("TERMINAL", (bin / "myterm").string());
  TEnv visual("VISUAL", std::nullopt);
  TEnv editor("EDITOR", "myeditor --wait");
  StandIn("myterm");
  StandIn("myeditor");
  TXdgDesktop desktop;
  ASSERT_TRUE(desktop.EditFile("/some/file.txt"));
  const std::vector<std::string> lines = Recorded();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()),
            (std::vector<std::string>{"-e", "myeditor", "--wait", "/some/file.txt"}));
}

TEST_F(XdgDesktop, WithoutATerminalNothingStarts) {
  TEnv terminal("TERMINAL", std::nullopt);
  path.emplace("PATH", bin.string());
  TXdgDesktop desktop;
  EXPECT_FALSE(desktop.RunInTerminal({"telnet", "h"}, "/"));
}

}  // namespace
