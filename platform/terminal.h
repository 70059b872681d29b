#pragma once
// The terminal front end: shows ConsoleScreen on a real terminal and reads its
// keys. One terminal per program (the door's console, or swsysop's own).

#include <cstdint>
#include <string>

/// Takes the terminal on descriptor `fd` (not closed by TerminalClose unless
/// `ownFd`): saves its mode, sets raw mode, hides nothing of the screen yet, and
/// makes sure the mode is restored on every way out, signals included. False
/// with `err` set when `fd` is not a terminal.
bool TerminalOpen(int fd, bool ownFd, std::string* err);
struct KeyTable;

/// Fills `table` as a terminal of terminfo type `name` decodes keys: its
/// entry's keys, then the built-in forms. False when there is no such entry.
/// The entry of an open terminal is left in force.
bool TerminalKeyTable(const char* name, KeyTable* table);

/// True while a terminal is open.
bool TerminalIsOpen();
/// Brings the terminal up to date with ConsoleScreen: only changed cells are sent.
void TerminalShow();
/// Waits up to `timeoutMs` (0: just looks) for a key. Returns true with the PC
/// key value in `key`. A lone Escape is told from a sequence within 0.5 s.
bool TerminalReadKey(int timeoutMs, uint16_t* key);
/// Milliseconds until bytes held for the rest of a key sequence become keys
/// (a lone Escape); -1 when none are held.
int TerminalKeyDueMs();
/// True when the terminal has hung up or failed (end of input on it).
bool TerminalGone();
/// Puts the terminal back in its own mode (for a shell); TerminalResume takes it
/// again and redraws everything.
void TerminalSuspend();
void TerminalResume();
/// Brings the terminal up to date with ConsoleScreen one last time (also when
/// suspended), resets its attributes and restores its mode. The screen stays as
/// shown, the cursor where ConsoleScreen has it; a notice of the terminal's
/// size is taken off its last row. False when the terminal was given up for
/// taking nothing (TerminalNeverWait), before or now.
bool TerminalClose();
/// When the terminal is smaller than the 80 x 25 screen, asks it to become
/// that size (the xterm resize request) and, while it stays smaller, shows a
/// one-line notice of its size on its last row in place of the screen's.
void TerminalAskForFullSize();
/// The descriptor, for waiting on it together with the caller's line; -1 when closed.
int TerminalFd();
/// From now on the terminal's output never waits: what it does not take at
/// once is held (one screen's bytes at most: the next screen waits until it
/// has taken them, and is then sent as it stands) and sent as it takes more.
/// A terminal that takes nothing for `giveUpMs` is given up: gone, with its
/// held output dropped. Giving it back (TerminalSuspend) and closing it wait
/// for it about a second at most. For the door's console, which a caller
/// must never wait on; swsysop's terminal is waited for.
void TerminalNeverWait(int giveUpMs);
/// True while output is held for the terminal: waiting until it can take
/// more (POLLOUT on TerminalFd) lets TerminalShow send it.
bool TerminalHolding();
/// Milliseconds until a terminal holding output is given up; -1 when none is held.
int TerminalGiveUpDueMs();
/// True once the terminal was given up for taking nothing (TerminalGone too),
/// also after it is closed, until the next TerminalOpen.
bool TerminalStalled();
/// Puts the terminal's own mode and screen back from inside a signal handler
/// (async-signal-safe); does nothing when already done. For handlers that end
/// the program and replace the terminal unit's own (the driver's SIGHUP).
void TerminalRestoreFromSignal();
