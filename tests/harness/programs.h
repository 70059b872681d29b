#pragma once
// Starts the real programs as a BBS, a host or cron would, feeds their output
// to the emulators and waits for what they show, sends the caller's and the
// SysOp's keys, and ends them: the door with the caller on pipes (or a line
// of the test's) and the console on a pseudo-terminal, swsysop in a
// pseudo-terminal or on pipes.

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/harness/emulator.h"

/// A running program: the door (caller on pipes, console on a pty) or swsysop
/// (in a pty; `caller*` unused).
struct Program {
  pid_t pid = -1;
  int callerIn = -1;           ///< write: the caller's keys
  int callerOut = -1;          ///< read: what the caller is sent
  int consoleFd = -1;          ///< pty master of the console (or of swsysop)
  std::string callerBytes;     ///< every byte the caller received
  std::string consoleBytes;    ///< every byte the console received
  Emulator caller;             ///< the caller's screen (CP437 in)
  Emulator console;            ///< the console's screen (UTF-8 in)
  int exitStatus = -1;         ///< once ended: exit code, or 128 + signal
  int errOut = -1;             ///< read: the program's standard error
  std::string errBytes;        ///< everything it wrote there (sanitizer reports)
  int consoleSlave = -1;       ///< kept open so the console never hangs up by itself
  int stdoutFd = -1;           ///< read: standard output of a door started by StartDoorOnLine
  std::string stdoutBytes;     ///< everything it wrote there
  std::string startError;      ///< why it could not start ("" once it runs its program)
  bool consoleUnread = false;  ///< while set, Pump leaves the console's output unread
};

/// Starts `swapola swapola.cfg` in `dir` (extra environment "NAME=value"
/// entries may be given; FOSSIL_LINE=stdio and FOSSIL_CONSOLE=the pty are set).
void StartDoor(Program* p, const std::string& dir, const std::vector<std::string>& env = {});
/// StartDoor with the door's arguments `args` instead of "swapola.cfg".
void StartDoorWithArgs(Program* p, const std::string& dir, const std::vector<std::string>& args,
                       const std::vector<std::string>& env = {});
/// StartDoor with a console pty of `rows` x `cols` (the console's emulator
/// stays 80 x 25: rows below the pty's are never written).
void StartDoorWithConsole(Program* p, const std::string& dir, int rows, int cols,
                          const std::vector<std::string>& env = {});
/// Starts `swapola swapola.cfg` in `dir` with FOSSIL_LINE=`lineSpec` and the
/// console on a pty. Standard input is empty; standard output goes to
/// `stdoutFd`. When `inheritFd` is not -1 the door gets it as descriptor
/// `inheritAs` (above 2), and the harness closes its own copy. The caller's end
/// is given with AttachCaller once there is one.
void StartDoorOnLine(Program* p, const std::string& dir, const std::string& lineSpec,
                     int inheritFd = -1, int inheritAs = -1,
                     const std::vector<std::string>& env = {});
/// Starts `swapola swapola.cfg` in `dir` with one socket as its standard input,
/// output and error, as some BBS software runs doors: FOSSIL_LINE=stdio, no
/// console (FOSSIL_CONSOLE=none). Everything the door writes to any of the
/// three reaches the caller's screen; `errBytes` stays empty.
void StartDoorOnOneSocket(Program* p, const std::string& dir,
                          const std::vector<std::string>& env = {});
/// Starts `swapola swapola.cfg` in `dir` in the terminal `slave` (a pty the
/// test opened, so that it may name it), as a host runs a door in a terminal:
/// it is the door's standard input, output and error (a sanitizer's report
/// too) and its controlling terminal. No FOSSIL_LINE, no FOSSIL_CONSOLE unless `env` sets them;
/// `inheritFd` as in StartDoorOnLine. The harness owns both ends: the master
/// is `consoleFd` (SendConsole types into the terminal, Pump reads what it
/// shows into `console`), the slave is closed.
void StartDoorInTerminal(Program* p, const std::string& dir, int master, int slave,
                         const std::vector<std::string>& env = {}, int inheritFd = -1,
                         int inheritAs = -1);
/// Starts `argv` (the door's path and arguments, a host's wrapper, or
/// "/bin/sh -c ...") in `dir` as a BBS host would: with exactly the entries of
/// `env` as its environment, nothing of the test's own, and no console. With
/// `onPty` its standard input, output and error are a new 80 x 25
/// pseudo-terminal that is the caller's line (its controlling terminal, as a
/// host relays it; the harness keeps the master as the caller's end).
/// Otherwise standard input is /dev/null, standard output `stdoutFd`,
/// standard error `errOut`. Either way `inheritFd` (when not -1: the caller's
/// socket, to be attached with AttachCaller unless a pty is the line) reaches
/// it as `inheritAs`, and the harness closes its own copy.
void StartAsHost(Program* p, const std::string& dir, const std::vector<std::string>& argv,
                 const std::vector<std::string>& env, bool onPty, int inheritFd = -1,
                 int inheritAs = -1);
/// Starts `swapola swapola.cfg` in `dir` with FOSSIL_LINE=stdio split: the
/// caller's keys on a pipe as standard input, standard output the terminal
/// `slave` (a pty the test opened, so that it may name it), standard error a
/// pipe. The harness owns both ends: `master` is the caller's end of the
/// output (Pump reads it into `caller`; what is written to `callerOut` is
/// typed on the terminal), the slave is closed. No console unless `env` sets
/// FOSSIL_CONSOLE.
void StartDoorWithOutputOn(Program* p, const std::string& dir, int master, int slave,
                           const std::vector<std::string>& env = {});
/// Makes `fd` (a socket or pty master) the caller's end: SendCaller writes it,
/// Pump reads it into the caller's screen. The harness owns `fd` from then on.
void AttachCaller(Program* p, int fd);
/// Closes the caller's end altogether: a hang-up of a socket or pty line.
void CloseLine(Program* p);
/// Starts the program `path` with `args` in `dir` in a pty of `rows` x `cols`
/// (TERM=xterm-256color, a UTF-8 locale, then `env`): its screen is `console`,
/// its keys SendConsole (the emulator stays 80 x 25).
void StartInTerminal(Program* p, const std::string& dir, const std::string& path,
                     const std::vector<std::string>& args, const std::vector<std::string>& env,
                     int rows, int cols);
/// Starts `swsysop args...` in `dir` in an 80 x 25 pty.
void StartSysop(Program* p, const std::string& dir, const std::vector<std::string>& args = {},
                const std::vector<std::string>& env = {});
/// What an unattended swsysop run wrote, with stdout and stderr on pipes.
struct PipedRun {
  int status = -1;  ///< exit code, or 128 + signal
  std::string out;
  std::string err;
};
/// Runs `swsysop args...` in the current directory as cron would: standard
/// input /dev/null, standard output and error on pipes, `env` ("NAME=value")
/// added. Returns when it has ended.
PipedRun RunSysopPiped(const std::vector<std::string>& args, const std::vector<std::string>& env);
/// RunSysopPiped for any program or script `program` (a path, blanks and all).
PipedRun RunPiped(const std::string& program, const std::vector<std::string>& args,
                  const std::vector<std::string>& env);

/// Runs `command` through the shell in the current directory and waits for
/// it: its exit code (128 when it did not exit) and its standard output.
PipedRun RunShell(const std::string& command);
/// `text` as one word of a shell command: a checkout's path may hold blanks.
std::string Quoted(const std::string& text);
/// Installs this build into `prefix` as `cmake --install` does; true when it did.
bool InstallInto(const std::string& prefix);
/// A TCP socket `*fd` listening on 127.0.0.1: its port, 0 when none could be had.
int ListenOnLoopback(int* fd);
/// A port of 127.0.0.1 that nothing listens on just now, for a server the
/// test starts; 0 when none could be had.
int FreeLoopbackPort();
/// A connection to `port` of 127.0.0.1, tried for five seconds while the
/// server starts; -1 when none could be made.
int ConnectLoopback(int port);

/// Sends bytes to the caller's line / the console's keyboard.
void SendCaller(Program* p, const std::string& bytes);
void SendConsole(Program* p, const std::string& bytes);
/// Closes the caller's input (a hang-up).
void HangUp(Program* p);
/// Fills the console's terminal with as much unread output as it holds
/// (NULs, which a terminal shows nothing of): until its reader reads again,
/// it takes nothing more from the door.
void FillConsole(Program* p);
/// Reads output for up to `ms`, feeding both emulators.
void Pump(Program* p, int ms);
/// Pumps until nothing has come from the program for `quietMs`, so that a
/// screen is complete (at most 15 s).
void PumpUntilQuiet(Program* p, int quietMs = 300);
/// Pumps until the caller's (or the console's) screen shows `text` (UTF-8)
/// anywhere; false after `ms`.
bool WaitCaller(Program* p, const std::string& text, int ms = 5000);
bool WaitConsole(Program* p, const std::string& text, int ms = 5000);
/// Pumps until the caller's screen no longer shows `text` anywhere; false
/// after `ms`.
bool WaitCallerGone(Program* p, const std::string& text, int ms = 5000);
/// How often process `pid` has gone to sleep of its own accord so far (each
/// is one wake-up later); -1 when /proc does not say.
long ProcessSleeps(pid_t pid);
/// True once process `pid` is stopped (SIGSTOP).
bool ProcessStopped(pid_t pid);
/// True while process `pid` waits for a file lock another process holds.
bool ProcessWaitsForLock(pid_t pid);
/// Pumps until the program ends; false after `ms` (the program is then killed).
bool WaitExit(Program* p, int ms = 10000);
/// Milliseconds of the monotonic clock.
long long NowMs();
/// How often `needle` stands in `hay` (overlapping matches counted).
size_t Count(const std::string& hay, const std::string& needle);
/// Why a program that has ended did: its exit status, and what stopped it
/// from starting or else the tail of its standard error. The harness writes it
/// to its own standard error when a wait fails because the program ended.
std::string EndReport(const Program& p);
/// What the program wrote to its standard error when that holds a sanitizer
/// report (AddressSanitizer, UndefinedBehaviorSanitizer); "" otherwise.
std::string SanitizerReport(const Program& p);
/// Kills a program that is still running, closes every descriptor and frees
/// both emulators (read the screens before).
void Stop(Program* p);

/// The programs started from now on (StartDoor, StartDoorOnLine, StartSysop,
/// StartAsHost)
/// run as user `uid` in group `gid` with no other groups, and with the umask
/// `umaskBits`; -1 keeps the test's own for each. Changing the user needs root;
/// a program that cannot become the user ends at once with status 125, its
/// startError saying why.
/// ProgramsRunAs(-1, -1, -1) goes back to the test's own.
void ProgramsRunAs(int uid, int gid, int umaskBits);
