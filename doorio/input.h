#pragma once
// Key and line input from the caller and the console as one keyboard, with
// the SysOp's function keys acted on inside the key wait.

#include <cstdint>
#include <string>

#include "platform/keys.h"

/// The key wait's state (owned here).
struct InputState {
  int InChat = 0;       ///< 1 while the SysOp chat runs
  int TimeMinute = -1;  ///< the rounded minute the key wait last ran the time update in
};
extern InputState Input;

/// The door's key codes besides the typed characters: Enter, Backspace (DEL
/// too), Escape; and the digits the menus move their bars with, which the
/// keypad's cursor keys give.
constexpr int DoorKeyEnter = EnterChar, DoorKeyBackspace = BackspaceChar,
              DoorKeyEscape = EscapeChar;
constexpr int DoorKeyUp = '8', DoorKeyDown = '2';

void ResetInput();
/// One key from the caller (first) or the console: 3-126, DoorKeyEnter,
/// DoorKeyBackspace, DoorKeyEscape; 0 for anything the door does not use
/// and after a SysOp action.
/// Ends the visit on lost carrier, inactivity, F8.
int DoorGetKey();
/// Edits `text` in place until Enter, at most `max` characters.
void InputLine(std::string* text, int max);
/// Acts on a console extended key (F10, F9, F8, F5, Alt-F1); others are ignored.
void HandleSysopKey(uint16_t key);
/// F10: chat with the caller until Escape.
void SysopChat();
