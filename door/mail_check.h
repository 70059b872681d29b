#pragma once
// The mail check at log-in: the caller's messages shown, one may be deleted.

/// Between the introduction and the first main menu.
void MailCheck();
/// The 77-column box of the message in Door.MessageBuffer.
void ShowMailbox();
