#pragma once
// Key and line input from the caller and the console as one keyboard, with
// the SysOp's function keys acted on inside the key wait.

#include <cstdint>
#include <string>

/// The key wait's state (owned here).
struct InputState {
  int InChat = 0;       ///< 1 while the SysOp chat runs
  int TimeMinute = -1;  ///< the rounded minute the key wait last ran the time update in
};
extern InputState Input;

void ResetInput();
/// One key from the caller (first) or the console: 3-126, 13 Enter, 8 BS,
/// 27 Escape; 0 for anything the door does not use and after a SysOp action.
/// Ends the visit on lost carrier, inactivity, F8.
int DoorGetKey();
/// Edits `text` in place until Enter, at most `max` characters.
void InputLine(std::string* text, int max);
/// Acts on a console extended key (F10, F9, F8, F5, Alt-F1); others are ignored.
void HandleSysopKey(uint16_t key);
/// F10: chat with the caller until Escape.
void SysopChat();
