#include "sysop/messages.h"

#include <string>

#include "common/record_box.h"
#include "sysop/console.h"

namespace {

const std::string Across(MessageBoxInside, BoxHorizontal);

}  // namespace

void WriteMessageBox(const MessageRecord& m, int recordNo) {
  // Unlike the ad box, a label shares its value's colour.
  WriteRuns({{14, Box(BoxTopLeft) + Across + Box(BoxTopRight)}});
  WriteRuns({{14, Box(BoxVertical)},
             {13, MsgDateLabel + FieldText(m.MsgDate)},
             {14, MessageBoxFiller(MsgDateLabel, DateWidth) + Box(BoxVertical)}});
  WriteRuns({{14, Box(BoxVertical)},
             {12, MsgFromLabel + FieldText(m.MsgFrom)},
             {14, MessageBoxFiller(MsgFromLabel, NameWidth) + Box(BoxVertical)}});
  WriteRuns({{14, Box(BoxVertical)},
             {11, MsgToLabel + FieldText(m.MsgTo)},
             {14, MessageBoxFiller(MsgToLabel, NameWidth) + Box(BoxVertical)}});
  WriteRuns({{14, Box(BoxVertical)},
             {10, MsgSubjectLabel + FieldText(m.MsgSubject)},
             {14, MessageBoxFiller(MsgSubjectLabel, SubjectWidth) + Box(BoxVertical)}});
  const std::string recLabel = "  Rec#: ";
  const std::string number = NumberBetween(recordNo);
  // 77 characters whatever the number's width.
  WriteRuns({{14, Box(BoxVertical)},
             {11, recLabel + number},
             {14, MessageBoxFiller(recLabel, number.size()) + Box(BoxVertical)}});
  for (int i = 0; i < MessageLineCount; ++i) {
    std::string label = i < 9 ? "  " + std::to_string(i + 1) + ": " : " 10: ";
    WriteRuns({{14, Box(BoxVertical)},
               {3, label},
               {11, FieldText(m.MsgLine[i])},
               {14, MessageBoxFiller(label, MessageLineWidth) + Box(BoxVertical)}});
  }
  WriteRuns({{14, Box(BoxBottomLeft) + Across + Box(BoxBottomRight)}});
  ContinuePrompt();
}

void ReadMessages() {
  ClearScreen();
  DataFile f;
  int count =
      OpenForMenu(&f, MessageFileName, MessageRecordSize, "There are no messages to read!", 25);
  for (int n = 1; n <= count; ++n) {
    MessageRecord m;
    std::string err;
    if (!DataFileRead(f, n, &m, &err)) SysopFail(err);
    WriteMessageBox(m, n);
  }
  DataFileClose(&f);
}

void DeleteMessage() {
  ClearScreen();
  DataFile f;
  int count =
      OpenForMenu(&f, MessageFileName, MessageRecordSize, "There are no messages to delete!", 25);
  if (count < 1) return;
  SetColor(13, 0);
  int n = 0;
  do {
    // Asked again, the prompt comes in cyan: the colour the reply left.
    WriteAt(2, 1, "Enter the message # to delete (or Enter to quit): ");
    SetColor(3, 0);
    n = ReadNumber();
  } while (n > count);
  DataFileClose(&f);
  if (n <= 0) return;
  std::string err;
  if (!RemoveRecord(MessageFileName, MessageRecordSize, n, &err)) SysopFail(err);
}
