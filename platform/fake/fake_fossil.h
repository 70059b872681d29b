#pragma once
// The fake FOSSIL driver for unit tests: records every call, serves scripted
// caller and console keys and carrier, collects what the caller was sent, and
// writes console bytes through the real ANSI interpreter into ConsoleScreen.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/ansi.h"

struct FossilRecord {
  int function;
  int argument;
  int port;
  bool operator==(const FossilRecord&) const = default;
};

extern std::vector<FossilRecord> FakeFossilCalls;      ///< every call, in order
extern std::deque<unsigned char> FakeCallerKeys;       ///< bytes the caller will send
extern std::deque<uint16_t> FakeConsoleKeys;           ///< console key values to come
extern std::string FakeCallerReceived;                 ///< bytes accepted by 01h and 0Bh
extern std::string FakeConsoleWritten;                 ///< bytes given to 13h
extern bool FakeCarrier;                               ///< answer of 03h bit 7 (starts true)
extern uint16_t FakeInitResult;                        ///< answer of 04h (starts 1954h)
extern int FakeRefuseTransmits;                        ///< this many 0Bh calls answer 0 first
extern AnsiState FakeConsoleAnsi;                      ///< interpreter state of 13h writes
extern bool FakeHasConsole;                            ///< answer of FossilHasConsole (starts true)
extern int FakeNoticePort;                             ///< port of the last local notice
extern int FakeWaits;                                  ///< FossilWaitForInput calls that slept
extern std::deque<unsigned char> FakeCallerKeysLater;  ///< sent while the door next sleeps
extern int FakeShells;                                 ///< FossilShell calls

/// Everything back to the start: no calls, no keys, carrier on, ConsoleScreen reset.
void FakeFossilReset();
/// Only the calls of one function, in order.
std::vector<FossilRecord> FakeFossilCallsOf(int function);
