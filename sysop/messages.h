#pragma once
// The SysOp's work on the message file: reading every message, deleting one.

#include "common/records.h"

/// Writes the 18-line box of message `recordNo` from the cursor, ending with
/// the continue prompt.
void WriteMessageBox(const MessageRecord& m, int recordNo);
/// Shows every message in its box, one after another.
void ReadMessages();
/// Asks for a message number (again while it lies above the count) and
/// removes that message without a question: the one that had the number when
/// the prompt was shown, or none and the SysOp is asked again.
void DeleteMessage();
