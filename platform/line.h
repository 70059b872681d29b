#pragma once
// The caller's line behind the driver: the door's standard input and output, an
// inherited descriptor, a TCP connection or a device, read and written without
// ever blocking the program.

#include <termios.h>

#include <cstddef>
#include <string>

enum class LineKind { None, Stdio, Fd, Tcp, Device };

/// One open line. The descriptors are the line's own only when `ownFds`.
struct Line {
  LineKind kind = LineKind::None;
  int readFd = -1;
  int writeFd = -1;
  bool ownFds = false;
  bool socket = false;     ///< both ends are one socket: recv/send without blocking
  bool modem = false;      ///< carrier also from the modem's carrier-detect signal
  bool gone = false;       ///< end of input, hang-up or write error seen
  bool termSaved = false;  ///< `savedTerm` holds the mode to restore on readFd
  struct termios savedTerm {};
};

/// The descriptor N of an "fd:N" spec. False when `spec` is no "fd:" spec or
/// N is no descriptor number.
bool LineSpecFd(const std::string& spec, int* fd);
/// Opens the line that `spec` names: "stdio", "fd:N", "tcp:HOST:PORT" or a device
/// path. False with `err` set ("tcp:localhost:23: Connection refused").
bool LineOpen(Line* line, const std::string& spec, std::string* err);
/// Restores a terminal line's mode and closes the line's own descriptors.
void LineClose(Line* line);
/// Reads what has arrived without waiting: the count of bytes put in `buf`, 0
/// when nothing was there. End of input or a read error marks the line gone.
size_t LineRead(Line* line, char* buf, size_t size);
/// Writes as much of `data` as the line takes now; the count written. A write
/// error (the caller hung up) marks the line gone.
size_t LineWrite(Line* line, const char* data, size_t size);
/// True while a caller is there: not gone and, on a serial device, carrier detect up.
bool LineCarrier(Line* line);
