#pragma once
// Messages between callers: the editor and the mail check at log-in.

/// The message editor's line counter (owned by leave_message.cc).
extern int LineCounter;

void ResetMessaging();
/// The main menu's "Leave a Message".
void LeaveMessage();
/// The mail check between the introduction and the main menu.
void MailCheck();
/// The 77-column box of the message in MessageBuffer.
void ShowMailbox();
/// The editor's listing: the four header lines, then the ten message lines.
void ShowMessageHeader();
void ShowMessageBody();
