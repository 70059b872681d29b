#pragma once
// The typical visit that compact output is tested and measured on: 45 ads and
// one message to the caller, and the keys of a visit through the door's
// chief screens.

#include <string>
#include <vector>

/// One screen of the visit.
struct VisitStep {
  std::string name;   ///< what the caller is shown
  std::string keys;   ///< the keys that bring it, typed one at a time
  std::string shows;  ///< text (UTF-8) the screen then shows; "" for none to wait for
};

/// Writes the visit's Swapola.Dat (45 ads of all lengths, with CP437 letters,
/// lines and a 255) and Swapola.Msg (one message to the caller John Smith)
/// into `dir`.
void WriteTypicalVisitData(const std::string& dir);
/// Introduction, mailbox, menu, a bar move, the posting form left at once,
/// browse from record 1 with N, B and Q, fast browse's three pages, the
/// search menu, the message editor with one line then Abort, and Quit (the
/// last step, which ends the door).
const std::vector<VisitStep>& TypicalVisit();
