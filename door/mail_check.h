#pragma once
// The mail check at log-in: the caller's messages shown, one may be deleted.

#include "common/records.h"

/// Between the introduction and the first main menu.
void MailCheck();
/// The 77-column box of message `m`.
void ShowMailbox(const MessageRecord& m);
