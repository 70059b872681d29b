/*
 * Looks through the message file for mail to the caller and offers to delete what it finds.
 * MailCheck reads the records in turn into Door.MessageBuffer, AddressedToCaller picks the
 * caller's, and ShowMailbox draws the box before the question. Yes and no both end the check, so
 * at most one message goes per call; a blank restarts the scan and other answers move on to the
 * next record. The closing notice comes when the file has no data or the scan reaches its end.
 */
#include "door/mail_check.h"

#include <string>

#include "common/record_box.h"
#include "common/records.h"
#include "door/door_state.h"
#include "door/screen_helpers.h"
#include "doorio/doorio.h"

namespace {

// Blanks around the addressee go, a-z compare in upper case; nothing else is
// normalised (a doubled blank between the names makes them differ).
bool AddressedToCaller(const MessageRecord& m) {
  return SameName(FieldText(m.MsgTo), CallerName());
}

}  // namespace

// Every row is 77 columns: two edges and 75 inside. The filler is worked out from the label and
// the field's full width, not from the text: "  Date: " takes 8, the date 10, and 57 blanks
// remain.
void ShowMailbox(const MessageRecord& m) {
  const std::string bar(MessageBoxInside, BoxHorizontal);
  DoorBlankLines(2);
  DoorAnsi(HiYellow);
  DoorPrint(" I found the following message(s) in your mailbox: " + DoorNewline());
  const std::string side = HiRed + std::string(1, BoxVertical);
  DoorPrint(HiRed + std::string(1, BoxTopLeft) + bar + BoxTopRight + DoorNewline());
  DoorPrint(side + HiYellow + MsgDateLabel + HiCyan + FieldShown(m.MsgDate) + HiRed +
            MessageBoxFiller(MsgDateLabel, DateWidth) + BoxVertical + DoorNewline());
  DoorPrint(side + HiYellow + MsgFromLabel + HiCyan + FieldShown(m.MsgFrom) + HiRed +
            MessageBoxFiller(MsgFromLabel, NameWidth) + BoxVertical + DoorNewline());
  DoorPrint(side + HiYellow + MsgToLabel + HiCyan + FieldShown(m.MsgTo) + HiRed +
            MessageBoxFiller(MsgToLabel, NameWidth) + BoxVertical + DoorNewline());
  DoorPrint(side + HiYellow + MsgSubjectLabel + HiCyan + FieldShown(m.MsgSubject) + HiRed +
            MessageBoxFiller(MsgSubjectLabel, SubjectWidth) + BoxVertical + DoorNewline());
  DoorPrint(side + MessageBoxFiller("") + BoxVertical + DoorNewline());
  for (int i = 1; i <= MessageLineCount; ++i) {
    // Both forms are four characters, so with a 70-column line one filler blank is left before the
    // right edge.
    std::string label = i < 10 ? " " + std::to_string(i) + ": " : "10: ";
    DoorPrint(side + HiYellow + label + HiCyan + FieldShown(m.MsgLine[i - 1]) + HiRed +
              MessageBoxFiller(label, MessageLineWidth) + BoxVertical + DoorNewline());
  }
  DoorPrint(HiRed + std::string(1, BoxBottomLeft) + bar + BoxBottomRight + DoorNewline());
  DoorBlankLines(1);
}

void MailCheck() {
  DoorCls();
  DoorBlankLines(2);
  DoorPrint(std::string(HiBlue) + " Checking for any messages left to you...");
  if (FileHasData(DataFilePath(MessageFileName))) {
    std::string err;
    if (!DataFileOpenRead(&Door.MessageFile, MessageFileName, MessageRecordSize, &err)) {
      FileFailureNotice(err);
      return;
    }
    int count = DataFileCount(Door.MessageFile);
    for (int r = 1; r <= count; ++r) {
      if (!DataFileRead(Door.MessageFile, r, &Door.MessageBuffer, &err)) {
        FileFailureNotice(err);
        return;
      }
      // Sent for every record, whether it matches or not; the tests count one such colour change
      // per record.
      DoorAnsi(HiYellow);
      if (!AddressedToCaller(Door.MessageBuffer)) continue;
      ShowMailbox(Door.MessageBuffer);
      // Enter takes the capitalised answer: delete.
      DoorPrint(" Do you wish to delete this message (Y/n)? ");
      std::string answer;
      InputLine(&answer, 1);
      if (answer.empty() || answer == "Y" || answer == "y") {
        // Closed first because the removal is given the file's name, not this handle. The buffer
        // must stay untouched until then, as it holds the message to compare with record r.
        DataFileClose(&Door.MessageFile);
        // Another node may have deleted a message meanwhile: only the one
        // shown goes.
        bool changed = false;
        if (!RemoveRecordIfUnchanged(MessageFileName, MessageRecordSize, r, &Door.MessageBuffer,
                                     &changed, &err)) {
          FileFailureNotice(changed ? std::string(MessageFileName) +
                                          ": the message changed meanwhile; nothing deleted"
                                    : err);
        }
        return;
      }
      if (answer == "N" || answer == "n") {
        DataFileClose(&Door.MessageFile);
        return;
      }
      if (answer == " ") {
        // A blank starts the scan again, normally showing the same message.
        count = DataFileCount(Door.MessageFile);
        // The loop's own increment makes this 1, the first record.
        r = 0;
      }
    }
  }
  DataFileClose(&Door.MessageFile);
  DoorBlankLines(2);
  DoorPrint(std::string(HiRed) + " Sorry, no mail to you found..." + DoorNewline());
  DoorPause(1);
}
