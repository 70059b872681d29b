#pragma once
// The fake FOSSIL driver for unit tests: records every call, serves scripted
// caller and console keys and carrier, collects what the caller was sent, and
// writes console bytes through the real ANSI interpreter into ConsoleScreen.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/ansi.h"
#include "platform/fossil.h"

struct FossilRecord {
  int function;
  int argument;
  int port;
  bool operator==(const FossilRecord&) const = default;
};

/// What the fake driver was asked, and what it answers (owned by
/// fake_fossil.cc): tests script the answers and read the rest.
struct FakeFossilState {
  std::vector<FossilRecord> Calls;            ///< every call, in order
  std::deque<unsigned char> CallerKeys;       ///< bytes the caller will send
  std::deque<uint16_t> ConsoleKeys;           ///< console key values to come
  std::string CallerReceived;                 ///< bytes accepted by 01h and 0Bh
  std::string ConsoleWritten;                 ///< bytes given to 13h
  bool Carrier = true;                        ///< answer of 03h bit 7
  uint16_t InitResult = FossilSignature;      ///< answer of 04h
  int RefuseTransmits = 0;                    ///< this many 0Bh calls answer 0 first
  AnsiState ConsoleAnsi;                      ///< interpreter state of 13h writes
  bool HasConsole = true;                     ///< answer of FossilHasConsole
  int NoticePort = 0;                         ///< port of the last local notice
  int Waits = 0;                              ///< FossilWaitForInput calls that slept
  std::deque<unsigned char> CallerKeysLater;  ///< sent while the door next sleeps
  int Shells = 0;                             ///< FossilShell calls
};
extern FakeFossilState FakeFossil;

/// Everything back to the start: no calls, no keys, carrier on, ConsoleScreen reset.
void FakeFossilReset();
/// Only the calls of one function, in order.
std::vector<FossilRecord> FakeFossilCallsOf(int function);
