#pragma once
// The SysOp's status rows 24-25 and function keys in the door.

#include <cstdint>

void ResetSysopKeys();
/// Draws the two status rows on the console and runs the time checks.
void DrawStatusLine();
/// Acts on a console extended key (F10, F9, F8, F5, Alt-F1); others are ignored.
void HandleSysopKey(uint16_t key);
/// F10: chat with the caller until Escape.
void SysopChat();
/// F9: blank or restore the console.
void ToggleLocalScreen();
/// F5: the SysOp's shell on the console, driver released and initialised again.
void SysopShell();
/// Alt-F1: the credits notice on the console only.
void ShowCredits();
