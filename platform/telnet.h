#pragma once
// The telnet side of a caller's line when the driver speaks telnet itself: the
// caller's bytes in, plain keys out; the door's bytes in, escaped bytes out.
// The protocol work is libtelnet's.

#include <string>

/// One connection's telnet state. `keys` and `wire` fill as bytes pass through;
/// their user empties them.
struct Telnet {
  void* tracker = nullptr;  ///< telnet_t*
  std::string keys;         ///< the caller's data bytes, commands removed
  std::string wire;         ///< bytes to send to the caller, replies included
  bool afterCr = false;     ///< the last data byte was CR
  int command = 0;          ///< where the caller's bytes stand in a telnet command (telnet.cc)
};

/// Starts a connection: offers to echo and to suppress go-ahead, asks the caller
/// to suppress go-ahead (character at a time, the door echoes), and offers and
/// asks for 8-bit binary data. The offers go to `wire`.
void TelnetStart(Telnet* t);
/// Frees the state; `keys` and `wire` are left as they are.
void TelnetEnd(Telnet* t);
/// Takes bytes from the caller: data into `keys` (CR NUL and CR LF as one CR),
/// answers to the caller's commands into `wire`: every option the driver did
/// not offer is refused. A subnegotiation is dropped whole, however long: it
/// is never data and starts nothing (no compression).
void TelnetReceive(Telnet* t, const char* data, size_t size);
/// Takes the door's bytes for the caller into `wire`, a 255 byte doubled.
void TelnetSend(Telnet* t, const char* data, size_t size);
