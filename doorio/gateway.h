#pragma once
// The single gateway to the FOSSIL driver: the port, local mode, the carrier
// test and the ends of a visit that send the caller nothing more.

#include <cstdint>
#include <string>

#include "common/exit_status.h"

/// The FOSSIL port of every call (owned here): from the drop file's COM port,
/// 0 until set.
struct GatewayState {
  int16_t PortNumber = 0;
};
extern GatewayState Gateway;

/// How a visit ended, as the system log tells it.
enum class VisitEnd { Orderly, SentBack, OutOfTime, Inactivity, CarrierLost, DeadLine };
/// The door's exit status after a visit that ended so.
ExitStatus VisitExitStatus(VisitEnd why);

void ResetGateway();
/// The one way the door reaches the driver: always passes PortNumber.
uint16_t DoorFossil(int function, int argument);
/// Sets PortNumber from a COM port text ("COM0" -> -1, "COM1".."COM4" -> 0..3,
/// anything else leaves it).
void SetPortFromText(const std::string& comPort);
/// 1 in a local visit (COM0), else 0.
int IsLocal();
/// Shows everything written so far to the caller and on the console, then
/// pauses whole seconds (0 or less: shows only).
void DoorPause(int seconds);
/// Ends the program as on a lost carrier when the caller's carrier is gone (in
/// a local visit: the console); returns otherwise.
void CheckCarrier();
/// Ends the visit like a lost carrier (notice on the console, 2 s, exit).
[[noreturn]] void CarrierLost(VisitEnd why = VisitEnd::CarrierLost);
/// Writes the visit's end to the system log: "visit of NAME ended: ...".
void LogVisitEnd(VisitEnd why);
/// A notice that ends the door, shown on the local screen only.
struct LocalNotice {
  std::string text;         ///< written with the console's own output (CR LF act)
  int row = 1, col = 1;     ///< where it starts, 1-based
  int pauseSeconds = 0;     ///< waited after it
  bool clearAfter = false;  ///< the screen cleared again after the pause
  ExitStatus status = ExitFailure;
};
/// Ends the program with `notice`: the whole screen cleared, the text written,
/// the pause waited, the screen cleared again when asked, the console
/// terminal restored, exit with its status. Before the driver has opened the
/// console, the notice goes to the terminal named by FOSSIL_CONSOLE; with no
/// console terminal, to standard error as plain text unless standard error is
/// the caller's line. Callers write the system log.
[[noreturn]] void EndWithLocalNotice(const LocalNotice& notice);
/// The console shown one last time, its terminal restored, exit with `status`.
[[noreturn]] void ExitDoor(ExitStatus status);
