// The include rules scripts/check_includes.py holds the code to, on a small
// tree of its own: the console's screen has one writer in each program.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/fake/test_files.h"
#include "tests/harness/harness.h"

namespace {

// Builds a small source tree in a temporary folder, runs the include checker on it with python3,
// and compares the exit status and the whole output. Allowed and refused includes stand side by
// side, so the test fails when a violation is missed and also when a permitted include is
// reported.
TEST(IncludeRules, ConsoleScreenHasOneWriterInEachProgram) {
  TempDir dir;
  TempDirMake(&dir);
  ASSERT_FALSE(dir.path.empty());
  const std::string screen = "#include \"platform/console_screen.h\"\n";
  const struct {
    const char* file;
    std::string text;
  } files[] = {
      {"platform/screen.h", ""},
      {"platform/console_screen.h", "#include \"platform/screen.h\"\n"},
      {"platform/terminal.cc", screen},
      {"doorio/console.h", ""},
      {"doorio/console.cc", "#include \"doorio/console.h\"\n" + screen},
      {"doorio/console_test.cc", screen},
      {"doorio/output.cc", screen},
      {"sysop/console.cc", screen},
      {"sysop/purge.cc", screen},
      {"door/main_menu.cc", screen},
  };
  for (const char* folder : {"platform", "doorio", "sysop", "door"}) {
    ASSERT_EQ(0, mkdir((dir.path + "/" + folder).c_str(), 0700));
  }
  for (const auto& f : files) WriteBytes(dir.path + "/" + f.file, f.text);
  PipedRun run =
      RunShell("python3 " + Quoted(std::string(SOURCE_DIR) + "/scripts/check_includes.py") + " " +
               Quoted(dir.path));
  EXPECT_EQ(1, run.status);
  // Three files are refused. platform/terminal.cc, doorio/console.cc with its test, and
  // sysop/console.cc include the same header and must stay out of the list. The full text is
  // compared, so wording, order and the closing count matter.
  EXPECT_EQ(
      "doorio/output.cc: may not include platform/console_screen.h: only doorio/console writes "
      "the console's screen\n"
      "door/main_menu.cc: may not include platform/console_screen.h: no unit of door writes the "
      "console's screen\n"
      "sysop/purge.cc: may not include platform/console_screen.h: only sysop/console writes the "
      "console's screen\n"
      "3 include problem(s)\n",
      run.out);
  TempDirRemove(&dir);
}

}  // namespace
