#include "sysop/messages.h"

#include <string>

#include "sysop/console.h"

namespace {

const std::string Across(75, BoxHorizontal);

}  // namespace

void WriteMessageBox(const MessageRecord& m, int recordNo) {
  // Unlike the ad box, a label shares its value's colour.
  WriteRuns({{PcHiYellow, Box(BoxTopLeft) + Across + Box(BoxTopRight)}});
  WriteRuns({{PcHiYellow, Box(BoxVertical)},
             {PcHiMagenta, "  Date: " + FieldText(m.MsgDate)},
             {PcHiYellow, std::string(57, ' ') + Box(BoxVertical)}});
  WriteRuns({{PcHiYellow, Box(BoxVertical)},
             {PcHiRed, "  From: " + FieldText(m.MsgFrom)},
             {PcHiYellow, std::string(32, ' ') + Box(BoxVertical)}});
  WriteRuns({{PcHiYellow, Box(BoxVertical)},
             {PcHiCyan, "    To: " + FieldText(m.MsgTo)},
             {PcHiYellow, std::string(32, ' ') + Box(BoxVertical)}});
  WriteRuns({{PcHiYellow, Box(BoxVertical)},
             {PcHiGreen, "  Subj: " + FieldText(m.MsgSubject)},
             {PcHiYellow, std::string(17, ' ') + Box(BoxVertical)}});
  const std::string number = NumberBetween(recordNo);
  // 77 characters whatever the number's width.
  WriteRuns({{PcHiYellow, Box(BoxVertical)},
             {PcHiCyan, "  Rec#: " + number},
             {PcHiYellow, std::string(67 - number.size(), ' ') + Box(BoxVertical)}});
  for (int i = 0; i < 10; ++i) {
    std::string label = i < 9 ? "  " + std::to_string(i + 1) + ": " : " 10: ";
    WriteRuns({{PcHiYellow, Box(BoxVertical)},
               {PcCyan, label},
               {PcHiCyan, FieldText(m.MsgLine[i])},
               {PcHiYellow, Box(BoxVertical)}});
  }
  WriteRuns({{PcHiYellow, Box(BoxBottomLeft) + Across + Box(BoxBottomRight)}});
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
  SetColor(PcHiMagenta, PcBlack);
  int n = 0;
  do {
    // Asked again, the prompt comes in cyan: the colour the reply left.
    WriteAt(2, 1, "Enter the message # to delete (or Enter to quit): ");
    SetColor(PcCyan, PcBlack);
    n = ReadNumber();
  } while (n > count);
  DataFileClose(&f);
  if (n <= 0) return;
  std::string err;
  if (!RemoveRecord(MessageFileName, MessageRecordSize, n, &err)) SysopFail(err);
}
