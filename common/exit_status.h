#pragma once
// How both programs end, as the shell and the BBS see it: the statuses their
// man pages list. Each program names only those that are its own.

enum ExitStatus : int {
  /// The door's visit ended in order (Quit, time up, inactivity, sent back);
  /// swsysop's work is done; either program's --help or --version.
  ExitOrderly = 0,
  /// The door could not start (its configuration or drop file missing, short
  /// or unusable); swsysop failed, with the cause on standard error.
  ExitFailure = 1,
  /// The door: the caller's carrier is gone, or the line is dead.
  ExitCarrierLost = 2,
  /// The door: a bad option, with the usage on standard error. The same
  /// status as a lost carrier, as it always was.
  ExitUsage = 2,
  /// The door: the driver did not answer at the start.
  ExitNoDriver = 3,
  /// The door: the driver did not answer after the SysOp's shell.
  ExitShellFailed = 4,
  /// The door: a local visit without a console to type on.
  ExitNoConsole = 5,
};
