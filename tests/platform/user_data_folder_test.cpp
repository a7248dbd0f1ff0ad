// Where the per-user data (logs, the queue, trusted certificates) lives,
// from the environment, and nowhere when no absolute home can be named.
#include "platform/user_data_folder.h"

#include <gtest/gtest.h>

#include "tests/support/scoped_env.h"

using drelm::platform::UserDataFolderPath;
using drelm::testing::TScopedEnv;

// Checks the fallback order. DRELMFTP_HOME is used as it is. Otherwise an absolute XDG_DATA_HOME
// gets "drelmftp" appended, else an absolute HOME gets ".local/share/drelmftp". Otherwise the
// result is an empty path.
TEST(UserDataFolder, FollowsTheProgramsOwnVariableThenXdgThenHome) {
  const struct {
    const char* Name;
    const char* Own;
    const char* Xdg;
    const char* Home;
    const char* Expected;
  } cases[] = {
      {"the program's own variable first", "/srv/drelm", "/xdg", "/home/ann", "/srv/drelm"},
      {"an absolute XDG_DATA_HOME", nullptr, "/xdg", "/home/ann", "/xdg/drelmftp"},
      {"a relative XDG_DATA_HOME is ignored", nullptr, "xdg", "/home/ann", "/home/ann/.local/share/drelmftp"},
      {"an empty own variable is ignored", "", nullptr, "/home/ann", "/home/ann/.local/share/drelmftp"},
      {"a relative home names nothing", nullptr, nullptr, "ann", ""},
      {"no home names nothing", nullptr, nullptr, nullptr, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // A null entry in the row stands for an absent variable. Each TScopedEnv lasts one iteration,
    // so no case leaks its environment into the next.
    const TScopedEnv own("DRELMFTP_HOME", c.Own);
    const TScopedEnv xdg("XDG_DATA_HOME", c.Xdg);
    const TScopedEnv home("HOME", c.Home);
    EXPECT_EQ(UserDataFolderPath().string(), c.Expected);
  }
}
