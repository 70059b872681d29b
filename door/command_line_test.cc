/*
 * Runs ParseDoorArguments and SplitPath over tables of inputs and compares the results or the
 * exact error text. Each row starts with a fresh DoorCommand and an empty err, so no option
 * carries over to the next row. The parser's tests use the temporary-directory fixture because -d
 * looks at the disk, while SplitPath works on text alone and needs no fixture. A new option or
 * message wording has to be matched by a row here, since errors are compared whole.
 */
#include "door/command_line.h"

#include <gtest/gtest.h>

#include "platform/fake/temp_dir_test.h"

namespace {

using DoorArguments = TempDirTest;

// The path, dropDir and node of a row count only when ok is true. In failing rows they are
// fillers, and what the parser leaves in the command after an error is not checked.
TEST_F(DoorArguments, PathFirstThenOptions) {
  // Has to exist before the rows run, since -d takes only an existing directory. "missing" is
  // never created, which is what makes its row fail.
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
      // Nodes count from 1: DORINFO0.DEF is node 10's.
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
      {{"cfg", "--name", "alias"}, false, "", "", 1, "--name alias: real or handle"},
      {{"cfg", "--name"}, false, "", "", 1, "--name needs a value"},
  };
  // The brackets show where one argument ends and the next begins: {"my", "door.cfg"} is reported
  // as [my][door.cfg], which a plain join would hide.
  for (const Row& r : rows) {
    std::string joined;
    for (const std::string& a : r.args) joined += "[" + a + "]";
    SCOPED_TRACE(joined);
    DoorCommand c;
    std::string err;
    EXPECT_EQ(r.ok, ParseDoorArguments(r.args, &c, &err));
    // Compared for good rows too, so a successful parse must leave err empty.
    EXPECT_EQ(r.err, err);
    if (!r.ok) continue;
    EXPECT_EQ(r.path, c.args);
    EXPECT_EQ(r.dropDir, c.dropDir);
    EXPECT_EQ(r.node, c.node);
  }
  // Real names unless handles are asked for.
  for (const auto& [args, names] : {std::pair{std::vector<std::string>{"cfg"}, CallerNames::Real},
                                    {{"cfg", "--name", "real"}, CallerNames::Real},
                                    {{"cfg", "--name=handle", "-n", "2"}, CallerNames::Handle}}) {
    // The last row puts -n 2 after --name=handle: the form with "=" must use up only its own
    // argument, or the option behind it would be taken for a value.
    DoorCommand c;
    std::string err;
    // Asserts rather than expects, because the names of a command that failed to parse would say
    // nothing.
    ASSERT_TRUE(ParseDoorArguments(args, &c, &err)) << err;
    EXPECT_EQ(names, c.names);
  }
}

// The drop files named here are not created, so the good rows show that the kind is judged from
// the name alone, in either case of letters. For DORINFO names the character before the dot gives
// the node: 3 is 3, 0 is 10 and b is 12.
TEST_F(DoorArguments, DropFileAndTheSysopsSettings) {
  // Needed by the row that gives both -d and --drop-file: with the directory present, the only
  // thing left to report is the clash of the two options.
  std::filesystem::create_directory("node2");
  struct Row {
    std::vector<std::string> args;
    std::string err;  // "" when the line is good
    std::string dropFile;
    int node;
    // Filled by position, so the rows depend on the order of DriverSettings' members: Line,
    // Telnet, Console, Charset, Keys and Log come first and Output is eighth. The seventh is not
    // compared below.
    DriverSettings settings;
  } rows[] = {
      {{"cfg", "--drop-file", "node2/door32.sys"}, "", "node2/door32.sys", 1, {}},
      {{"cfg", "--drop-file=/bbs/node7/DOOR.SYS"}, "", "/bbs/node7/DOOR.SYS", 1, {}},
      // A DORINFO file's name tells the node, unless -n says.
      {{"cfg", "--drop-file", "DORINFO3.DEF"}, "", "DORINFO3.DEF", 3, {}},
      {{"cfg", "--drop-file", "drop/node10/DORINFO0.DEF"}, "", "drop/node10/DORINFO0.DEF", 10, {}},
      {{"cfg", "--drop-file", "dorinfob.def"}, "", "dorinfob.def", 12, {}},
      {{"cfg", "-n", "4", "--drop-file", "dorinfob.def"}, "", "dorinfob.def", 4, {}},
      {{"cfg", "--drop-file", "node2/chain.txt"},
       "--drop-file node2/chain.txt: the name is none of DOOR32.SYS, DOOR.SYS, DORINFO*.DEF",
       "",
       1,
       {}},
      {{"cfg", "-d", "node2", "--drop-file", "DOOR.SYS"},
       "-d and --drop-file: the drop file's directory is the one of its path",
       "",
       1,
       {}},
      {{"cfg", "--line", "tcp:127.0.0.1:2000", "--telnet=0", "--console", "none", "--charset",
        "AUTO", "--keys", "Either", "--log", "door.log"},
       "",
       "",
       1,
       {"tcp:127.0.0.1:2000", "0", "none", "AUTO", "Either", "door.log", "", ""}},
      {{"cfg", "--output=Compact"}, "", "", 1, {"", "", "", "", "", "", "", "Compact"}},
      {{"cfg", "--telnet", "yes"},
       "--telnet yes: 1 (the caller's telnet connection) or 0",
       "",
       1,
       {}},
      {{"cfg", "--charset", "latin1"}, "--charset latin1: cp437, utf-8 or auto", "", 1, {}},
      {{"cfg", "--keys", "utf-8"}, "--keys utf-8: charset or either", "", 1, {}},
      {{"cfg", "--output", "fast"}, "--output fast: exact, compact or auto", "", 1, {}},
      {{"cfg", "--line="}, "--line needs a value", "", 1, {}},
      {{"cfg", "--line"}, "--line needs a value", "", 1, {}},
      {{"cfg", "--lines", "stdio"}, "unknown option --lines", "", 1, {}},
  };
  for (const Row& r : rows) {
    std::string joined;
    for (const std::string& a : r.args) joined += "[" + a + "]";
    SCOPED_TRACE(joined);
    DoorCommand c;
    std::string err;
    // A row is expected to succeed exactly when its error text is empty; there is no separate flag
    // to keep in step.
    EXPECT_EQ(r.err.empty(), ParseDoorArguments(r.args, &c, &err));
    EXPECT_EQ(r.err, err);
    if (!r.err.empty()) continue;
    EXPECT_EQ(r.dropFile, c.dropFile);
    EXPECT_EQ(r.node, c.node);
    // Rows with {} expect empty strings here, so an option that was not given must stay empty
    // rather than receive a default.
    EXPECT_EQ(r.settings.Line, c.settings.Line);
    EXPECT_EQ(r.settings.Telnet, c.settings.Telnet);
    EXPECT_EQ(r.settings.Console, c.settings.Console);
    // Values are accepted in any mix of cases but kept as typed: AUTO is expected back as AUTO,
    // and likewise Either and Compact.
    EXPECT_EQ(r.settings.Charset, c.settings.Charset);
    EXPECT_EQ(r.settings.Keys, c.settings.Keys);
    EXPECT_EQ(r.settings.Log, c.settings.Log);
    EXPECT_EQ(r.settings.Output, c.settings.Output);
  }
}

// The slash between the parts belongs to neither, except that the root keeps its own. A path
// ending in a slash has an empty name: "node2/" gives "node2" and "".
TEST(CommandLine, SplitPathGivesTheDirectoryWithoutItsSlash) {
  struct Row {
    std::string path, dir, name;
  } rows[] = {
      {"DOOR.SYS", ".", "DOOR.SYS"},
      {"/DOOR.SYS", "/", "DOOR.SYS"},
      {"/bbs/node7/DOOR.SYS", "/bbs/node7", "DOOR.SYS"},
      {"node2/", "node2", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.path);
    std::string dir, name;
    SplitPath(r.path, &dir, &name);
    EXPECT_EQ(r.dir, dir);
    EXPECT_EQ(r.name, name);
  }
}

}  // namespace
