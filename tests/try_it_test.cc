// The ways a SysOp tries the door before a BBS runs it: the demo in the
// window a terminal opens with, and the installed local-visit sample started
// by the README's own commands.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/harness/harness.h"

namespace {

// The build tree the door under test comes from.
std::string BuildDir() {
  std::string bin = SWAPOLA_BIN;
  std::string doorDir = bin.substr(0, bin.rfind('/'));
  return doorDir.substr(0, doorDir.rfind('/'));
}

// The command lines of the README's section `heading`: its indented lines,
// comments removed.
std::vector<std::string> ReadmeCommands(const std::string& heading) {
  std::ifstream in(std::string(SOURCE_DIR) + "/README.md");
  std::vector<std::string> commands;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("#", 0) == 0) {
      if (inside) break;
      inside = line.find(heading) != std::string::npos;
      continue;
    }
    if (!inside || line.rfind("    ", 0) != 0) continue;
    std::string command = line.substr(
        4, line.find(" #") == std::string::npos ? std::string::npos : line.find(" #") - 4);
    while (!command.empty() && command.back() == ' ') command.pop_back();
    commands.push_back(command);
  }
  return commands;
}

class TryIt : public testing::Test {
 protected:
  TempDir dir;
  Program p;
  void SetUp() override { TempDirMake(&dir); }
  void TearDown() override {
    Pump(&p, 0);
    Stop(&p);
    EXPECT_EQ("", SanitizerReport(p));
    TempDirRemove(&dir);
  }
  // Enter at the introduction, the menu, Q: the orderly end.
  void ToMenuAndQuit() {
    ASSERT_TRUE(WaitConsole(&p, PressEnter, 15000)) << EmulatorText(p.console);
    SendConsole(&p, "\r");
    // The demo's caller has mail: every message kept.
    for (int i = 0; i < 20 && !WaitConsole(&p, MenuFooter, 1000); ++i) {
      if (EmulatorText(p.console).find("Do you wish to delete this message (Y/n)?") !=
          std::string::npos) {
        SendConsole(&p, "n\r");
        Pump(&p, 300);
      }
    }
    ASSERT_TRUE(WaitConsole(&p, MenuFooter)) << EmulatorText(p.console);
    SendConsole(&p, "q");
    ASSERT_TRUE(WaitExit(&p));
    EXPECT_EQ(0, p.exitStatus);
  }
};

TEST_F(TryIt, DemoRunsInAWindowOf80By24) {
  StartInTerminal(&p, SOURCE_DIR, std::string(SOURCE_DIR) + "/scripts/demo.sh", {},
                  {"DEMO_BUILD=" + BuildDir(), "DEMO_RUN=" + dir.path + "/run"}, 24, 80);
  ASSERT_TRUE(WaitConsole(&p, PressEnter, 15000)) << EmulatorText(p.console);
  Pump(&p, 200);
  // The last row it has says how to see the row it lacks.
  EXPECT_EQ(0u, EmulatorRow(p.console, 24)
                    .find("This terminal is 80 x 24: make it 80 x 25 or larger to see the "
                          "whole screen."))
      << EmulatorText(p.console);
  ASSERT_NO_FATAL_FAILURE(ToMenuAndQuit());
  EXPECT_TRUE(FileThere(dir.path + "/run/Swapola.Dat"));
}

TEST_F(TryIt, LocalVisitSampleRunsByTheReadmeCommands) {
  const std::string prefix = dir.path + "/a prefix";
  std::string install = "cmake --install '" + BuildDir() + "' --prefix '" + prefix + "' >/dev/null";
  ASSERT_EQ(0, system(install.c_str()));
  std::vector<std::string> commands = ReadmeCommands("Try the door by hand");
  ASSERT_FALSE(commands.empty());
  // As written, with the test's prefix for the package's /usr and its own home.
  std::string script = "set -e\n";
  for (std::string c : commands) {
    for (size_t at; (at = c.find("/usr/")) != std::string::npos;)
      c.replace(at, 5, "\"" + prefix + "\"/");
    script += c + "\n";
  }
  const char* path = getenv("PATH");
  StartInTerminal(
      &p, dir.path, "/bin/bash", {"-c", script},
      {"HOME=" + dir.path, "PATH=" + prefix + "/bin:" + (path ? path : "/usr/bin:/bin")}, 25, 80);
  ASSERT_TRUE(WaitConsole(&p, PressEnter, 15000)) << script << EmulatorText(p.console);
  EXPECT_NE(std::string::npos, EmulatorRow(p.console, 24).find("Local")) << EmulatorText(p.console);
  ASSERT_NO_FATAL_FAILURE(ToMenuAndQuit());
}

}  // namespace
