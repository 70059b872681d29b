#include "sysop/messages.h"

#include <string>

#include "common/record_box.h"
#include "sysop/console.h"

namespace {

const std::string Across(MessageBoxInside, BoxHorizontal);

}  // namespace

void WriteMessageBox(const MessageRecord& m, int recordNo) {
  // Unlike the ad box, a label shares its value's colour.
  WriteRuns({{PcHiYellow, Box(BoxTopLeft) + Across + Box(BoxTopRight)}});
  // The filler is worked out from the label and the field's declared width, not from the text in
  // it.
  WriteRuns({{PcHiYellow, Box(BoxVertical)},
             {PcHiMagenta, MsgDateLabel + FieldText(m.MsgDate)},
             {PcHiYellow, MessageBoxFiller(MsgDateLabel, DateWidth) + Box(BoxVertical)}});
  WriteRuns({{PcHiYellow, Box(BoxVertical)},
             {PcHiRed, MsgFromLabel + FieldText(m.MsgFrom)},
             {PcHiYellow, MessageBoxFiller(MsgFromLabel, NameWidth) + Box(BoxVertical)}});
  WriteRuns({{PcHiYellow, Box(BoxVertical)},
             {PcHiCyan, MsgToLabel + FieldText(m.MsgTo)},
             {PcHiYellow, MessageBoxFiller(MsgToLabel, NameWidth) + Box(BoxVertical)}});
  WriteRuns({{PcHiYellow, Box(BoxVertical)},
             {PcHiGreen, MsgSubjectLabel + FieldText(m.MsgSubject)},
             {PcHiYellow, MessageBoxFiller(MsgSubjectLabel, SubjectWidth) + Box(BoxVertical)}});
  const std::string recLabel = "  Rec#: ";
  const std::string number = NumberBetween(recordNo);
  // 77 characters whatever the number's width.
  WriteRuns({{PcHiYellow, Box(BoxVertical)},
             {PcHiCyan, recLabel + number},
             {PcHiYellow, MessageBoxFiller(recLabel, number.size()) + Box(BoxVertical)}});
  for (int i = 0; i < MessageLineCount; ++i) {
    // Both forms are five characters, "  9: " for i = 8 and " 10: " for i = 9, so the texts start
    // in one column.
    std::string label = i < 9 ? "  " + std::to_string(i + 1) + ": " : " 10: ";
    WriteRuns({{PcHiYellow, Box(BoxVertical)},
               {PcCyan, label},
               {PcHiCyan, FieldText(m.MsgLine[i])},
               {PcHiYellow, MessageBoxFiller(label, MessageLineWidth) + Box(BoxVertical)}});
  }
  WriteRuns({{PcHiYellow, Box(BoxBottomLeft) + Across + Box(BoxBottomRight)}});
  ContinuePrompt();
}

void ReadMessages() {
  ClearScreen();
  ShowEachRecord(MessageFileName, "There are no messages to read!", WriteMessageBox);
}

void DeleteMessage() {
  // Asked again after a door's mail check moved the messages: only the one
  // that had the number when the prompt was shown goes.
  for (;;) {
    ClearScreen();
    DataFile f;
    int count =
        OpenForMenu(&f, MessageFileName, MessageRecordSize, "There are no messages to delete!", 25);
    if (count < 1) return;
    SetColor(PcHiMagenta, PcBlack);
    int n = 0;
    do {
      // Asked again, the prompt comes in cyan: the colour the reply left.
      WriteAt(2, 1, "Enter the message # to delete (or Enter to quit): ");
      SetColor(PcCyan, PcBlack);
      n = ReadNumber();
    } while (n > count);
    if (n <= 0) {
      DataFileClose(&f);
      return;
    }
    // As the file was when the prompt was shown: the one opened then.
    MessageRecord seen;
    std::string err;
    if (!DataFileRead(f, n, &seen, &err)) SysopFail(err);
    DataFileClose(&f);
    if (RemoveSeenRecord(MessageFileName, MessageRecordSize, n, &seen,
                         "The messages changed meanwhile; nothing was deleted!", 15))
      return;
  }
}
