#include "platform/dos.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "platform/ascii.h"
#include "platform/signals.h"

namespace {

std::string Reason(int error) { return strerror(error); }

void Fail(std::string* err, const std::string& what, int error) {
  if (err) *err = what + ": " + Reason(error);
}

bool SameIgnoringCase(const char* a, const std::string& b) {
  size_t i = 0;
  for (; a[i] != '\0'; ++i) {
    if (i >= b.size() || AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return i == b.size();
}

std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// New files are readable and writable by all, less the user's umask: the
// SysOp decides through it whom the door and the SysOp program share them with.
constexpr mode_t NewFileMode = 0666;

// Gives the file `fd` the permission bits of `st` and, where allowed, its owner
// and group; false when the bits cannot be set. A new version made by the
// SysOp must stay writable for the door's user; only root (or a member of the
// group) may hand it over, so failing that is fine.
bool GiveOwnerAndMode(int fd, const struct stat& st) {
  bool handedOver =
      fchown(fd, st.st_uid, st.st_gid) == 0 || fchown(fd, static_cast<uid_t>(-1), st.st_gid) == 0;
  (void)handedOver;
  return fchmod(fd, st.st_mode & 07777) == 0;
}

// Moves `*at` one link on, to where the link there leads (a relative target
// counts from the link's own directory); false when `*at` is no link.
bool NextHop(std::string* at) {
  char buf[4096];
  ssize_t n = readlink(at->c_str(), buf, sizeof(buf));
  if (n <= 0 || static_cast<size_t>(n) >= sizeof(buf)) return false;
  std::string target(buf, static_cast<size_t>(n));
  *at = target[0] == '/' ? target : DosDirOf(*at) + target;
  return true;
}

bool EntryExists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// Follows the links at `path` as DosLinkTrusted rules, to where they end
// (`*end`, when given): false with `err` at a link another user may have
// planted.
bool WalkTrusted(const std::string& path, std::string* end, std::string* err) {
  std::string at = path;
  // As many links as the kernel follows itself; a loop fails the open later.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat link;
    if (lstat(at.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) break;
    std::string dir = DosDirOf(at);
    if (dir.empty()) dir = ".";
    struct stat d;
    if (stat(dir.c_str(), &d) != 0) break;  // then the open fails on its own
    if ((d.st_mode & S_IWOTH) != 0 && link.st_uid != d.st_uid && link.st_uid != geteuid()) {
      if (err) *err = path + ": a link made by another user; not followed";
      return false;
    }
    if (!NextHop(&at)) break;
  }
  if (end) *end = at;
  return true;
}

// Why a file of `mode` is refused where a plain file is wanted.
const char* NoPlainFile(mode_t mode) {
  if (S_ISDIR(mode)) return "Is a directory";
  if (S_ISFIFO(mode)) return "Is a named pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "Is a device";
  if (S_ISSOCK(mode)) return "Is a socket";
  return "Is no plain file";
}

// True when `path` leads, through links WalkTrusted trusts, to a plain file,
// or (with `missingOk`) to nothing yet; `*end` is where the links end.
// Looked at, not opened: opening a device may do something of its own (a
// modem's line, a watchdog, a tape), and a named pipe's open waits for a
// writer.
bool LooksPlain(const std::string& path, bool missingOk, std::string* end, std::string* err) {
  if (!WalkTrusted(path, end, err)) return false;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT && missingOk) return true;
    Fail(err, path, errno);  // a circle of links among others
    return false;
  }
  if (S_ISREG(st.st_mode)) return true;
  if (err) *err = path + ": " + NoPlainFile(st.st_mode);
  return false;
}

// The open of every file the SysOp and the BBS name (dos.h); `*error` is the
// reason of a failed open(2), 0 for a refusal of ours.
int OpenPlain(const std::string& path, int flags, mode_t mode, int* error, std::string* err) {
  *error = 0;
  // A link made between the look and the open is looked at in its turn.
  for (int round = 0; round < 2; ++round) {
    std::string end;
    if (!LooksPlain(path, (flags & O_CREAT) != 0, &end, err)) return -1;
    bool link = end != path;
    // Never waiting: what was put there since the look may be a named pipe.
    int fd;
    do {
      fd = open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (link ? 0 : O_NOFOLLOW),
                mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno == ELOOP && !link) continue;
    if (fd < 0) {
      *error = errno;
      Fail(err, path, errno);
      return -1;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      if (err) *err = path + ": " + NoPlainFile(st.st_mode);
      close(fd);
      return -1;
    }
    fcntl(fd, F_SETFL, flags & O_APPEND);
    return fd;
  }
  *error = ELOOP;
  Fail(err, path, ELOOP);
  return -1;
}

}  // namespace

std::string DosDirOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string DosBaseOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string DosResolve(const std::string& dir, const std::string& name) {
  std::string given = Join(dir, name);
  if (name.empty() || EntryExists(given)) return given;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return given;
  // Of several entries that differ only in case, the first in byte order, so
  // that every program and every call picks the same one.
  std::string best;
  while (dirent* e = readdir(d)) {
    if (SameIgnoringCase(e->d_name, name) && (best.empty() || best > e->d_name)) {
      best = e->d_name;
    }
  }
  closedir(d);
  return best.empty() ? given : Join(dir, best);
}

bool DosFileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int64_t DosPlainFileLength(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return st.st_size;
}

int64_t DosFileLength(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return st.st_size;
}

bool DosDirectoryExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int DosOpen(const std::string& path, bool create, std::string* err) {
  int error = 0;
  return OpenPlain(path, O_RDWR | (create ? O_CREAT : 0), NewFileMode, &error, err);
}

int DosOpenRead(const std::string& path, std::string* err) {
  int error = 0;
  return OpenPlain(path, O_RDONLY, 0, &error, err);
}

int DosOpenReadCreate(const std::string& path, bool* refused, std::string* err) {
  if (refused) *refused = false;
  int error = 0;
  int fd = OpenPlain(path, O_RDONLY | O_CREAT, NewFileMode, &error, err);
  if (fd >= 0 || error == 0) return fd;
  struct stat st;
  bool missing = stat(path.c_str(), &st) != 0;
  // A file that is missing and may not be made; a vanished directory is not one.
  if (refused && missing &&
      (error == EACCES || error == EPERM || error == EROFS || error == ENOSPC || error == EDQUOT)) {
    *refused = true;
  }
  return -1;
}

int DosOpenAppend(const std::string& path, int mode, std::string* err) {
  int error = 0;
  return OpenPlain(path, O_WRONLY | O_APPEND | O_CREAT, static_cast<mode_t>(mode), &error, err);
}

bool DosPlainFile(const std::string& path, std::string* err) {
  return LooksPlain(path, false, nullptr, err);
}

bool DosPlainFileOrNone(const std::string& path, bool* missing, std::string* err) {
  std::string end;
  if (!LooksPlain(path, true, &end, err)) return false;
  *missing = !DosFileExists(path);
  return true;
}

bool DosReplaceTarget(const std::string& path, std::string* target, std::string* err) {
  return LooksPlain(path, true, target, err);
}

void DosClose(int fd) {
  if (fd >= 0) close(fd);
}

int64_t DosLength(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return -1;
  return st.st_size;
}

int64_t DosReadAt(int fd, int64_t offset, void* buf, int64_t n) {
  char* p = static_cast<char*>(buf);
  int64_t done = 0;
  while (done < n) {
    ssize_t got = pread(fd, p + done, static_cast<size_t>(n - done), offset + done);
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

bool DosWriteAt(int fd, int64_t offset, const void* buf, int64_t n, std::string* err) {
  const char* p = static_cast<const char*>(buf);
  int64_t done = 0;
  while (done < n) {
    ssize_t put = pwrite(fd, p + done, static_cast<size_t>(n - done), offset + done);
    if (put < 0) {
      if (errno == EINTR) continue;
      if (err) *err = Reason(errno);
      return false;
    }
    // A write that takes nothing would take nothing forever.
    if (put == 0) {
      if (err) *err = Reason(ENOSPC);
      return false;
    }
    done += put;
  }
  return true;
}

bool DosTruncate(int fd, int64_t length, std::string* err) {
  int r;
  do {
    r = ftruncate(fd, length);
  } while (r != 0 && errno == EINTR);
  if (r == 0) return true;
  if (err) *err = Reason(errno);
  return false;
}

bool DosSync(int fd, std::string* err) {
  if (fsync(fd) == 0) return true;
  if (err) *err = Reason(errno);
  return false;
}

bool DosLock(int fd, bool exclusive) {
  while (flock(fd, exclusive ? LOCK_EX : LOCK_SH) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

void DosUnlock(int fd) {
  if (fd >= 0) flock(fd, LOCK_UN);
}

bool DosDelete(const std::string& path, std::string* err) {
  if (unlink(path.c_str()) == 0) return true;
  Fail(err, path, errno);
  return false;
}

bool DosReadLines(const std::string& path, int64_t maxBytes, size_t maxLines,
                  std::vector<std::string>* lines, std::string* err) {
  lines->clear();
  int fd = DosOpenRead(path, err);
  if (fd < 0) return false;
  // One byte past the bound tells a file that goes on.
  std::string text(static_cast<size_t>(maxBytes) + 1, '\0');
  int64_t got = DosReadAt(fd, 0, text.data(), maxBytes + 1);
  int error = errno;
  DosClose(fd);
  if (got < 0) {
    Fail(err, path, error);
    return false;
  }
  if (got > maxBytes) {
    if (err) *err = path + ": longer than " + std::to_string(maxBytes) + " bytes";
    return false;
  }
  text.resize(static_cast<size_t>(got));
  // Ctrl-Z marks the end of a DOS text file; what follows it is not text.
  size_t end = text.find('\x1a');
  if (end != std::string::npos) text.resize(end);
  size_t start = 0;
  while (start < text.size() && lines->size() < maxLines) {
    size_t lf = text.find('\n', start);
    size_t stop = lf == std::string::npos ? text.size() : lf;
    size_t len = stop - start;
    if (len > 0 && text[stop - 1] == '\r') --len;
    lines->push_back(text.substr(start, len));
    start = stop + 1;
  }
  return true;
}

namespace {

// A file of no name in `dir`, which nobody else can open and which goes with
// the program if it is killed before the file is whole (O_TMPFILE); -1 where
// the file system has no such files.
int OpenUnnamed(const std::string& dir) {
  int fd;
  do {
    fd = open(dir.empty() ? "." : dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Gives the unnamed file `fd` the name `path`, which must be free; false with
// errno set otherwise. Through /proc as any user may, else as root may.
bool NameUnnamed(int fd, const std::string& path) {
  std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno == EEXIST) return false;
  return linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0;
}

// `prefix` and six characters no other program can foresee.
std::string UnguessableName(const std::string& prefix) {
  static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char bytes[6] = {};
  if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(rand());
  }
  std::string name = prefix;
  for (unsigned char b : bytes) name.push_back(letters[b % (sizeof letters - 1)]);
  return name;
}

// Puts the unnamed file `fd` at `path`: where nothing is, in one step; over
// what is there, through the name `*temp` (of `prefix`), which lives only
// until it is renamed and goes if the program is stopped. False with errno.
bool PlaceUnnamed(int fd, const std::string& path, const std::string& prefix, std::string* temp) {
  if (NameUnnamed(fd, path)) return true;
  for (int tries = 0; tries < 8 && errno == EEXIST; ++tries) {
    *temp = UnguessableName(prefix);
    DosDeleteOnSignal(*temp);
    if (NameUnnamed(fd, *temp)) return true;
  }
  int error = errno;
  if (!temp->empty()) DosDeleteOnSignal("");
  temp->clear();
  errno = error;
  return false;
}

}  // namespace

bool DosWriteLines(const std::string& path, const std::vector<std::string>& lines,
                   std::string* err) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  // A new file beside the old one, put in its place once it is whole: nothing
  // is ever written through a link another user may have planted there, and
  // the old text stays as it was until then. It has no name while it is
  // written, so that a program killed meanwhile leaves nothing behind.
  std::string dir = DosDirOf(path);
  std::string prefix = dir + "." + DosBaseOf(path) + ".";
  std::string temp;
  int fd = OpenUnnamed(dir);
  bool unnamed = fd >= 0;
  if (!unnamed) {
    // A file system without unnamed files: an unguessable name, so that
    // nobody can make it first, gone again if the program is stopped.
    temp = prefix + "XXXXXX";
    do {
      fd = mkostemp(temp.data(), O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      Fail(err, path, errno);
      return false;
    }
    DosDeleteOnSignal(temp);
  }
  // The mode (and where allowed the owner) of the file it replaces, else that
  // of any new file.
  struct stat old;
  if (lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    GiveOwnerAndMode(fd, old);
  } else {
    // The umask is read by setting it; the program has no other thread.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, NewFileMode & ~mask);
  }
  std::string reason;
  bool ok = DosWriteAt(fd, 0, text.data(), static_cast<int64_t>(text.size()), &reason) &&
            DosSync(fd, &reason);
  if (ok && unnamed && !PlaceUnnamed(fd, path, prefix, &temp)) {
    ok = false;
    reason = Reason(errno);
  }
  if (close(fd) != 0 && ok) {
    ok = false;
    reason = Reason(errno);
  }
  if (ok && !temp.empty() && rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    reason = Reason(errno);
  }
  if (!ok && !temp.empty()) unlink(temp.c_str());
  if (!temp.empty()) DosDeleteOnSignal("");
  if (!ok && err) *err = path + ": " + reason;
  return ok;
}

std::string DosGetEnv(const std::string& name) {
  const char* value = getenv(name.c_str());
  return value ? value : "";
}

void DosSetEnv(const std::string& name, const std::string& value) {
  setenv(name.c_str(), value.c_str(), 1);
}

namespace {

// A child's exit as a status: its exit code, or 128 + the signal that ended it.
int WaitStatus(pid_t pid) {
  int wstatus = 0;
  pid_t got;
  do {
    got = waitpid(pid, &wstatus, 0);
  } while (got < 0 && errno == EINTR);
  if (got != pid) return -1;
  if (WIFEXITED(wstatus)) return WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) return 128 + WTERMSIG(wstatus);
  return -1;
}

// In the shell's process: the keyboard's signals as the program found them,
// the terminal as its standard input, output and error, then the shell.
[[noreturn]] void ExecShell(const std::string& shell, int terminalFd,
                            const struct sigaction& oldInt, const struct sigaction& oldQuit) {
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  if (terminalFd >= 0) {
    for (int fd = 0; fd < 3; ++fd) {
      if (terminalFd != fd && dup2(terminalFd, fd) < 0) _exit(127);
    }
    if (terminalFd > 2) close(terminalFd);
  }
  execl(shell.c_str(), shell.c_str(), static_cast<char*>(nullptr));
  _exit(127);
}

// In the forked child: the shell gets the terminal as its controlling
// terminal in a session of its own, so that it has job control (Ctrl-C and
// Ctrl-Z reach its jobs) and /dev/tty is that terminal, never another the
// program had (a caller's line). The terminal of the program's own session (a
// local visit's) it shares as any command does. One another session controls
// (the SysOp's login) stays that session's: the shell has no controlling
// terminal then, and no job control.
[[noreturn]] void ShellChild(const std::string& shell, int terminalFd,
                             const struct sigaction& oldInt, const struct sigaction& oldQuit) {
  bool ownSession = terminalFd >= 0 && tcgetsid(terminalFd) >= 0;
  if (terminalFd < 0 || ownSession || setsid() < 0 || ioctl(terminalFd, TIOCSCTTY, 0) != 0) {
    ExecShell(shell, terminalFd, oldInt, oldQuit);
  }
  // This process leads the session and outlives the shell: a terminal whose
  // session leader ends is hung up for everyone who has it open, the
  // program's console too, unless it is a pseudo-terminal; given up first,
  // it is not.
  pid_t pid = fork();
  if (pid == 0) ExecShell(shell, terminalFd, oldInt, oldQuit);
  int status = pid > 0 ? WaitStatus(pid) : 127;
  signal(SIGHUP, SIG_IGN);
  ioctl(terminalFd, TIOCNOTTY);
  _exit(status < 0 ? 127 : status);
}

}  // namespace

int DosRunShell(int terminalFd) {
  std::string shell = DosGetEnv("SHELL");
  if (shell.empty()) shell = "/bin/sh";
  // As system() does: the keyboard's interrupt and quit reach the shell, not us.
  struct sigaction ignore = {}, oldInt = {}, oldQuit = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);
  pid_t pid = fork();
  if (pid == 0) ShellChild(shell, terminalFd, oldInt, oldQuit);
  int status = pid > 0 ? WaitStatus(pid) : -1;
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  return status;
}

int DosCreateNew(const std::string& path, std::string* err) {
  int fd;
  do {
    fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, NewFileMode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) Fail(err, path, errno);
  return fd;
}

int DosCreateNewLike(const std::string& path, int likeFd, std::string* err) {
  int fd;
  do {
    fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    Fail(err, path, errno);
    return -1;
  }
  // Bits that cannot be given leave it the user's alone, never more open.
  DosCopyMode(likeFd, fd);
  return fd;
}

int DosOpenDir(const std::string& dir, std::string* err) {
  std::string path = dir.empty() ? "." : dir;
  int fd;
  do {
    fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) Fail(err, path, errno);
  return fd;
}

bool DosCopyMode(int fromFd, int toFd) {
  struct stat st;
  if (fstat(fromFd, &st) != 0) return false;
  return GiveOwnerAndMode(toFd, st);
}

bool DosLink(const std::string& from, const std::string& to, std::string* err) {
  if (link(from.c_str(), to.c_str()) == 0) return true;
  Fail(err, to, errno);
  return false;
}

bool DosReplace(const std::string& from, const std::string& to, std::string* err) {
  if (rename(from.c_str(), to.c_str()) == 0) return true;
  Fail(err, to, errno);
  return false;
}

bool DosLinkTrusted(const std::string& path, std::string* err) {
  return WalkTrusted(path, nullptr, err);
}

std::string DosLinkTarget(const std::string& path) {
  std::string at = path;
  // As many links as the kernel follows itself; a loop ends there too.
  for (int hops = 0; hops < 40; ++hops) {
    if (!NextHop(&at)) return at;
  }
  return at;
}

int DosCreateNewWithMode(const std::string& path, int mode, std::string* err) {
  int fd;
  do {
    fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
              static_cast<mode_t>(mode));
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) Fail(err, path, errno);
  return fd;
}

namespace {

// The file DosDeleteOnSignal names, where a handler can read it, and the
// actions its handlers replaced.
char DeleteOnSignalPath[4096];
constexpr int DeleteSignals[] = {SIGHUP, SIGINT, SIGTERM};
struct sigaction DeleteOldActions[3];
bool DeleteInstalled[3];

void DeleteAndRaise(int sig) {
  if (DeleteOnSignalPath[0] != '\0') unlink(DeleteOnSignalPath);
  // SA_RESETHAND put the default action back: raised again, the signal ends
  // the program as it would have.
  raise(sig);
}

}  // namespace

void DosDeleteOnSignal(const std::string& path) {
  if (path.size() >= sizeof DeleteOnSignalPath) return;
  // The name and the handlers change only while no handler can run.
  sigset_t all, before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  memcpy(DeleteOnSignalPath, path.c_str(), path.size() + 1);
  for (size_t i = 0; i < 3; ++i) {
    int sig = DeleteSignals[i];
    if (path.empty()) {
      if (DeleteInstalled[i]) sigaction(sig, &DeleteOldActions[i], nullptr);
      DeleteInstalled[i] = false;
      continue;
    }
    if (!DeleteInstalled[i]) {
      DeleteInstalled[i] = SignalCatchOnce(sig, DeleteAndRaise, &DeleteOldActions[i]);
    }
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
}
