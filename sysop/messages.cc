#include "sysop/messages.h"

#include <string>

#include "sysop/frame.h"

namespace {

void BoxEdge(const char* left, const char* right) {
  SetColor(14, 0);
  WriteLine(left + std::string(75, '\xCD') + right);
}

// Label and value share one colour here; filler and edges are yellow.
void FieldLine(int color, const std::string& labelAndValue, int filler) {
  SetColor(14, 0);
  WriteText("\xBA");
  SetColor(color, 0);
  WriteText(labelAndValue);
  SetColor(14, 0);
  WriteLine(std::string(filler, ' ') + "\xBA");
}

void OpenMessages(DataFile* f) {
  std::string err;
  if (!DataFileOpen(f, MessageFileName, MessageRecordSize, &err)) FileFailure(err);
}

}  // namespace

void WriteMessageBox(const MessageRecord& m, int recordNo) {
  BoxEdge("\xC9", "\xBB");
  FieldLine(13, "  Date: " + FieldText(m.MsgDate), 57);
  FieldLine(12, "  From: " + FieldText(m.MsgFrom), 32);
  FieldLine(11, "    To: " + FieldText(m.MsgTo), 32);
  FieldLine(10, "  Subj: " + FieldText(m.MsgSubject), 17);
  std::string number = NumberBetween(recordNo);
  // 77 characters whatever the number's width.
  int filler = 76 - 9 - static_cast<int>(number.size());
  FieldLine(11, "  Rec#: " + number, filler < 0 ? 0 : filler);
  for (int i = 0; i < 10; ++i) {
    std::string label = i < 9 ? "  " + std::to_string(i + 1) + ": " : " 10: ";
    SetColor(14, 0);
    WriteText("\xBA");
    SetColor(3, 0);
    WriteText(label);
    SetColor(11, 0);
    WriteText(FieldText(m.MsgLine[i]));
    SetColor(14, 0);
    WriteLine("\xBA");
  }
  BoxEdge("\xC8", "\xBC");
  ContinuePrompt();
}

void ReadMessages() {
  ClearScreen();
  DataFile f;
  OpenMessages(&f);
  int count = DataFileCount(f);
  if (count < 1) {
    EmptyFileNotice("There are no messages to read!", 25);
    DataFileClose(&f);
    return;
  }
  for (int n = 1; n <= count; ++n) {
    MessageRecord m;
    std::string err;
    if (!DataFileRead(f, n, &m, &err)) FileFailure(err);
    WriteMessageBox(m, n);
  }
  DataFileClose(&f);
}

void DeleteMessage() {
  ClearScreen();
  DataFile f;
  OpenMessages(&f);
  int count = DataFileCount(f);
  if (count < 1) {
    EmptyFileNotice("There are no messages to delete!", 25);
    DataFileClose(&f);
    return;
  }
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
  if (!RemoveRecord(MessageFileName, MessageRecordSize, n, &err)) FileFailure(err);
}
