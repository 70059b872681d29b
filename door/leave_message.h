#pragma once
// The message editor: a message written to another caller and saved.

#include <array>
#include <string>

#include "common/records.h"

/// The message being written (owned by leave_message.cc).
struct MessageEditorState {
  int LineCounter = 1;  ///< the line the next typed line goes into, 1..11
  std::string Addressee;
  std::string Subject;
  std::array<std::string, MessageLineCount> MessageLines;
};
extern MessageEditorState Editor;

/// Line 1, and an empty message.
void ResetMessageEditor();
/// The main menu's "Leave a Message".
void LeaveMessage();
/// The editor's listing: the four header lines, then the ten message lines.
void ShowMessageHeader();
void ShowMessageBody();
