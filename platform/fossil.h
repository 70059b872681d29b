#pragma once
// The FOSSIL serial driver the door talks to: one call, ten functions. The real
// driver (fossil.cc) reaches the caller's line and the console terminal; the
// fake one (fake/fake_fossil.cc) records every call for tests.

#include <cstdint>
#include <string>

constexpr int FossilTransmitWait = 0x01;  ///< argument: the character; non-zero = sent
/// Low byte of the result: the character; high byte: the scan code of a
/// cursor key the caller's terminal sent as a sequence (its digit below), else 0.
constexpr int FossilReceiveWait = 0x02;
constexpr int FossilStatus = 0x03;  ///< bit 7 (80h) set: carrier present (port -1: the console)
constexpr int FossilInit = 0x04;    ///< 1954h: driver present, port usable
constexpr int FossilDeinit = 0x05;
constexpr int FossilTransmitNoWait = 0x0B;  ///< 0 = not accepted, try again
constexpr int FossilPeek = 0x0C;            ///< FFFFh: nothing received
constexpr int FossilKeyTest = 0x0D;         ///< FFFFh: no console key waiting
constexpr int FossilKeyWait =
    0x0E;  ///< console key: character low, scan code high; 0 once the console is gone
constexpr int FossilScreenWrite = 0x13;  ///< the character to the console, ANSI obeyed
constexpr uint16_t FossilSignature = 0x1954;
constexpr uint16_t FossilNothing = 0xFFFF;
constexpr uint16_t FossilCarrier = 0x80;

/// Calls driver function `function` with `argument` (0-255) on `port`
/// (0-3 for COM1-COM4, -1 for a local visit) and returns the driver's AX.
/// Unknown functions return 0.
uint16_t FossilCall(int function, int argument, int16_t port);

/// Sleeps until 0Ch or 0Dh on `port` would answer something other than
/// "nothing", the line's carrier may have changed, or `timeoutMs` (on the
/// program's clock) has passed; at once when something waits already. For the
/// door's key wait, which polls 0Ch and 0Dh and has deadlines of its own.
void FossilWaitForInput(int16_t port, int timeoutMs);

/// Sends everything the driver has queued and brings the console terminal up to
/// date. Called before pauses and waits; the driver also does it itself.
void FossilFlush();

/// Shows the console's screen as it stands, for a notice the door writes on
/// the local screen only (the driver may not be up yet): on the console
/// terminal, taking the one FOSSIL_CONSOLE names when there is none yet; with
/// no console terminal, `plain` goes to standard error instead, unless standard
/// error is the caller's line on `port` (-1: a local visit, no line).
void FossilLocalNotice(const std::string& plain, int16_t port);

/// True when the line FOSSIL_LINE names can carry a caller: for fd:N, an open
/// socket or terminal. False with `err` saying why; other kinds of line are
/// found out when 04h opens them.
bool FossilLineUsable(int16_t port, std::string* err);

/// A notice that ends nothing: the system log, and standard error unless that
/// is the caller's line on `port`.
void FossilNotice(const std::string& text, int16_t port);

/// With FOSSIL_CHARSET=auto, after 04h: asks an ANSI caller's terminal (`ansi`)
/// whether it shows UTF-8, from how far one UTF-8 character moves its cursor,
/// and erases the probe again; a terminal that does not answer within a
/// second, and any caller without ANSI, gets CP437. Nothing otherwise.
void FossilFindCharset(int16_t port, bool ansi);

/// After FossilFindCharset: with FOSSIL_OUTPUT=compact, or auto and a line
/// slower than 19,200 bps (`bps`, from the drop file; 0 when it gives none),
/// an ANSI caller (`ansi`) on `port` is sent at every wait only the fewest
/// bytes found that give their screen the picture the door's own bytes would
/// have. Nothing otherwise, and nothing in a local visit.
void FossilChooseOutput(int16_t port, bool ansi, long bps);

/// True while the driver has a console terminal someone can type on.
bool FossilHasConsole();

/// Runs the SysOp's shell on the console terminal, never on the caller's
/// line, and waits for it; between 05h and 04h. Returns its exit status, or
/// 127 when there is no console terminal to run it on.
int FossilShell();

/// For the program's end: the console terminal shows the screen as it stands
/// and is given back in its own mode.
void FossilEndProgram();

/// Releases everything, the caller's line included (05h keeps the line, so
/// that a shell does not hang up the caller). A following 04h starts afresh.
void FossilShutdown();
