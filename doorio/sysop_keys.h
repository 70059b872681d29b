#pragma once
// What the SysOp's function keys do in the door, but the chat (a key loop of
// its own, beside the key wait) and F8 (the orderly end).

/// F9: blank or restore the console.
void ToggleLocalScreen();
/// F5: the SysOp's shell on the console, driver released and initialised again.
void SysopShell();
/// Alt-F1: the credits notice on the console only.
void ShowCredits();
