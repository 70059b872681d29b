/*
 * Tests the DOS-style file, environment and shell calls against the real Linux file system, with
 * real links, pipes, terminals, users and a full disk. Most tests build a small directory, call
 * one function and compare both the result and the exact error text, since those texts are part of
 * what callers see. Paths are mostly bare names, so the fixtures must leave the process in a
 * scratch directory, and one test empties the current directory. Process-wide state such as the
 * umask, SHELL and the SIGINT handler is changed in places and put back within the same test.
 * Tables of rows drive the cases, with SCOPED_TRACE naming the row that failed.
 */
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

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/fake/other_user_test.h"
#include "platform/fake/small_disk_test.h"
#include "platform/fake/temp_dir_test.h"

namespace {

namespace fs = std::filesystem;

class DosTest : public TempDirTest {};

TEST(Dos, PathSplitsAtItsLastSlash) {
  struct Row {
    std::string path, dir, base;
  } rows[] = {
      {"Swapola.Dat", "", "Swapola.Dat"},
      {"drop/DOOR.SYS", "drop/", "DOOR.SYS"},
      {"/DOOR.SYS", "/", "DOOR.SYS"},
      {"a//b/c", "a//b/", "c"},
      {"drop/", "drop/", ""},
      {"", "", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.path);
    EXPECT_EQ(r.dir, DosDirOf(r.path));
    EXPECT_EQ(r.base, DosBaseOf(r.path));
    // The slash stays with the directory part, so joining the two parts needs no separator:
    // "a//b/" and "c" give back "a//b/c", double slash included.
    EXPECT_EQ(r.path, DosDirOf(r.path) + DosBaseOf(r.path));
  }
}

TEST_F(DosTest, ResolveMatchesNamesIgnoringCase) {
  fs::create_directory("drop");
  WriteBytes("drop/dorinfo1.def", "");
  WriteBytes("SWAPOLA.DAT", "");
  // The last two rows ask for a name one letter shorter and one longer than the existing file, so
  // a comparison of prefixes would fail them. "drop" and "drop/" must give the same path, with a
  // single slash.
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
  // Three spellings now exist and "Swapola.DAT" equals none of them, so the choice cannot be left
  // to the order in which the directory lists its entries. The expected one, "SWAPOLA.DAT", is
  // first of the three in byte order.
  WriteBytes("Swapola.dat", "");
  EXPECT_EQ("swapola.dat", DosResolve("", "swapola.dat"));
  EXPECT_EQ("SWAPOLA.DAT", DosResolve("", "Swapola.DAT"));
  // Letters above 127 are not folded.
  WriteBytes("\x84.txt", "");
  EXPECT_EQ("\x8e.txt", DosResolve("", "\x8e.txt"));
}

TEST_F(DosTest, DeleteOfAMissingFileFailsAndReplaceOverwrites) {
  WriteBytes("Swapola.TMP", "items");
  std::string err;
  EXPECT_FALSE(DosDelete("Swapola.Dat", &err));
  EXPECT_EQ("Swapola.Dat: No such file or directory", err);

  // The first rename finds no "other", the second finds the one just made; both have to succeed.
  ASSERT_TRUE(DosReplace("Swapola.TMP", "other", &err)) << err;
  WriteBytes("newer", "newer");
  ASSERT_TRUE(DosReplace("newer", "other", &err)) << err;
  EXPECT_EQ("newer", ReadBytes("other"));
}

TEST_F(DosTest, ReadLinesTakesCrLfOrLf) {
  // An empty line in the middle counts, a last line without a line end counts, and a lone \x1a
  // after the last line end adds no line. A CR not followed by LF is part of the text, as are
  // bytes such as \x01 and \xff.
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
    // The old entry has to go: a reader that only appended would return "stale" as well, even for
    // the empty file.
    std::vector<std::string> lines{"stale"};
    std::string err;
    ASSERT_TRUE(DosReadLines("DORINFO1.DEF", 64, 10, &lines, &err)) << err;
    EXPECT_EQ(row.lines, lines);
  }
  std::vector<std::string> lines;
  std::string err;
  EXPECT_FALSE(DosReadLines("missing.cfg", 64, 10, &lines, &err));
  EXPECT_EQ("missing.cfg: No such file or directory", err);
}

TEST_F(DosTest, ReadLinesKeepsToItsBounds) {
  // The lines asked for, of a file that has more.
  WriteBytes("DOOR.SYS", "1\r\n2\r\n3\r\n4\r\n");
  std::vector<std::string> lines;
  std::string err;
  ASSERT_TRUE(DosReadLines("DOOR.SYS", 64, 2, &lines, &err)) << err;
  EXPECT_EQ((std::vector<std::string>{"1", "2"}), lines);
  // A file one byte past the bound is refused whole, however few lines it has.
  WriteBytes("DOOR.SYS", std::string(64, 'x'));
  EXPECT_TRUE(DosReadLines("DOOR.SYS", 64, 2, &lines, &err)) << err;
  // 65 line feeds hold far more than the two lines asked for, so a reader that stopped at the
  // second line would never notice the length.
  WriteBytes("DOOR.SYS", std::string(65, '\n'));
  EXPECT_FALSE(DosReadLines("DOOR.SYS", 64, 2, &lines, &err));
  EXPECT_EQ("DOOR.SYS: longer than 64 bytes", err);
  // The call before this one succeeded with the same vector, so it must be emptied on failure, not
  // just left alone.
  EXPECT_TRUE(lines.empty());
}

// Every open of a file the SysOp or the BBS names, and the looks that come
// before a file is replaced, on what is no plain file: each is refused at
// once, saying what is there, and nothing is made in its place.
TEST_F(DosTest, OpensRefuseWhatIsNoPlainFileWithoutWaiting) {
  // These entries punish a plain open: a named pipe without a writer would block a read-only open,
  // and /dev/zero never comes to an end. The two links point at each other, so following them has
  // to stop by itself.
  fs::create_directory("dir");
  ASSERT_EQ(0, mkfifo("fifo", 0600));
  fs::create_symlink("/dev/zero", "zero");
  fs::create_symlink("fifo", "to-fifo");
  fs::create_symlink("loop2", "loop1");
  fs::create_symlink("loop1", "loop2");
  using Open = std::function<bool(const std::string&, std::string*)>;
  // Turns a descriptor into a yes or no and closes it at once; DosClose takes the -1 of a refused
  // open too.
  auto opened = [](int fd) {
    DosClose(fd);
    return fd >= 0;
  };
  // Brings functions with different parameters to one shape, path and error in, success out, so
  // the same rows can be run against each. A new function that opens a named file can be covered
  // by one more entry.
  const std::vector<std::pair<const char*, Open>> opens = {
      {"DosOpen", [&](auto& p, auto* e) { return opened(DosOpen(p, true, e)); }},
      {"DosOpenRead", [&](auto& p, auto* e) { return opened(DosOpenRead(p, e)); }},
      {"DosOpenReadCreate",
       [&](auto& p, auto* e) {
         bool refused = false;
         return opened(DosOpenReadCreate(p, &refused, e));
       }},
      {"DosOpenAppend", [&](auto& p, auto* e) { return opened(DosOpenAppend(p, 0640, e)); }},
      {"DosReadLines",
       [](auto& p, auto* e) {
         std::vector<std::string> lines;
         return DosReadLines(p, 64, 6, &lines, e);
       }},
      {"DosPlainFile", [](auto& p, auto* e) { return DosPlainFile(p, e); }},
      {"DosReplaceTarget",
       [](auto& p, auto* e) {
         std::string target;
         return DosReplaceTarget(p, &target, e);
       }},
      {"DosPlainFileOrNone",
       [](auto& p, auto* e) {
         bool missing = false;
         return DosPlainFileOrNone(p, &missing, e);
       }},
  };
  // The error starts with the path that was asked for, not with the end of the link: "to-fifo" is
  // reported under its own name although the pipe is "fifo".
  struct Row {
    const char* path;
    const char* err;
  } rows[] = {
      {"dir", "dir: Is a directory"},
      {"fifo", "fifo: Is a named pipe"},
      {"to-fifo", "to-fifo: Is a named pipe"},
      {"zero", "zero: Is a device"},
      {"loop1", "loop1: Too many levels of symbolic links"},
  };
  for (const auto& [name, open] : opens) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(name) + " " + row.path);
      std::string err;
      EXPECT_FALSE(open(row.path, &err));
      EXPECT_EQ(row.err, err);
    }
  }
  // The refused calls include ones that create files or prepare a replacement, so the pipe and the
  // links must still be what they were.
  EXPECT_TRUE(fs::is_fifo("fifo"));
  EXPECT_TRUE(fs::is_symlink("loop1") && fs::is_symlink("loop2"));
  // A plain file, and for what is replaced or made anew a missing one, pass.
  WriteBytes("plain", "x");
  std::string err, target;
  EXPECT_TRUE(DosPlainFile("plain", &err)) << err;
  EXPECT_FALSE(DosPlainFile("missing", &err));
  EXPECT_EQ("missing: No such file or directory", err);
  fs::create_symlink("plain", "to-plain");
  fs::create_symlink("not/yet", "dangling");
  for (const char* path : {"plain", "to-plain", "missing", "dangling"}) {
    SCOPED_TRACE(path);
    EXPECT_TRUE(DosReplaceTarget(path, &target, &err)) << err;
    // "dangling" passes with the target "not/yet", though not even the directory "not" exists:
    // only the links are followed, and the end need not be there.
    EXPECT_EQ(DosLinkTarget(path), target);
    bool missing = false;
    EXPECT_TRUE(DosPlainFileOrNone(path, &missing, &err)) << err;
    // The first letter picks out "missing" and "dangling", the two paths with nothing at their
    // end. A link to nothing counts as missing, like no entry at all.
    EXPECT_EQ(path[0] == 'm' || path[0] == 'd', missing);
  }
}

TEST_F(DosTest, WriteLinesEndsEachWithCrLf) {
  std::string err;
  // The old text has 40 bytes and the new one 16, so writing over the start without dropping the
  // rest would leave a tail that the comparison shows.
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
  // Writing past the end of an empty file leaves a gap that reads as zeros: four bytes at offset 4
  // make the length 8.
  ASSERT_TRUE(DosWriteAt(fd, 4, "abcd", 4, &err)) << err;
  EXPECT_EQ(8, DosLength(fd));
  char buf[16] = {};
  // Sixteen bytes are wanted from offset 2 of an 8-byte file, so 6 come back: two zeros of the
  // gap, then "abcd". Starting beyond the end gives 0, which callers can tell from the -1 of a
  // failure.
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
  // No "path: " stands before the reason here, because DosWriteAt is given only a descriptor. A
  // caller that wants the name in the message has to add it.
  EXPECT_EQ("Bad file descriptor", err);
  DosClose(ro);
  DosClose(-1);

  // Never over an existing entry, and never through a link.
  EXPECT_EQ(-1, DosCreateNew("f", &err));
  EXPECT_EQ("f: File exists", err);
  // The link leads to nothing, the case in which an ordinary creating open would make "elsewhere"
  // through it. An exclusive create fails on the link itself.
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

// Counts the SIGINTs that reach this process. It is a global because a signal handler is a plain
// function and can carry no state of its own.
int interrupts = 0;
void CountInterrupt(int) { ++interrupts; }

TEST_F(DosTest, RunShellStartsShellWithoutArgumentsAndWaits) {
  std::string script = (dir_ / "shell.sh").string();
  // The script reports in three ways: the file "ran" holds its argument count, SIGINT goes to its
  // parent process, and its exit status 3 must come back from DosRunShell.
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
  // With a null new action sigaction only reports the current one, so this look does not disturb
  // the handler being checked.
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
  // The input is written before the shell starts; the terminal holds it until the script's read
  // takes the line.
  ASSERT_EQ(4, write(master, "abc\n", 4));
  EXPECT_EQ(0, DosRunShell(slave));
  DosSetEnv("SHELL", oldShell);
  std::string seen;
  char buf[256];
  // The slave end is still open in this process, so the master never reports an end. The loop
  // therefore stops once nothing has arrived for 200 ms.
  pollfd p{master, POLLIN, 0};
  while (poll(&p, 1, 200) > 0) {
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;
    seen.append(buf, static_cast<size_t>(n));
  }
  // The output is searched, not compared whole, because a terminal may echo the input and change
  // line ends. "got abc" can come only from the script, while "abc" alone could be the echo.
  EXPECT_NE(std::string::npos, seen.find("got abc")) << seen;
  EXPECT_NE(std::string::npos, seen.find("err")) << seen;
  close(master);
  close(slave);
}

TEST_F(DosTest, RunShellFallsBackToBinSh) {
  // Runs in a child because standard input is replaced and SHELL removed, which would otherwise
  // last into later tests. The child leaves through _exit, so it does not run the test program's
  // exit handlers or flush buffers copied from the parent. Statuses 100 and 101 mark a failed
  // set-up, apart from the expected 5.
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

TEST_F(DosTest, NewFilesTakeTheUmask) {
  struct Row {
    mode_t umask;
    mode_t mode;
  } rows[] = {{022, 0644}, {002, 0664}, {0, 0666}, {077, 0600}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.umask);
    // Each row needs files that do not exist yet: an existing file keeps its mode when opened or
    // rewritten, and the umask would have no effect.
    for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
    mode_t old = umask(row.umask);
    std::string err;
    bool refused = false;
    DosClose(DosOpen("open", true, &err));
    DosClose(DosOpenReadCreate("read", &refused, &err));
    DosClose(DosCreateNew("new", &err));
    DosWriteLines("lines", {"a"}, &err);
    DosClose(DosOpenAppend("log", 0640, &err));
    // The umask belongs to the whole process, so it is put back before the first ASSERT, which
    // could leave the test early.
    umask(old);
    for (const char* name : {"open", "read", "new", "lines", "log"}) {
      SCOPED_TRACE(name);
      struct stat st;
      ASSERT_EQ(0, stat(name, &st));
      // The log is made with 0640, not 0666. As 0640 lies within 0666, masking the row's mode
      // gives the result: 0664 becomes 0640, and 0600 stays 0600.
      EXPECT_EQ(std::string(name) == "log" ? row.mode & 0640 : row.mode, st.st_mode & 07777);
    }
  }
}

// What the other user gets from a read-only directory: the read-only file
// read, a refusal only where a new file may not be made; "" when so.
std::string OpenReadCreateAsOtherUser() {
  std::string err;
  // Starts as true so that a successful open has to clear it; a function that set it only on
  // failure would be caught here.
  bool refused = true;
  int fd = DosOpenReadCreate("items", &refused, &err);
  if (fd < 0 || refused) return "items: " + err;
  char buf[3];
  bool read = DosReadAt(fd, 0, buf, 3) == 3;
  bool written = DosWriteAt(fd, 0, "x", 1, &err);
  DosClose(fd);
  if (!read || written) return "items: read-only open";
  // Only the first row is a refusal: the file is missing and its directory may not be written. A
  // missing directory, or an existing file that may not be read, fails with refused false. The
  // variable is shared between rows, so the second call must clear the true left by the first.
  struct Row {
    const char* path;
    bool refused;
    std::string err;
  } rows[] = {
      {"missing", true, "missing: Permission denied"},
      {"no/such/dir/missing", false, "no/such/dir/missing: No such file or directory"},
      {"secret", false, "secret: Permission denied"},
  };
  for (const Row& r : rows) {
    fd = DosOpenReadCreate(r.path, &refused, &err);
    if (fd >= 0 || refused != r.refused || err != r.err) return std::string(r.path) + ": " + err;
  }
  return DosFileExists("missing") ? "missing: made" : "";
}

TEST_F(DosTest, OpenReadCreateRefusesOnlyWhereNoFileMayBeMade) {
  WriteBytes("items", "abc");
  WriteBytes("secret", "x");
  // The files have to be made before the directory is closed to writing below.
  chmod("secret", 0);
  ReadOnlyForOtherUser("items");
  ReadOnlyForOtherUser(".");
  EXPECT_EQ("", AsOtherUser(OpenReadCreateAsOtherUser));
  // Gives the owner write permission on the directory again, for the half of the test that creates
  // a file in it.
  chmod(".", 0700);
  std::string err;
  bool refused = true;
  int fd = DosOpenReadCreate("made", &refused, &err);
  EXPECT_GE(fd, 0) << err;
  EXPECT_FALSE(refused);
  DosClose(fd);
  EXPECT_EQ("", ReadBytes("made"));
  EXPECT_TRUE(DosFileExists("made"));
}

TEST_F(DosTest, WriteLinesReplacesTheFileNeverWritesThroughALink) {
  const std::string old = "a much longer old content that must go\r\n";
  WriteBytes("real.def", old);
  ASSERT_EQ(0, chmod("real.def", 0640));
  // One file now has three names: "real.def" and "second.def" are the same file, and
  // "DORINFO1.DEF" is a link to it. Writing in place through the link would change both others;
  // writing "real.def" in place would change "second.def". Their old text shows that a new file
  // was put under the name instead.
  fs::create_symlink("real.def", "DORINFO1.DEF");
  fs::create_hard_link("real.def", "second.def");
  std::string err;
  ASSERT_TRUE(DosWriteLines("DORINFO1.DEF", {"MY BBS", "JOHN"}, &err)) << err;
  EXPECT_FALSE(fs::is_symlink("DORINFO1.DEF"));
  EXPECT_EQ("MY BBS\r\nJOHN\r\n", ReadBytes("DORINFO1.DEF"));
  EXPECT_EQ(old, ReadBytes("real.def"));
  EXPECT_EQ(old, ReadBytes("second.def"));
  // A file replaced keeps its mode; nothing is left beside it.
  ASSERT_TRUE(DosWriteLines("real.def", {"NEW"}, &err)) << err;
  EXPECT_EQ("NEW\r\n", ReadBytes("real.def"));
  EXPECT_EQ(old, ReadBytes("second.def"));
  struct stat st;
  ASSERT_EQ(0, stat("real.def", &st));
  EXPECT_EQ(0640u, st.st_mode & 07777);
  std::vector<std::string> names;
  // Lists the whole directory, so a temporary file left behind by either write would show up as an
  // extra name.
  for (const auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ((std::vector<std::string>{"DORINFO1.DEF", "real.def", "second.def"}), names);
}

TEST_F(DosTest, LinkTargetFollowsEveryLink) {
  fs::create_directories("shared/deeper");
  WriteBytes("shared/items", "");
  const std::string abs = (dir_ / "shared/items").string();
  fs::create_symlink("shared/items", "rel");
  fs::create_symlink(abs, "abs");
  fs::create_symlink("rel", "chain");
  fs::create_symlink("../items", "shared/deeper/up");
  fs::create_symlink("nowhere/yet", "dangling");
  fs::create_symlink("loop2", "loop1");
  fs::create_symlink("loop1", "loop2");
  // A relative link is joined to its own directory as text and not tidied, hence
  // "shared/deeper/../items". "chain" goes through "rel" to "shared/items", and an absolute link
  // replaces the path altogether.
  struct Row {
    std::string path, target;
  } rows[] = {
      {"shared/items", "shared/items"}, {"missing", "missing"},
      {"rel", "shared/items"},          {"abs", abs},
      {"chain", "shared/items"},        {"shared/deeper/up", "shared/deeper/../items"},
      {"dangling", "nowhere/yet"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(row.target, DosLinkTarget(row.path));
  }
  // A loop ends after as many links as the system follows, at one of its names.
  std::string end = DosLinkTarget("loop1");
  EXPECT_TRUE(end == "loop1" || end == "loop2") << end;
}

// Links in directories every user may write, sticky or not, owned by the
// directory's owner or by another user, one hop or the second of a chain.
TEST_F(DosTest, LinkTrustedOnlyFromTheDirectoryOwnerOrOurselvesWhereAllMayWrite) {
  if (!OtherUserIsNobody()) GTEST_SKIP() << "a link of another user needs root to make";
  WriteBytes("target", "x");
  // What decides is whether every user may write the directory and whose link it is; the sticky
  // bit makes no difference. So the other user's link is refused under 01777 and 0777 but followed
  // under 0775, and our own is followed in both open kinds of directory.
  struct Row {
    const char* dir;
    mode_t mode;
    bool nobodysLink;
    bool trusted;
  } rows[] = {
      {"sticky", 01777, true, false},  {"open", 0777, true, false},
      {"group", 0775, true, true},     {"sticky-own", 01777, false, true},
      {"open-own", 0777, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.dir);
    fs::create_directory(row.dir);
    ASSERT_EQ(0, chmod(row.dir, row.mode));
    std::string link = std::string(row.dir) + "/Swapola.Dat";
    fs::create_symlink("../target", link);
    if (row.nobodysLink) {
      // lchown changes the owner of the link itself; chown would follow it and give away "target"
      // instead.
      ASSERT_EQ(0, lchown(link.c_str(), NobodyId, NobodyId));
    }
    std::string err;
    EXPECT_EQ(row.trusted, DosLinkTrusted(link, &err)) << err;
    if (!row.trusted) {
      EXPECT_EQ(link + ": a link made by another user; not followed", err);
    }
    // Every open of a named file keeps to it, and so does the look before a
    // file is replaced.
    std::string target;
    int fd = DosOpenAppend(link, 0640, &err);
    EXPECT_EQ(row.trusted, fd >= 0) << err;
    DosClose(fd);
    EXPECT_EQ(row.trusted, DosReplaceTarget(link, &target, &err)) << err;
    // The same link as the second of a chain that starts with our own.
    std::string chain = std::string(row.dir) + "-chain";
    // The first link is ours and lies in a directory of our own, so a check of that hop alone
    // would accept the chain. The verdict has to come from the second hop.
    fs::create_symlink(link, chain);
    EXPECT_EQ(row.trusted, DosLinkTrusted(chain, &err));
  }
  // With no link to refuse there is nothing to report, and the error pointer may be null.
  EXPECT_TRUE(DosLinkTrusted("target", nullptr));
  EXPECT_TRUE(DosLinkTrusted("missing", nullptr));
}

class DosFullDiskTest : public SmallDiskTest {};

TEST_F(DosFullDiskTest, WriteLinesThatDoNotFitLeaveTheOldText) {
  const std::string old = "MY BBS\r\nSAM\r\n";
  WriteBytes("DORINFO1.DEF", old);
  // Uses up the disk first, so that the new text has no room while the old file is still in place.
  ASSERT_TRUE(SmallDiskFill("filler"));
  // Six kilobytes: more than the one page the old text has.
  const std::vector<std::string> lines(12, std::string(500, 'x'));
  std::string err;
  EXPECT_FALSE(DosWriteLines("DORINFO1.DEF", lines, &err));
  EXPECT_EQ("DORINFO1.DEF: No space left on device", err);
  EXPECT_EQ(old, ReadBytes("DORINFO1.DEF"));
  // A file that was missing stays missing.
  EXPECT_FALSE(DosWriteLines("DORINFO2.DEF", lines, &err));
  EXPECT_FALSE(fs::exists("DORINFO2.DEF"));

  // With the space given back the same call succeeds, which shows that the full disk alone made it
  // fail. Twelve lines of 500 characters, each with CR LF, make 12 * 502 = 6024 bytes.
  fs::remove("filler");
  ASSERT_TRUE(DosWriteLines("DORINFO1.DEF", lines, &err)) << err;
  EXPECT_EQ(12u * 502, ReadBytes("DORINFO1.DEF").size());
}

}  // namespace
