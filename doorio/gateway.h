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
