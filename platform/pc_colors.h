#pragma once
// The PC's colours on a terminal whose own default colours may be anything
// (black on white, say): the PC's screen is grey on black until told
// otherwise, so wherever a colour sequence would fall back on the terminal's
// defaults, grey (37) and black (40) are set instead, and the first clear
// before any colour clears to black.

#include <string>

/// A colour or erase sequence held until its final byte, and whether the
/// terminal has had its colours set since the start.
struct PcColors {
  std::string held;
  bool painted = false;
};

/// One byte of ANSI output in; appends to `out` what goes to the terminal
/// (nothing while a sequence is held).
void PcColorsPut(PcColors* p, unsigned char c, std::string* out);
/// Appends a held, unfinished sequence as it came (before a wait).
void PcColorsFlush(PcColors* p, std::string* out);
