// The two command lines both programs answer before anything else: --help and
// --version, to standard output with status 0, and nothing else read that way.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "swapola_version.h"
#include "tests/harness/harness.h"

namespace {

// Runs `program args` through the shell in the current directory.
PipedRun RunProgram(const std::string& program, const std::string& args) {
  PipedRun r = RunShell("'" + program + "' " + args + " 2>stderr.txt </dev/null");
  r.err = ReadBytes("stderr.txt");
  return r;
}

class CommandLine : public testing::Test {
 protected:
  TempDir dir;
  void SetUp() override { TempDirMake(&dir); }
  void TearDown() override { TempDirRemove(&dir); }
};

TEST_F(CommandLine, HelpAndVersionGoToStandardOutputWithStatusZero) {
  const std::string version = SwapolaVersion;
  struct Case {
    const char* program;
    const char* args;
    std::string firstLine;
  } cases[] = {
      {SWAPOLA_BIN, "--version", "swapola " + version},
      {SWSYSOP_BIN, "--version", "swsysop " + version},
      {SWAPOLA_BIN, "--help", "Usage: swapola CONFIGFILE [-d DIR] [-n N]"},
      {SWSYSOP_BIN, "--help", "Usage: swsysop [/P date | /D days]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.args);
    PipedRun r = RunProgram(c.program, c.args);
    EXPECT_EQ(0, r.status);
    EXPECT_EQ(c.firstLine, r.out.substr(0, r.out.find('\n')));
    EXPECT_EQ('\n', r.out.empty() ? 0 : r.out.back());
    EXPECT_EQ("", r.err);
  }
  // Neither of them touched the directory it ran in.
  EXPECT_FALSE(FileThere("Swapola.Dat"));
  EXPECT_FALSE(FileThere("Swapola.Msg"));
}

TEST_F(CommandLine, OnlyTheExactSingleArgumentIsAnOption) {
  // Anything else is the door's configuration path, whatever it looks like.
  PipedRun r = RunProgram(SWAPOLA_BIN, "--version x");
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("", r.out);
  EXPECT_NE(std::string::npos,
            r.err.find("Error!  Couldn't find the configuration file: --version x"));
  r = RunProgram(SWAPOLA_BIN, "-version");
  EXPECT_EQ(1, r.status);
  EXPECT_NE(std::string::npos, r.err.find("Couldn't find the configuration file: -version"));
}

TEST_F(CommandLine, VersionIsWrittenWholeOrFailsTheRun) {
  // A full disk (or a closed pipe) must not pass for a version printed.
  for (const char* program : {SWAPOLA_BIN, SWSYSOP_BIN}) {
    SCOPED_TRACE(program);
    PipedRun r = RunProgram(program, "--version >/dev/full");
    EXPECT_NE(0, r.status);
  }
}

}  // namespace
