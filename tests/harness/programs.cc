#include "tests/harness/programs.h"

#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/fake/test_files.h"
#include "tests/harness/environment.h"

namespace {

constexpr int Rows = EmulatorRows;
constexpr int Cols = EmulatorCols;

void CloseFd(int* fd) {
  if (*fd >= 0) close(*fd);
  *fd = -1;
}

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Ends what `p` ran before and clears it for the next start; a program that
// ends while the test writes to it must not end the test.
void StartAfresh(Program* p) {
  Stop(p);
  *p = Program{};
  signal(SIGPIPE, SIG_IGN);
}

std::vector<char*> CStrings(std::vector<std::string>& v) {
  std::vector<char*> out;
  for (std::string& s : v) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Who the programs started from now on run as (ProgramsRunAs).
int RunAsUid = -1;
int RunAsGid = -1;
int RunAsUmask = -1;

// In a started program's child: tells the harness through `reportFd` what
// failed, with errno's text, and ends with `status`.
[[noreturn]] void FailStart(int reportFd, const std::string& what, int status) {
  std::string text = what + ": " + strerror(errno);
  ssize_t written = write(reportFd, text.data(), text.size());
  (void)written;  // nothing more can be told
  _exit(status);
}

// In a started program's child, before exec: becomes the chosen user, and
// hands it the console terminal `consoleSlave` that it will open by name.
void BecomeChosenUser(int consoleSlave, int reportFd) {
  if (RunAsUmask >= 0) umask(static_cast<mode_t>(RunAsUmask));
  if (RunAsUid < 0) return;
  std::string who = "user " + std::to_string(RunAsUid);
  if (consoleSlave >= 0 && fchown(consoleSlave, static_cast<uid_t>(RunAsUid), -1) != 0) {
    FailStart(reportFd, "handing the console to " + who, 125);
  }
  if (setgroups(0, nullptr) != 0 && geteuid() == 0) FailStart(reportFd, "setgroups", 125);
  if (setgid(static_cast<gid_t>(RunAsGid)) != 0 || setuid(static_cast<uid_t>(RunAsUid)) != 0) {
    FailStart(reportFd, "becoming " + who, 125);
  }
}

// `fd` moved (close-on-exec) above the descriptors a test hands a program
// (StartDoorOnLine's inheritAs), so that handing one over cannot replace it.
int AboveInherited(int fd) {
  if (fd < 0) return fd;
  int high = fcntl(fd, F_DUPFD_CLOEXEC, 100);
  close(fd);
  return high;
}

// The programs, opened once by the test's own user: they are started through
// these descriptors, so that another user runs them without reaching the
// build tree (a checkout below a directory of mode 0700).
int ProgramFd(const char* path) {
  static std::vector<std::pair<std::string, int>> opened;
  for (const auto& [p, fd] : opened) {
    if (p == path) return fd;
  }
  int fd = AboveInherited(open(path, O_RDONLY | O_CLOEXEC));
  if (fd >= 0) opened.emplace_back(path, fd);
  return fd;
}

// In a started program's child, the user chosen already: enters `dir` and
// runs `program` (SWAPOLA_BIN or SWSYSOP_BIN) through `programFd`, its
// ProgramFd taken before the fork; reports what failed.
[[noreturn]] void RunProgram(int reportFd, const std::string& dir, const char* program,
                             int programFd, std::vector<char*>& argv, std::vector<char*>& envp) {
  if (chdir(dir.c_str()) != 0) FailStart(reportFd, "entering " + dir, 126);
  // A program other than the two (a script, a host's wrapper) is run by its path.
  if (programFd < 0) {
    execve(program, argv.data(), envp.data());
  } else {
    fexecve(programFd, argv.data(), envp.data());
  }
  FailStart(reportFd, std::string("running ") + program, 127);
}

// In a started program's child: `inheritFd` (when not -1) handed over as
// `inheritAs`, surviving exec, and the signals as a program finds them.
void PrepareChild(int inheritFd, int inheritAs) {
  if (inheritFd >= 0) {
    // dup2 onto itself keeps close-on-exec; the descriptor must survive exec.
    if (inheritFd == inheritAs) {
      fcntl(inheritFd, F_SETFD, 0);
    } else {
      dup2(inheritFd, inheritAs);
    }
  }
  signal(SIGPIPE, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

// A pipe the child reports a failed start on; its end closes at exec.
bool OpenReport(int fds[2]) {
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  fds[0] = AboveInherited(fds[0]);
  fds[1] = AboveInherited(fds[1]);
  return fds[0] >= 0 && fds[1] >= 0;
}

// In the harness after the fork: waits until the child has run its program or
// failed to; a failure is kept in `startError`, the child reaped, and both told
// on the harness's standard error.
void AwaitStart(Program* p, int fds[2], const char* program) {
  close(fds[1]);
  std::string why;
  char buf[512];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) != 0;) {
    if (n > 0) why.append(buf, static_cast<size_t>(n));
    if (n < 0 && errno != EINTR) break;
  }
  close(fds[0]);
  if (why.empty()) return;
  p->startError = why;
  int status = 0;
  if (waitpid(p->pid, &status, 0) == p->pid) {
    p->exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  fprintf(stderr, "harness: %s could not start (exit status %d): %s\n",
          std::filesystem::path(program).filename().c_str(), p->exitStatus, why.c_str());
}

// The door's command line, environment and start report, made ready before
// the fork: filled in place, as argv and envp point into the strings.
struct DoorExec {
  std::vector<std::string> envStrings, argStrings;
  std::vector<char*> envp, argv;
  int programFd = -1;
  int report[2] = {-1, -1};
};

bool PrepareDoorExec(DoorExec* x, std::vector<std::string> settings,
                     const std::vector<std::string>& env,
                     const std::vector<std::string>& doorArgs = {"swapola.cfg"}) {
  x->envStrings = TerminalEnv(std::move(settings), env);
  x->envp = CStrings(x->envStrings);
  x->argStrings = {"swapola"};
  x->argStrings.insert(x->argStrings.end(), doorArgs.begin(), doorArgs.end());
  x->argv = CStrings(x->argStrings);
  x->programFd = ProgramFd(SWAPOLA_BIN);
  return OpenReport(x->report);
}

// In the door's child, its descriptors set: runs the door.
[[noreturn]] void RunDoor(DoorExec* x, const std::string& dir) {
  RunProgram(x->report[1], dir, SWAPOLA_BIN, x->programFd, x->argv, x->envp);
}

void Reap(Program* p, bool block) {
  if (p->pid <= 0 || p->exitStatus >= 0) return;
  int status = 0;
  pid_t r = waitpid(p->pid, &status, block ? 0 : WNOHANG);
  if (r != p->pid) return;
  p->exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Reads what is waiting on `*fd` into `bytes` (and the emulator); closes the
// descriptor at end of file. True when anything was read.
bool Drain(int* fd, std::string* bytes, Emulator* e, bool isPty) {
  bool any = false;
  char buf[4096];
  while (*fd >= 0) {
    ssize_t n = read(*fd, buf, sizeof buf);
    if (n > 0) {
      std::string chunk(buf, static_cast<size_t>(n));
      *bytes += chunk;
      if (e != nullptr) EmulatorFeed(e, chunk);
      any = true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) break;
    // A pty master reads EIO once no slave is open; it stays open for Stop.
    if (!isPty) CloseFd(fd);
    break;
  }
  return any;
}

bool WaitText(Program* p, const Emulator& e, const std::string& text, int ms) {
  long long deadline = NowMs() + ms;
  while (true) {
    if (EmulatorText(e).find(text) != std::string::npos) return true;
    if (NowMs() >= deadline) return false;
    bool ended = p->exitStatus >= 0;
    Pump(p, 20);
    if (!ended) continue;
    if (EmulatorText(e).find(text) != std::string::npos) return true;
    // Otherwise the test would show a screen that says nothing of why.
    fprintf(stderr, "harness: waited for \"%s\"; %s\n", text.c_str(), EndReport(*p).c_str());
    return false;
  }
}

}  // namespace

namespace {

// Starts `swapola swapola.cfg` in `dir`, in a session of its own, with
// FOSSIL_LINE=stdio, no console unless `env` names one, and `in`, `out` and
// `err` as its standard input, output and error; returns once it runs.
void SpawnOnStdio(Program* p, const std::string& dir, const std::vector<std::string>& env, int in,
                  int out, int err) {
  DoorExec x;
  if (!PrepareDoorExec(&x, {"FOSSIL_LINE=stdio", "FOSSIL_CONSOLE=none"}, env)) return;
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    PrepareChild(-1, -1);
    RunDoor(&x, dir);
  }
  p->pid = pid;
  AwaitStart(p, x.report, SWAPOLA_BIN);
  EmulatorOpen(&p->caller, true);
  EmulatorOpen(&p->console, false);
}

}  // namespace

void StartDoorOnOneSocket(Program* p, const std::string& dir, const std::vector<std::string>& env) {
  StartAfresh(p);
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return;
  SpawnOnStdio(p, dir, env, sv[1], sv[1], sv[1]);
  close(sv[1]);
  AttachCaller(p, sv[0]);
}

void StartDoorWithOutputOn(Program* p, const std::string& dir, int master, int slave,
                           const std::vector<std::string>& env) {
  StartAfresh(p);
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  int in[2], err[2];
  if (pipe2(in, O_CLOEXEC) != 0) return;
  if (pipe2(err, O_CLOEXEC) != 0) return;
  SpawnOnStdio(p, dir, env, in[0], slave, err[1]);
  close(in[0]);
  close(err[1]);
  close(slave);
  p->callerIn = in[1];
  p->callerOut = master;
  p->errOut = err[0];
  SetNonBlocking(p->callerIn);
  SetNonBlocking(p->callerOut);
  SetNonBlocking(p->errOut);
}

namespace {

// Starts swapola in `dir` with the console on a new pty. With `callerOnStdio`
// the caller is the door's standard input and output (pipes); otherwise its
// standard input is /dev/null, its standard output is kept apart, the line is
// `lineSpec`, and `inheritFd` (when not -1) reaches the door as `inheritAs`.
void LaunchDoor(Program* p, const std::string& dir, bool callerOnStdio, const std::string& lineSpec,
                int inheritFd, int inheritAs, const std::vector<std::string>& env,
                int consoleRows = Rows, int consoleCols = Cols,
                const std::vector<std::string>& doorArgs = {"swapola.cfg"}) {
  StartAfresh(p);
  int in[2] = {-1, -1}, out[2], err[2];
  if (callerOnStdio ? pipe2(in, O_CLOEXEC) != 0
                    : (in[0] = open("/dev/null", O_RDONLY | O_CLOEXEC)) < 0) {
    return;
  }
  if (pipe2(out, O_CLOEXEC) != 0) return;
  if (pipe2(err, O_CLOEXEC) != 0) return;
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(consoleRows);
  ws.ws_col = static_cast<unsigned short>(consoleCols);
  int master = -1, slave = -1;
  char name[256] = {};
  if (openpty(&master, &slave, name, nullptr, &ws) != 0) return;
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);

  DoorExec x;
  if (!PrepareDoorExec(&x, {"FOSSIL_LINE=" + lineSpec, std::string("FOSSIL_CONSOLE=") + name}, env,
                       doorArgs)) {
    return;
  }

  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    PrepareChild(inheritFd, inheritAs);
    BecomeChosenUser(slave, x.report[1]);
    RunDoor(&x, dir);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  if (inheritFd >= 0) close(inheritFd);
  p->pid = pid;
  AwaitStart(p, x.report, SWAPOLA_BIN);
  if (callerOnStdio) {
    p->callerIn = in[1];
    p->callerOut = out[0];
    SetNonBlocking(p->callerIn);
    SetNonBlocking(p->callerOut);
  } else {
    p->stdoutFd = out[0];
    SetNonBlocking(p->stdoutFd);
  }
  p->errOut = err[0];
  p->consoleFd = master;
  p->consoleSlave = slave;
  SetNonBlocking(p->errOut);
  SetNonBlocking(p->consoleFd);
  EmulatorOpen(&p->caller, true);
  EmulatorOpen(&p->console, false);
}

}  // namespace

void StartDoor(Program* p, const std::string& dir, const std::vector<std::string>& env) {
  LaunchDoor(p, dir, true, "stdio", -1, -1, env);
}

void StartDoorWithArgs(Program* p, const std::string& dir, const std::vector<std::string>& args,
                       const std::vector<std::string>& env) {
  LaunchDoor(p, dir, true, "stdio", -1, -1, env, Rows, Cols, args);
}

void StartDoorWithConsole(Program* p, const std::string& dir, int rows, int cols,
                          const std::vector<std::string>& env) {
  LaunchDoor(p, dir, true, "stdio", -1, -1, env, rows, cols);
}

void StartDoorOnLine(Program* p, const std::string& dir, const std::string& lineSpec, int inheritFd,
                     int inheritAs, const std::vector<std::string>& env) {
  LaunchDoor(p, dir, false, lineSpec, inheritFd, inheritAs, env);
}

void StartDoorInTerminal(Program* p, const std::string& dir, int master, int slave,
                         const std::vector<std::string>& env, int inheritFd, int inheritAs) {
  StartAfresh(p);
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  DoorExec x;
  if (!PrepareDoorExec(&x, {"FOSSIL_LINE=", "FOSSIL_CONSOLE="}, env)) return;
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    if (ioctl(slave, TIOCSCTTY, 0) != 0) FailStart(x.report[1], "taking the terminal", 124);
    for (int fd = 0; fd < 3; ++fd) dup2(slave, fd);
    PrepareChild(inheritFd, inheritAs);
    BecomeChosenUser(slave, x.report[1]);
    RunDoor(&x, dir);
  }
  close(slave);
  if (inheritFd >= 0) close(inheritFd);
  p->pid = pid;
  AwaitStart(p, x.report, SWAPOLA_BIN);
  p->consoleFd = master;
  SetNonBlocking(p->consoleFd);
  EmulatorOpen(&p->caller, true);
  EmulatorOpen(&p->console, false);
}

void StartAsHost(Program* p, const std::string& dir, const std::vector<std::string>& argv,
                 const std::vector<std::string>& env, bool onPty, int inheritFd, int inheritAs) {
  StartAfresh(p);
  int master = -1, slave = -1, out[2] = {-1, -1}, err[2] = {-1, -1};
  if (onPty) {
    winsize ws{};
    ws.ws_row = Rows;
    ws.ws_col = Cols;
    if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) return;
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
  } else if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    return;
  }
  std::vector<std::string> envStrings = env;
  std::vector<char*> envp = CStrings(envStrings);
  std::vector<std::string> argStrings = argv;
  std::vector<char*> args = CStrings(argStrings);
  int report[2];
  if (!OpenReport(report)) return;
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    if (onPty) {
      ioctl(slave, TIOCSCTTY, 0);
      for (int fd = 0; fd < 3; ++fd) dup2(slave, fd);
    } else {
      int null = open("/dev/null", O_RDONLY);
      dup2(null, 0);
      dup2(out[1], 1);
      dup2(err[1], 2);
    }
    PrepareChild(inheritFd, inheritAs);
    BecomeChosenUser(-1, report[1]);
    RunProgram(report[1], dir, args[0], -1, args, envp);
  }
  p->pid = pid;
  AwaitStart(p, report, args[0]);
  EmulatorOpen(&p->caller, true);
  EmulatorOpen(&p->console, false);
  if (inheritFd >= 0) close(inheritFd);
  if (onPty) {
    close(slave);
    AttachCaller(p, master);
    return;
  }
  close(out[1]);
  close(err[1]);
  p->stdoutFd = out[0];
  p->errOut = err[0];
  SetNonBlocking(p->stdoutFd);
  SetNonBlocking(p->errOut);
}

void AttachCaller(Program* p, int fd) {
  CloseFd(&p->callerIn);
  CloseFd(&p->callerOut);
  if (fd < 0) return;
  // Two descriptors, so that HangUp and Stop each close their own.
  p->callerOut = fd;
  p->callerIn = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  SetNonBlocking(p->callerOut);
}

void CloseLine(Program* p) {
  CloseFd(&p->callerIn);
  CloseFd(&p->callerOut);
}

void StartInTerminal(Program* p, const std::string& dir, const std::string& path,
                     const std::vector<std::string>& args, const std::vector<std::string>& env,
                     int rows, int cols) {
  StartAfresh(p);
  std::vector<std::string> envStrings = TerminalEnv({}, env);
  std::vector<char*> envp = CStrings(envStrings);
  std::vector<std::string> argStrings = {std::filesystem::path(path).filename().string()};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv = CStrings(argStrings);
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  int master = -1;
  int programFd = path == SWSYSOP_BIN || path == SWAPOLA_BIN ? ProgramFd(path.c_str()) : -1;
  int report[2];
  if (!OpenReport(report)) return;
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) {
    close(report[0]);
    close(report[1]);
    return;
  }
  if (pid == 0) {
    PrepareChild(-1, -1);
    BecomeChosenUser(-1, report[1]);
    RunProgram(report[1], dir, path.c_str(), programFd, argv, envp);
  }
  fcntl(master, F_SETFD, FD_CLOEXEC);
  SetNonBlocking(master);
  p->pid = pid;
  AwaitStart(p, report, path.c_str());
  p->consoleFd = master;
  EmulatorOpen(&p->caller, true);
  EmulatorOpen(&p->console, false);
}

void StartSysop(Program* p, const std::string& dir, const std::vector<std::string>& args,
                const std::vector<std::string>& env) {
  StartInTerminal(p, dir, SWSYSOP_BIN, args, env, Rows, Cols);
}

PipedRun RunSysopPiped(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  return RunPiped(SWSYSOP_BIN, args, env);
}

PipedRun RunShell(const std::string& command) {
  PipedRun r;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int status = pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
  return r;
}

std::string Quoted(const std::string& text) {
  std::string q = "'";
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

bool InstallInto(const std::string& prefix) {
  return RunShell("cmake --install " + Quoted(BUILD_DIR) + " --prefix " + Quoted(prefix) +
                  " >/dev/null")
             .status == 0;
}

int ListenOnLoopback(int* fd) {
  *fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (bind(*fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(*fd, 1) != 0 ||
      getsockname(*fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    return 0;
  }
  return ntohs(a.sin_port);
}

int FreeLoopbackPort() {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0) {
    port = ntohs(a.sin_port);
  }
  close(fd);
  return port;
}

int ConnectLoopback(int port) {
  for (int tries = 0; tries < 100; ++tries) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
    close(fd);
    usleep(50000);
  }
  return -1;
}

PipedRun RunPiped(const std::string& program, const std::vector<std::string>& args,
                  const std::vector<std::string>& env) {
  std::vector<std::string> argStrings = {std::filesystem::path(program).filename().string()};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv = CStrings(argStrings);
  std::vector<std::string> envStrings = MergeEnv(env);
  std::vector<char*> envp = CStrings(envStrings);
  int out[2], err[2];
  PipedRun run;
  if (pipe2(out, O_CLOEXEC) != 0) return run;
  if (pipe2(err, O_CLOEXEC) != 0) return run;
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    execve(program.c_str(), argv.data(), envp.data());
    FailStart(2, "running " + program, 127);
  }
  close(out[1]);
  close(err[1]);
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open = 2;
  while (open > 0 && poll(fds, 2, 20000) > 0) {
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[65536];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
        continue;
      }
      (i == 0 ? run.out : run.err).append(buf, static_cast<size_t>(n));
    }
  }
  for (pollfd& f : fds) {
    if (f.fd >= 0) close(f.fd);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

namespace {

void SendAll(Program* p, int* fd, const std::string& bytes) {
  size_t done = 0;
  long long deadline = NowMs() + 5000;
  while (*fd >= 0 && done < bytes.size() && NowMs() < deadline) {
    ssize_t n = write(*fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      Pump(p, 10);  // the program may be waiting for us to read its output
    } else {
      return;  // the program has gone
    }
  }
}

}  // namespace

void SendCaller(Program* p, const std::string& bytes) { SendAll(p, &p->callerIn, bytes); }

void SendConsole(Program* p, const std::string& bytes) { SendAll(p, &p->consoleFd, bytes); }

void HangUp(Program* p) { CloseFd(&p->callerIn); }

void FillConsole(Program* p) {
  if (p->consoleSlave < 0) return;
  // Written from the terminal's own side, on a description of the harness's:
  // the door's opening of it waits as it did.
  int fd = open(("/proc/self/fd/" + std::to_string(p->consoleSlave)).c_str(),
                O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  // The kernel moves what was written on towards the reader a while later,
  // which makes room again: full is when a pause has made none.
  const std::string nuls(4096, '\0');
  for (bool took = true; took;) {
    took = false;
    while (write(fd, nuls.data(), nuls.size()) > 0) took = true;
    usleep(20 * 1000);
  }
  close(fd);
}

void Pump(Program* p, int ms) {
  long long deadline = NowMs() + ms;
  while (true) {
    Reap(p, false);
    bool ended = p->exitStatus >= 0 || p->pid <= 0;
    pollfd fds[4];
    int n = 0;
    for (int fd : {p->callerOut, p->consoleUnread ? -1 : p->consoleFd, p->errOut, p->stdoutFd}) {
      if (fd >= 0) fds[n++] = pollfd{fd, POLLIN, 0};
    }
    long long left = deadline - NowMs();
    if (left < 0) left = 0;
    int wait = ended ? 0 : static_cast<int>(left < 20 ? left : 20);
    if (n > 0) {
      poll(fds, static_cast<nfds_t>(n), wait);
    } else if (wait > 0) {
      usleep(static_cast<useconds_t>(wait) * 1000);
    }
    bool any = Drain(&p->callerOut, &p->callerBytes, &p->caller, false);
    if (!p->consoleUnread) any = Drain(&p->consoleFd, &p->consoleBytes, &p->console, true) || any;
    any = Drain(&p->errOut, &p->errBytes, nullptr, false) || any;
    any = Drain(&p->stdoutFd, &p->stdoutBytes, nullptr, false) || any;
    if (ended && !any) return;
    if (NowMs() >= deadline) return;
  }
}

void PumpUntilQuiet(Program* p, int quietMs) {
  long long deadline = NowMs() + 15000;
  while (NowMs() < deadline) {
    size_t before = p->callerBytes.size() + p->consoleBytes.size();
    Pump(p, quietMs);
    if (p->callerBytes.size() + p->consoleBytes.size() == before) return;
  }
}

bool WaitCaller(Program* p, const std::string& text, int ms) {
  return WaitText(p, p->caller, text, ms);
}

bool WaitConsole(Program* p, const std::string& text, int ms) {
  return WaitText(p, p->console, text, ms);
}

bool WaitCallerGone(Program* p, const std::string& text, int ms) {
  long long deadline = NowMs() + ms;
  while (EmulatorText(p->caller).find(text) != std::string::npos) {
    if (NowMs() >= deadline) return false;
    Pump(p, 20);
  }
  return true;
}

long ProcessSleeps(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
      long n = -1;
      std::from_chars(line.data() + 24 + line.substr(24).find_first_not_of(" \t"),
                      line.data() + line.size(), n);
      return n;
    }
  }
  return -1;
}

bool ProcessStopped(pid_t pid) {
  std::string stat = ReadBytes("/proc/" + std::to_string(pid) + "/stat");
  size_t paren = stat.rfind(')');
  return paren != std::string::npos && stat.compare(paren + 1, 3, " T ") == 0;
}

bool ProcessWaitsForLock(pid_t pid) {
  std::istringstream locks(ReadBytes("/proc/locks"));
  for (std::string line; std::getline(locks, line);) {
    std::istringstream words(line);
    std::string word, kind, advisory, mode, who;
    words >> word >> word;
    if (word != "->" || !(words >> kind >> advisory >> mode >> who)) continue;
    if (who == std::to_string(pid)) return true;
  }
  return false;
}

bool WaitExit(Program* p, int ms) {
  long long deadline = NowMs() + ms;
  while (p->pid > 0 && p->exitStatus < 0 && NowMs() < deadline) Pump(p, 20);
  if (p->pid > 0 && p->exitStatus < 0) {
    kill(-p->pid, SIGKILL);
    kill(p->pid, SIGKILL);
    Reap(p, true);
    Pump(p, 0);
    return false;
  }
  Pump(p, 0);
  return p->pid > 0;
}

void Stop(Program* p) {
  if (p->pid > 0 && p->exitStatus < 0) {
    Reap(p, false);
    if (p->exitStatus < 0) {
      kill(-p->pid, SIGKILL);
      kill(p->pid, SIGKILL);
      Reap(p, true);
    }
  }
  CloseFd(&p->callerIn);
  CloseFd(&p->callerOut);
  CloseFd(&p->errOut);
  CloseFd(&p->consoleFd);
  CloseFd(&p->consoleSlave);
  CloseFd(&p->stdoutFd);
  EmulatorClose(&p->caller);
  EmulatorClose(&p->console);
}

std::string EndReport(const Program& p) {
  if (p.exitStatus < 0) return "the program is running";
  std::string report = "the program ended with status " + std::to_string(p.exitStatus);
  if (!p.startError.empty()) return report + " before it started: " + p.startError;
  if (p.errBytes.empty()) return report + ", its standard error empty";
  constexpr size_t Tail = 2000;
  size_t from = p.errBytes.size() > Tail ? p.errBytes.size() - Tail : 0;
  return report + "; its standard error ends:\n" + p.errBytes.substr(from);
}

std::string SanitizerReport(const Program& p) {
  bool reported = p.errBytes.find("Sanitizer") != std::string::npos ||
                  p.errBytes.find("runtime error") != std::string::npos;
  return reported ? p.errBytes : "";
}

size_t Count(const std::string& hay, const std::string& needle) {
  size_t n = 0;
  for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
  return n;
}

long long NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void ProgramsRunAs(int uid, int gid, int umaskBits) {
  RunAsUid = uid;
  RunAsGid = gid;
  RunAsUmask = umaskBits;
}
