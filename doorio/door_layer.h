#pragma once
// The door layer brought up for a visit, and back to program start for tests.

/// Brings the door layer up: drop file, ClockStart, driver, carrier, status
/// rows, clear screen. Ends the program with its notice when the drop file
/// cannot be read, no driver answers, or a local visit has no console.
void DoorStart();
/// Every state of the door layer back to program start.
void ResetDoorLayer();
