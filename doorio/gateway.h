#pragma once
// The single gateway to the FOSSIL driver, the port, local mode, the start of
// the door layer, the carrier test and the orderly return to the BBS.

#include <cstdint>
#include <string>

/// FOSSIL port of every call, from the drop file's COM port (owned here; 0 until set).
extern int16_t PortNumber;

void ResetGateway();
/// The one way the door reaches the driver: always passes PortNumber.
uint16_t DoorFossil(int function, int argument);
/// Sets PortNumber from a COM port text ("COM0" -> -1, "COM1".."COM4" -> 0..3,
/// anything else leaves it).
void SetPortFromText(const std::string& comPort);
/// 1 in a local visit (COM0), else 0.
int IsLocal();
/// Brings the door layer up: drop file, ClockStart, driver, carrier, status
/// rows, clear screen. Ends the program when no driver answers.
void DoorStart();
/// Ends the program when a remote caller's carrier is gone; returns otherwise.
void CheckCarrier();
/// The return notice, driver released, local screen cleared; exits 0.
[[noreturn]] void ReturnToBbs();
/// Ends the visit like a lost carrier (notice on the console, 2 s, exit).
[[noreturn]] void CarrierLost();

/// Exit statuses of the ways the door ends.
constexpr int ExitOrderly = 0;      ///< ReturnToBbs
constexpr int ExitStartFailed = 1;  ///< configuration or drop file missing or short
constexpr int ExitCarrierLost = 2;  ///< carrier gone, or a dead line
constexpr int ExitNoDriver = 3;     ///< the driver did not answer at start
constexpr int ExitShellFailed = 4;  ///< the driver did not answer after the SysOp's shell

/// Ends the program with a notice on the local screen only: the whole screen
/// cleared, `text` written from (row, col), 1-based, with the console's own
/// output (CR LF act), `pauseSeconds` waited, the screen cleared again when
/// `clearAfter`, the console terminal restored, exit with `status`. Before the
/// driver has opened the console, the notice goes to the terminal named by
/// FOSSIL_CONSOLE, or else to standard error as plain text.
[[noreturn]] void EndWithLocalNotice(const std::string& text, int row, int col, int pauseSeconds,
                                     bool clearAfter, int status);
