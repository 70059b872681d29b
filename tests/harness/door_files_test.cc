/*
 * Checks byte for byte what WriteDoorSetup writes for a default visit, and that the temporary
 * directory is gone after its removal.
 */
#include "tests/harness/door_files.h"

#include <gtest/gtest.h>

#include "platform/fake/test_files.h"

namespace {

TEST(DoorSetup, WritesConfigurationAndDropFile) {
  TempDir d;
  TempDirMake(&d);
  Visit v;
  WriteDoorSetup(d.path, v);
  EXPECT_EQ(d.path + "\r\nNimbulon BBS\r\n\r\nSam Sysop\r\n\r\nDORINFO\r\n",
            ReadBytes("swapola.cfg"));
  EXPECT_EQ(
      "Nimbulon BBS\r\nSam\r\nSysop\r\nCOM1\r\n2400 BAUD,N,8,1\r\n0\r\nJOHN\r\nSMITH\r\n"
      "Boston, MA\r\n1\r\n100\r\n60\r\n",
      ReadBytes("DORINFO1.DEF"));
  // Copied first, so the last check does not depend on `d` after the removal.
  std::string path = d.path;
  TempDirRemove(&d);
  EXPECT_FALSE(FileThere(path));
}

}  // namespace
