#include "platform/dos.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/fake/temp_dir_test.h"

namespace {

namespace fs = std::filesystem;

class DosTest : public TempDirTest {};

TEST_F(DosTest, ResolveMatchesNamesIgnoringCase) {
  fs::create_directory("drop");
  WriteBytes("drop/dorinfo1.def", "");
  WriteBytes("SWAPOLA.DAT", "");
  struct Row {
    std::string dir, name, expected;
  } rows[] = {
      {"", "Swapola.Dat", "SWAPOLA.DAT"},
      {"", "SWAPOLA.DAT", "SWAPOLA.DAT"},
      {"", "Swapola.Msg", "Swapola.Msg"},  // none yet: as given
      {"drop", "DORINFO1.DEF", "drop/dorinfo1.def"},
      {"drop/", "DORINFO1.DEF", "drop/dorinfo1.def"},
      {"drop", "DOOR.SYS", "drop/DOOR.SYS"},
      {"missing", "DOOR.SYS", "missing/DOOR.SYS"},
      {"", "SWAPOLA.DA", "SWAPOLA.DA"},
      {"", "SWAPOLA.DATX", "SWAPOLA.DATX"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.dir + " " + row.name);
    EXPECT_EQ(row.expected, DosResolve(row.dir, row.name));
  }
  // An exact match wins; of several others, always the same one.
  WriteBytes("swapola.dat", "");
  WriteBytes("Swapola.dat", "");
  EXPECT_EQ("swapola.dat", DosResolve("", "swapola.dat"));
  EXPECT_EQ("SWAPOLA.DAT", DosResolve("", "Swapola.DAT"));
  // Letters above 127 are not folded.
  WriteBytes("\x84.txt", "");
  EXPECT_EQ("\x8e.txt", DosResolve("", "\x8e.txt"));
}

TEST_F(DosTest, RenameRefusesAnExistingNameInAnyCase) {
  WriteBytes("Swapola.Dat", "items");
  WriteBytes("Swapola.Tmp", "left over");
  std::string err;
  EXPECT_FALSE(DosRename("Swapola.Dat", "Swapola.TMP", &err));
  EXPECT_EQ("Swapola.TMP: File exists", err);
  EXPECT_FALSE(DosRename("Swapola.Dat", "Swapola.Tmp", &err));
  EXPECT_EQ("items", ReadBytes("Swapola.Dat"));
  EXPECT_EQ("left over", ReadBytes("Swapola.Tmp"));

  ASSERT_TRUE(DosDelete("Swapola.Tmp", &err)) << err;
  ASSERT_TRUE(DosRename("Swapola.Dat", "Swapola.TMP", &err)) << err;
  EXPECT_EQ("items", ReadBytes("Swapola.TMP"));
  EXPECT_FALSE(DosFileExists("Swapola.Dat"));
  EXPECT_FALSE(DosRename("Swapola.Dat", "x", &err));
  EXPECT_EQ("Swapola.Dat: No such file or directory", err);
  EXPECT_FALSE(DosDelete("Swapola.Dat", &err));
  EXPECT_EQ("Swapola.Dat: No such file or directory", err);

  ASSERT_TRUE(DosReplace("Swapola.TMP", "other", &err)) << err;
  WriteBytes("newer", "newer");
  ASSERT_TRUE(DosReplace("newer", "other", &err)) << err;
  EXPECT_EQ("newer", ReadBytes("other"));
}

TEST_F(DosTest, ReadLinesTakesCrLfOrLf) {
  struct Row {
    std::string bytes;
    std::vector<std::string> lines;
  } rows[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\r\n\r\nc\n", {"a", "", "c"}},
      {"one\r\ntwo\r\n\x1a", {"one", "two"}},
      {"x\r\x01\xff\n", {std::string("x\r\x01\xff")}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.bytes);
    WriteBytes("DORINFO1.DEF", row.bytes);
    std::vector<std::string> lines{"stale"};
    std::string err;
    ASSERT_TRUE(DosReadLines("DORINFO1.DEF", &lines, &err)) << err;
    EXPECT_EQ(row.lines, lines);
  }
  std::vector<std::string> lines;
  std::string err;
  EXPECT_FALSE(DosReadLines("missing.cfg", &lines, &err));
  EXPECT_EQ("missing.cfg: No such file or directory", err);
}

TEST_F(DosTest, WriteLinesEndsEachWithCrLf) {
  std::string err;
  WriteBytes("DORINFO1.DEF", "a much longer old content that must go\r\n");
  ASSERT_TRUE(DosWriteLines("DORINFO1.DEF", {"MY BBS", "", "JOHN"}, &err)) << err;
  EXPECT_EQ("MY BBS\r\n\r\nJOHN\r\n", ReadBytes("DORINFO1.DEF"));
  EXPECT_FALSE(DosWriteLines("no/such/dir/x", {"a"}, &err));
  EXPECT_EQ("no/such/dir/x: No such file or directory", err);
}

TEST_F(DosTest, RecordPrimitives) {
  std::string err;
  int fd = DosOpen("f", false, &err);
  EXPECT_EQ(-1, fd);
  EXPECT_EQ("f: No such file or directory", err);
  fd = DosOpen("f", true, &err);
  ASSERT_GE(fd, 0) << err;
  EXPECT_EQ(0, DosLength(fd));
  ASSERT_TRUE(DosWriteAt(fd, 4, "abcd", 4, &err)) << err;
  EXPECT_EQ(8, DosLength(fd));
  char buf[16] = {};
  EXPECT_EQ(6, DosReadAt(fd, 2, buf, sizeof(buf)));  // short at the end
  EXPECT_EQ(std::string("\0\0abcd", 6), std::string(buf, 6));
  EXPECT_EQ(0, DosReadAt(fd, 100, buf, 4));
  EXPECT_TRUE(DosSync(fd, &err));
  DosClose(fd);
  EXPECT_TRUE(DosFileExists("f"));
  fs::create_directory("d");
  EXPECT_FALSE(DosFileExists("d"));

  int ro = DosOpenRead("f", &err);
  ASSERT_GE(ro, 0) << err;
  EXPECT_FALSE(DosWriteAt(ro, 0, "x", 1, &err));
  EXPECT_EQ("Bad file descriptor", err);
  DosClose(ro);
  DosClose(-1);

  // Never over an existing entry, and never through a link.
  EXPECT_EQ(-1, DosCreateNew("f", &err));
  EXPECT_EQ("f: File exists", err);
  fs::create_symlink("elsewhere", "link");
  EXPECT_EQ(-1, DosCreateNew("link", &err));
  EXPECT_FALSE(fs::exists("elsewhere"));
  int created = DosCreateNew("g", &err);
  EXPECT_GE(created, 0) << err;
  DosClose(created);
}

TEST_F(DosTest, Environment) {
  DosSetEnv("SWAPOLA_TEST_VAR", "C:\\BBS>");
  EXPECT_EQ("C:\\BBS>", DosGetEnv("SWAPOLA_TEST_VAR"));
  unsetenv("SWAPOLA_TEST_VAR");
  EXPECT_EQ("", DosGetEnv("SWAPOLA_TEST_VAR"));
}

int interrupts = 0;
void CountInterrupt(int) { ++interrupts; }

TEST_F(DosTest, RunShellStartsShellWithoutArgumentsAndWaits) {
  std::string script = (dir_ / "shell.sh").string();
  WriteBytes(script, "#!/bin/sh\necho \"$#\" > ran\nkill -INT $PPID\nexit 3\n");
  fs::permissions(script, fs::perms::owner_all);
  std::string oldShell = DosGetEnv("SHELL");
  struct sigaction count = {}, before = {};
  count.sa_handler = CountInterrupt;
  sigaction(SIGINT, &count, &before);

  DosSetEnv("SHELL", script);
  interrupts = 0;
  EXPECT_EQ(3, DosRunShell());
  EXPECT_EQ("0\n", ReadBytes("ran"));
  // The interrupt meant for the shell did not reach us; our handler is back.
  EXPECT_EQ(0, interrupts);
  struct sigaction now = {};
  sigaction(SIGINT, nullptr, &now);
  EXPECT_EQ(reinterpret_cast<void*>(CountInterrupt), reinterpret_cast<void*>(now.sa_handler));

  DosSetEnv("SHELL", (dir_ / "no-such-shell").string());
  EXPECT_EQ(127, DosRunShell());

  sigaction(SIGINT, &before, nullptr);
  DosSetEnv("SHELL", oldShell);
}

TEST_F(DosTest, RunShellUsesTheGivenTerminal) {
  int master = -1, slave = -1;
  ASSERT_EQ(0, openpty(&master, &slave, nullptr, nullptr, nullptr));
  std::string script = (dir_ / "shell.sh").string();
  WriteBytes(script, "#!/bin/sh\nread line\necho \"got $line\"\necho err >&2\n");
  fs::permissions(script, fs::perms::owner_all);
  std::string oldShell = DosGetEnv("SHELL");
  DosSetEnv("SHELL", script);
  ASSERT_EQ(4, write(master, "abc\n", 4));
  EXPECT_EQ(0, DosRunShell(slave));
  DosSetEnv("SHELL", oldShell);
  std::string seen;
  char buf[256];
  pollfd p{master, POLLIN, 0};
  while (poll(&p, 1, 200) > 0) {
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;
    seen.append(buf, static_cast<size_t>(n));
  }
  EXPECT_NE(std::string::npos, seen.find("got abc")) << seen;
  EXPECT_NE(std::string::npos, seen.find("err")) << seen;
  close(master);
  close(slave);
}

TEST_F(DosTest, RunShellFallsBackToBinSh) {
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The shell reads its commands from standard input.
    int fds[2];
    if (pipe(fds) != 0) _exit(100);
    if (write(fds[1], "exit 5\n", 7) != 7) _exit(101);
    close(fds[1]);
    dup2(fds[0], 0);
    unsetenv("SHELL");
    _exit(DosRunShell());
  }
  int status = 0;
  ASSERT_EQ(pid, waitpid(pid, &status, 0));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(5, WEXITSTATUS(status));
}

}  // namespace
