#include <string>

#include "common/records.h"
#include "door/door_state.h"
#include "door/item_board.h"
#include "door/messaging.h"
#include "doorio/doorio.h"
#include "platform/clock.h"

namespace {

// Trailing blanks of the addressee go, a-z compare in upper case; nothing else
// is normalised (a leading blank or a doubled blank makes the names differ).
bool AddressedToCaller(const MessageRecord& m) {
  return UpperText(FieldTrimmed(m.MsgTo)) == UpperText(CallerName());
}

std::string Blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }

}  // namespace

void ShowMailbox() {
  const MessageRecord& m = MessageBuffer;
  const std::string bar(75, BoxHorizontal);
  DoorBlankLines(2);
  DoorAnsi(HiYellow);
  DoorPrint(" I found the following message(s) in your mailbox: " + DoorNewline());
  DoorPrint(std::string(HiRed) + "\xC9" + bar + "\xBB" + DoorNewline());
  DoorPrint(std::string(HiRed) + "\xBA" + HiYellow + "  Date: " + HiCyan + FieldText(m.MsgDate) +
            HiRed + Blanks(57) + "\xBA" + DoorNewline());
  DoorPrint(std::string(HiRed) + "\xBA" + HiYellow + "  From: " + HiCyan + FieldText(m.MsgFrom) +
            HiRed + Blanks(32) + "\xBA" + DoorNewline());
  DoorPrint(std::string(HiRed) + "\xBA" + HiYellow + "    To: " + HiCyan + FieldText(m.MsgTo) +
            HiRed + Blanks(32) + "\xBA" + DoorNewline());
  DoorPrint(std::string(HiRed) + "\xBA" + HiYellow + "  Subj: " + HiCyan + FieldText(m.MsgSubject) +
            HiRed + Blanks(17) + "\xBA" + DoorNewline());
  DoorPrint(std::string(HiRed) + "\xBA" + Blanks(75) + "\xBA" + DoorNewline());
  for (int i = 1; i <= 10; ++i) {
    std::string label = i < 10 ? " " + std::to_string(i) + ": " : "10: ";
    DoorPrint(std::string(HiRed) + "\xBA" + HiYellow + label + HiCyan +
              FieldText(m.MsgLine[i - 1]) + HiRed + " \xBA" + DoorNewline());
  }
  DoorPrint(std::string(HiRed) + "\xC8" + bar + "\xBC" + DoorNewline());
  DoorBlankLines(1);
}

void MailCheck() {
  DoorCls();
  DoorBlankLines(2);
  DoorPrint(std::string(HiBlue) + " Checking for any messages left to you...");
  int flag = 0;
  FileHasData(DataFilePath(MessageFileName), &flag);
  if (flag == 1) {
    std::string err;
    if (!DataFileOpenRead(&MessageFile, MessageFileName, MessageRecordSize, &err)) {
      FileFailureNotice(err);
      return;
    }
    int count = DataFileCount(MessageFile);
    for (int r = 1; r <= count; ++r) {
      if (!DataFileRead(MessageFile, r, &MessageBuffer, &err)) {
        FileFailureNotice(err);
        return;
      }
      DoorAnsi(HiYellow);
      if (!AddressedToCaller(MessageBuffer)) continue;
      ShowMailbox();
      // Enter takes the capitalised answer: delete.
      DoorPrint(" Do you wish to delete this message (Y/n)? ");
      std::string answer;
      InputLine(&answer, 1);
      if (answer.empty() || answer == "Y" || answer == "y") {
        DataFileClose(&MessageFile);
        // Another node may have deleted a message meanwhile: only the one
        // shown goes.
        bool changed = false;
        if (!RemoveRecordIfUnchanged(MessageFileName, MessageRecordSize, r, &MessageBuffer,
                                     &changed, &err)) {
          FileFailureNotice(changed ? std::string(MessageFileName) +
                                          ": the message changed meanwhile; nothing deleted"
                                    : err);
        }
        return;
      }
      if (answer == "N" || answer == "n") {
        DataFileClose(&MessageFile);
        return;
      }
      if (answer == " ") {
        // A blank starts the scan again, normally showing the same message.
        count = DataFileCount(MessageFile);
        r = 0;
      }
    }
  }
  DataFileClose(&MessageFile);
  DoorBlankLines(2);
  DoorPrint(std::string(HiRed) + " Sorry, no mail to you found..." + DoorNewline());
  ClockPause(1);
}
