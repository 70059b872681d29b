// What the man pages say of locking and of the scratch files, checked against
// the programs: a change of a data file, and the scratch file's deletion at
// Quit, wait for the lock on its directory, a purge renames a hidden new
// version over the item file and makes no Swapola.Tmp, and nothing but the
// data files and the scratch file is left.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/records.h"
#include "tests/harness/door_fixture.h"
#include "tests/harness/harness.h"

namespace {

const std::vector<std::string> Clock = FakeTimeEnv("@1991-01-15 12:00:00 x10");

// The names in directory `path`, but . and .. and the set-up files.
std::vector<std::string> Names(const std::string& path) {
  std::vector<std::string> names;
  DIR* d = opendir(path.c_str());
  if (d == nullptr) return names;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != ".." && n != "swapola.cfg" && n != "DORINFO1.DEF" && n != "trace") {
      names.push_back(n);
    }
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

// The exclusive lock the programs take on the directory of a data file.
int LockDirectory(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0 && flock(fd, LOCK_EX) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

using Locking = DoorProgramTest;

TEST_F(Locking, DoorChangesWaitForTheLock) {
  const std::string mine = ItemBytes("John Smith", "01-14-1991", "Mine");
  const struct {
    const char* name;
    std::string keys;      // from the menu to the last question
    std::string question;  // answered while the lock is held
    std::string answer;
    std::string after;
  } rows[] = {
      {"posting an ad", "pTowel\r\r\r\r\r", "(Y/n)? ", "y",
       mine + ItemBytes("John Smith", "01-15-1991", "Towel")},
      {"erasing an ad", "e1\r", "(y/N)? ", "y\r", ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    WriteItemFile(mine);
    Start(Clock);
    ASSERT_TRUE(WaitCaller(&door, PressEnter));
    SendCaller(&door, "\r");
    ASSERT_TRUE(WaitCaller(&door, MenuFooter));
    SendCaller(&door, r.keys);
    ASSERT_TRUE(WaitCaller(&door, r.question)) << EmulatorText(door.caller);
    int lock = LockDirectory(dir.path);
    ASSERT_GE(lock, 0);
    SendCaller(&door, r.answer);
    Pump(&door, 1500);
    EXPECT_EQ(mine, ItemFileBytes());
    EXPECT_FALSE(WaitCaller(&door, MenuFooter, 0));
    close(lock);
    QuitAtMenu();
    EXPECT_EQ(r.after, ItemFileBytes());
    EXPECT_EQ(std::vector<std::string>{ItemFileName}, Names(dir.path));
  }
}

// At Quit the scratch file goes, empty or not, only under the lock: a removal
// that holds it may be putting the scratch file in place.
TEST_F(Locking, QuitDeletesTheScratchFileUnderTheLock) {
  const std::string scratch = dir.path + "/" + ScratchFileName;
  WriteBytes(scratch, ItemBytes("John Smith", "01-14-1991", "Old"));
  Start(Clock);
  ASSERT_TRUE(WaitCaller(&door, PressEnter));
  SendCaller(&door, "\r");
  ASSERT_TRUE(AtMenu());
  int lock = LockDirectory(dir.path);
  ASSERT_GE(lock, 0);
  SendCaller(&door, "q");
  for (long long end = NowMs() + 5000; !ProcessWaitsForLock(door.pid) && NowMs() < end;) {
    Pump(&door, 20);
  }
  EXPECT_TRUE(ProcessWaitsForLock(door.pid)) << "the door did not wait for the lock";
  EXPECT_TRUE(FileThere(scratch));
  close(lock);
  ASSERT_TRUE(WaitExit(&door));
  EXPECT_EQ(0, door.exitStatus);
  EXPECT_FALSE(FileThere(scratch));
}

TEST_F(Locking, PurgeWaitsForTheLockAndMakesNoTemporaryFile) {
  if (access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace is not installed";
  const std::string kept = ItemBytes("John Smith", "01-10-1991", "Kept");
  WriteItemFile(ItemBytes("John Smith", "06-14-1990", "Old") + kept);
  // An unfinished new version, as a purge killed in the middle leaves it.
  WriteBytes(dir.path + "/.Swapola.Dat.new", std::string(100, 'z'));
  const std::string trace = dir.path + "/trace";
  std::vector<std::string> args = {"strace",
                                   "-f",
                                   "-qq",
                                   "-o",
                                   trace,
                                   "-e",
                                   "trace=flock,open,openat,creat,rename,renameat,renameat2",
                                   SWSYSOP_BIN,
                                   "/D",
                                   "30"};
  std::vector<std::string> env;
  for (const std::string& e : FakeTimeEnv("@1991-01-15 12:00:00")) {
    // The leak checker cannot run under ptrace, and fails the run.
    env.push_back(e.rfind("ASAN_OPTIONS=", 0) == 0 ? e + ":detect_leaks=0" : e);
  }
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    if (name != "LD_PRELOAD" && name != "ASAN_OPTIONS" && name != "FAKETIME") env.push_back(entry);
  }
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  int lock = LockDirectory(dir.path);
  ASSERT_GE(lock, 0);
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execve("/usr/bin/strace", argv.data(), envp.data());
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  usleep(1500 * 1000);
  int status = 0;
  EXPECT_EQ(0, waitpid(pid, &status, WNOHANG));  // still waiting for the lock
  EXPECT_EQ(2u * ItemRecordSize, ItemFileBytes().size());
  close(lock);
  ASSERT_EQ(pid, waitpid(pid, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(kept, ItemFileBytes());
  EXPECT_EQ(std::vector<std::string>{ItemFileName}, Names(dir.path));

  // The system calls: the lock taken, the hidden new version renamed over the
  // item file, no Swapola.Tmp made or renamed.
  std::string calls = ReadBytes(trace);
  bool locked = false, renamed = false;
  size_t start = 0;
  while (start < calls.size()) {
    size_t end = calls.find('\n', start);
    if (end == std::string::npos) end = calls.size();
    std::string line = calls.substr(start, end - start);
    start = end + 1;
    if (line.find("flock(") != std::string::npos && line.find("LOCK_EX") != std::string::npos &&
        line.find("= 0") != std::string::npos) {
      locked = true;
    }
    size_t newVersion = line.find(".Swapola.Dat.new\"");
    if (line.find("rename") != std::string::npos && newVersion != std::string::npos &&
        line.find("Swapola.Dat\"", newVersion + 5) != std::string::npos &&
        line.find("= 0") != std::string::npos) {
      renamed = true;
    }
    if (line.find("Swapola.Tmp") != std::string::npos) {
      EXPECT_EQ(std::string::npos, line.find("O_CREAT")) << line;
      EXPECT_EQ(std::string::npos, line.find("rename")) << line;
    }
  }
  EXPECT_TRUE(locked) << calls;
  EXPECT_TRUE(renamed) << calls;
}

}  // namespace
