/*
 * Starts the door and swsysop in directories they cannot enter, and checks that the failed start
 * shows as exit status 126 with the reason in startError and EndReport, not merely as text that
 * never came.
 */
#include "tests/harness/programs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fake/other_user_test.h"
#include "platform/fake/test_files.h"

namespace {

// A program that cannot start is told apart from one that showed nothing.
TEST(ProgramStart, FailureIsReportedWithItsStatusAndReason) {
  TempDir d;
  TempDirMake(&d);
  const std::string closed = d.path + "/closed";
  // Mode 0700 admits only the owner, so a program switched to NobodyId is refused here.
  mkdir(closed.c_str(), 0700);
  struct Case {
    const char* name;
    std::string dir;
    int uid;
    const char* reason;
  } cases[] = {
      {"no such directory", d.path + "/missing", -1, "No such file or directory"},
      {"a directory the user may not enter", closed, NobodyId, "Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.uid >= 0 && geteuid() != 0) continue;  // only root may become another user
    ProgramsRunAs(c.uid, c.uid, -1);
    for (bool door : {true, false}) {
      Program p;
      if (door) {
        StartDoor(&p, c.dir);
      } else {
        StartSysop(&p, c.dir);
      }
      EXPECT_FALSE(WaitConsole(&p, "anything", 2000));
      EXPECT_EQ(126, p.exitStatus);
      EXPECT_EQ("entering " + c.dir + ": " + c.reason, p.startError);
      EXPECT_NE(std::string::npos, EndReport(p).find("status 126 before it started: entering"))
          << EndReport(p);
      Stop(&p);
    }
    // The setting outlasts the call, so it is undone before the next case or a later test starts
    // programs.
    ProgramsRunAs(-1, -1, -1);
  }
  TempDirRemove(&d);
}

}  // namespace
