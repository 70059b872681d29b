#pragma once
// The ANSI interpreter behind the driver's screen write (function 13h): bytes
// change a Screen as ANSI.SYS would change the PC screen.

#include "platform/screen.h"

/// Parser state and the interpreter's own attribute and saved cursor.
struct AnsiState {
  int state = 0;        ///< 0 text, 1 after ESC, 2 inside ESC [
  int params[16] = {};  ///< parameters seen so far, each capped
  int paramCount = 0;
  bool paramStarted = false;       ///< the current parameter has digits
  bool tooMany = false;            ///< more than 16 parameters: the rest are ignored
  unsigned char attr = 0x07;       ///< attribute of the text the interpreter writes
  int savedRow = 0, savedCol = 0;  ///< ESC[s position, 0-based
};

/// Back to the start state, grey on black.
void AnsiReset(AnsiState* a);
/// Feeds one byte. Plain characters are written BIOS-teletype style over the
/// whole screen (CR, LF, BS, BEL act; LF on row 25 scrolls the whole screen);
/// ESC sequences: [2J clears and homes, [K erases to end of line, [r;cH and
/// [r;cf position, [A [B [C [D move, [s / [u save and restore, [..m colours and
/// blink. Unknown or broken sequences are dropped.
void AnsiPut(AnsiState* a, Screen* s, unsigned char c);
