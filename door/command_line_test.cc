#include "door/command_line.h"

#include <gtest/gtest.h>

#include "platform/fake/temp_dir_test.h"

namespace {

using DoorArguments = TempDirTest;

TEST_F(DoorArguments, PathFirstThenOptions) {
  std::filesystem::create_directory("node2");
  struct Row {
    std::vector<std::string> args;
    bool ok;
    std::string path, dropDir;
    int node;
    std::string err;
  } rows[] = {
      {{}, true, "", "", 1, ""},
      {{"swapola.cfg"}, true, "swapola.cfg", "", 1, ""},
      // A path with blanks comes split; the first argument is the path whatever it is.
      {{"my", "door.cfg"}, true, "my door.cfg", "", 1, ""},
      {{"--version", "x"}, true, "--version x", "", 1, ""},
      {{"-version"}, true, "-version", "", 1, ""},
      {{"cfg", "-d", "node2"}, true, "cfg", "node2", 1, ""},
      {{"cfg", "-n", "2"}, true, "cfg", "", 2, ""},
      {{"cfg", "-n", "3", "-d", "node2"}, true, "cfg", "node2", 3, ""},
      {{"cfg", "-x"}, false, "", "", 1, "unknown option -x"},
      {{"cfg", "--help"}, false, "", "", 1, "unknown option --help"},
      {{"cfg", "-d"}, false, "", "", 1, "-d needs a value"},
      {{"cfg", "-d", "missing"}, false, "", "", 1, "-d missing: no such directory"},
      {{"cfg", "-n", "0"}, false, "", "", 1, "-n 0: a node number is a whole number from 1"},
      {{"cfg", "-n", "-1"}, false, "", "", 1, "-n -1: a node number is a whole number from 1"},
      {{"cfg", "-n", "abc"}, false, "", "", 1, "-n abc: a node number is a whole number from 1"},
      {{"cfg", "-n", "2x"}, false, "", "", 1, "-n 2x: a node number is a whole number from 1"},
      {{"cfg", "-n", "99999999999"},
       false,
       "",
       "",
       1,
       "-n 99999999999: a node number is a whole number from 1"},
      {{"cfg", "-n", "2", "extra"}, false, "", "", 1, "unexpected argument extra"},
  };
  for (const Row& r : rows) {
    std::string joined;
    for (const std::string& a : r.args) joined += "[" + a + "]";
    SCOPED_TRACE(joined);
    DoorCommand c;
    std::string err;
    EXPECT_EQ(r.ok, ParseDoorArguments(r.args, &c, &err));
    EXPECT_EQ(r.err, err);
    if (!r.ok) continue;
    EXPECT_EQ(r.path, c.args);
    EXPECT_EQ(r.dropDir, c.dropDir);
    EXPECT_EQ(r.node, c.node);
  }
}

}  // namespace
