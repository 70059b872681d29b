/*
 * Takes an addressee, a subject and up to ten lines from the caller, then runs a command prompt
 * over that draft until it is aborted or saved. The draft lives in Editor, which the entry loop,
 * the dialogs and the screen functions share. The dialogs change single lines and repaint only
 * those rows, relying on the layout ShowMessageHeader and ShowMessageBody have drawn. Nothing
 * reaches the message file before Save, which copies the draft into Door.MessageBuffer and appends
 * it.
 */
#include "door/leave_message.h"

#include <string>

#include "common/records.h"
#include "door/door_state.h"
#include "door/screen_helpers.h"
#include "doorio/doorio.h"
#include "platform/ascii.h"
#include "platform/clock.h"

MessageEditorState Editor;

namespace {

// Six characters for every line number, "   9: " as well as "  10: ", so the texts line up.
std::string LineLabel(int n) { return (n < 10 ? "   " : "  ") + std::to_string(n) + ": "; }

void EntryPhase() {
  while (true) {
    int n = Editor.LineCounter;
    DoorAnsi(HiWhite);
    DoorPrint(LineLabel(n));
    DoorAnsi(HiCyan);
    std::string text;
    InputLine(&text, MessageLineWidth);
    Editor.MessageLines[static_cast<size_t>(n - 1)] = text;
    if (text.empty()) break;
    Editor.LineCounter = n + 1;
    // 11 means all ten lines are typed; going on would index past the last one.
    if (Editor.LineCounter == 11) break;
  }
  // Redraws the draft from the top, which puts each line on the row where the dialogs expect it.
  ShowMessageHeader();
  ShowMessageBody();
}

std::string Bracketed(const char* letter, const char* rest) {
  return std::string(Green) + "[" + HiYellow + letter + Green + "]" + HiYellow + rest;
}

// The accepted command key in upper case (A, C, D, E, L, S); others wait on.
int CommandKey() {
  // Either case of a letter will do. The prompt names A, D, E, L and S; C is accepted as well.
  while (true) {
    int key = AsciiUpper(DoorGetKey());
    switch (key) {
      case 'A':
      case 'C':
      case 'D':
      case 'E':
      case 'L':
      case 'S':
        return key;
      default:
        break;
    }
  }
}

// Steps back by the word's byte count, so the word must hold printing characters only, without
// colour codes.
void FlashWord(const std::string& word) {
  DoorPrint(word);
  DoorPause(1);
  DoorBackspace(static_cast<int>(word.size()));
}

// Shows the number as typed, so "07" stays "07", while k picks the line.
void ShowChosenLine(int k, const std::string& typed) {
  GotoXY(19, 1);
  ClearToEol();
  DoorPrint(std::string(Cyan) + typed + HiBlue + ": " + HiCyan +
            Editor.MessageLines[static_cast<size_t>(k - 1)]);
}

// Asks for a line number on row 19 until it is 1..10 (true, and the line is
// shown there) or empty (false).
bool ChooseLine(const std::string& question, int* k, std::string* typed) {
  while (true) {
    // Counted afresh on every asking, so that wrong answers do not scroll the
    // console's window away from the caller's screen.
    Output.WindowLine = 1;
    GotoXY(19, 1);
    DoorPrint(HiYellow + question);
    // The questions end in three blanks; stepping back two leaves one blank and then room for the
    // two-digit answer.
    DoorBackspace(2);
    std::string in;
    InputLine(&in, 2);
    if (in.empty()) {
      GotoXY(19, 1);
      ClearToEol();
      return false;
    }
    long value = RoundHalfEven(NumericValue(in));
    // Anything outside 1..10 falls through and is asked again. The callers index with k - 1
    // unchecked and depend on this range.
    if (value >= 1 && value <= 10) {
      *k = static_cast<int>(value);
      *typed = in;
      ShowChosenLine(*k, *typed);
      return true;
    }
  }
}

void ClearRows(int first, int last) {
  for (int row = first; row <= last; ++row) {
    GotoXY(row, 1);
    ClearToEol();
  }
}

// For a number typed without extra characters this gives the same columns as LineLabel, so a
// repainted row lines up with its neighbours.
std::string ShortPad(int k) { return k < 10 ? "   " : "  "; }

void DeleteDialog() {
  int k = 0;
  std::string typed;
  if (!ChooseLine("Which line do you wish to Delete:   ", &k, &typed)) return;
  GotoXY(20, 1);
  DoorPrint(std::string(Cyan) + "Is this the line you wish to delete (Y/N): ");
  std::string answer;
  InputLine(&answer, 1);
  // Done before the answer is looked at, so the question disappears whether or not the line is
  // deleted.
  ClearRows(19, 20);
  if (answer == "Y" || answer == "y") {
    // Deleting only empties the line; the lines below keep their numbers.
    Editor.MessageLines[static_cast<size_t>(k - 1)].clear();
    GotoXY(k + 5, 1);
    ClearToEol();
    DoorPrint(std::string(HiWhite) + ShortPad(k) + typed + ":");
  }
}

void EditDialog() {
  int k = 0;
  std::string typed;
  if (!ChooseLine("Which line do you wish to Edit:   ", &k, &typed)) return;
  GotoXY(20, 1);
  DoorPrint(std::string(HiCyan) + "Type in the new line or press Enter to keep it as is. ");
  GotoXY(21, 1);
  DoorPrint(std::string(Cyan) + typed + HiBlue + ": ");
  std::string text;
  InputLine(&text, MessageLineWidth);
  ClearRows(19, 21);
  // Enter keeps the old text, so Edit cannot empty a line; Delete does that.
  if (text.empty()) return;
  Editor.MessageLines[static_cast<size_t>(k - 1)] = text;
  GotoXY(k + 5, 1);
  ClearToEol();
  DoorPrint(std::string(HiWhite) + ShortPad(k) + typed + ": " + HiCyan + text);
}

void SaveMessage() {
  std::string err;
  if (!DataFileOpen(&Door.MessageFile, MessageFileName, MessageRecordSize, &err)) {
    FileFailureNotice(err);
    return;
  }
  // The buffer is shared by the door's commands, so what an earlier one left in it is blanked
  // before the fields are set.
  BlankMessage(&Door.MessageBuffer);
  SetField(Door.MessageBuffer.MsgDate, ClockDate());
  SetField(Door.MessageBuffer.MsgFrom, CallerName());
  SetField(Door.MessageBuffer.MsgTo, Editor.Addressee);
  SetField(Door.MessageBuffer.MsgSubject, Editor.Subject);
  // Empty lines are stored too, so a deleted line keeps its place in the saved message.
  for (size_t i = 0; i < Editor.MessageLines.size(); ++i) {
    SetField(Door.MessageBuffer.MsgLine[i], Editor.MessageLines[i]);
  }
  int recordNo = 0;
  if (!DataFileAppend(&Door.MessageFile, &Door.MessageBuffer, &recordNo, &err)) {
    FileFailureNotice(err);
    return;
  }
  DataFileClose(&Door.MessageFile);
}

// The command prompt and its commands, until Abort or Save.
void CommandLoop() {
  while (true) {
    DoorBlankLines(2);
    GotoXY(18, 1);
    DoorPrint(Bracketed("A", "bort, ") + Bracketed("D", "elete Line, ") +
              Bracketed("E", "dit Line, ") + Bracketed("L", "ist Message, ") +
              Bracketed("S", "ave : "));
    switch (CommandKey()) {
      case 'A':
        FlashWord("Aborted!");
        return;
      case 'C':
        FlashWord("Continue...");
        // With all ten lines typed there is nothing left to read.
        if (Editor.LineCounter <= 10) EntryPhase();
        break;
      case 'D':
        FlashWord("Delete Line");
        DeleteDialog();
        break;
      case 'E':
        FlashWord("Edit Line");
        EditDialog();
        break;
      case 'L':
        FlashWord("List Message");
        ShowMessageHeader();
        ShowMessageBody();
        break;
      // Only S is left here, as CommandKey returns nothing but the six letters. The loop ends even
      // when saving fails, after the failure notice.
      default:
        FlashWord("Saving!");
        SaveMessage();
        return;
    }
  }
}

}  // namespace

void ResetMessageEditor() { Editor = MessageEditorState{}; }

// Four lines and a blank put message line k on row k + 5, the row DeleteDialog and EditDialog
// write to. Adding or removing a header line means changing both.
void ShowMessageHeader() {
  DoorCls();
  DoorPrint(std::string(HiYellow) + "Date: " + HiCyan + ClockDate() + DoorNewline());
  DoorPrint(std::string(HiYellow) + "From: " + HiCyan + CallerName() + DoorNewline());
  DoorPrint(std::string(HiYellow) + "  To: " + HiCyan + Editor.Addressee + DoorNewline());
  DoorPrint(std::string(HiYellow) + "Subj: " + HiCyan + Editor.Subject + DoorNewline());
  DoorBlankLines(1);
}

// Empty lines are listed as well, so every number has a row the dialogs can repaint.
void ShowMessageBody() {
  for (int k = 1; k <= 10; ++k) {
    DoorPrint(std::string(HiWhite) + LineLabel(k) + HiCyan +
              Editor.MessageLines[static_cast<size_t>(k - 1)] + DoorNewline());
  }
  DoorBlankLines(1);
}

// An empty addressee leaves at once, an empty subject only after a notice; both happen before the
// message lines are touched.
void LeaveMessage() {
  DoorCls();
  DoorBlankLines(1);
  DoorAnsi(HiYellow);
  // The line end belongs to the centred text: 71 characters, 4 blanks before.
  CenterLine("Enter a message: Maximum 10 lines, to abort, press ENTER immediately." +
             DoorNewline());
  DoorBlankLines(1);
  DoorPrint(std::string(HiGreen) + "Date: " + HiCyan + ClockDate() + DoorNewline());
  DoorPrint(std::string(HiGreen) + "From: " + HiCyan + CallerName() + DoorNewline());
  DoorPrint(std::string(HiGreen) + "  To: ");
  DoorAnsi(HiCyan);
  Editor.Addressee.clear();
  InputLine(&Editor.Addressee, NameWidth);
  if (Editor.Addressee.empty()) return;
  DoorPrint(std::string(HiGreen) + "Subj: ");
  DoorAnsi(HiCyan);
  Editor.Subject.clear();
  InputLine(&Editor.Subject, SubjectWidth);
  if (Editor.Subject.empty()) {
    DoorCls();
    DoorBlankLines(6);
    DoorPrint(std::string(HiYellow) + "                           You must enter a subject!" +
              DoorNewline());
    DoorBlankLines(6);
    PressEnterToContinue();
    return;
  }
  DoorBlankLines(1);
  // Has to come before the entry: SaveMessage stores all the lines, so those left untyped would
  // otherwise carry text from an earlier message.
  for (std::string& line : Editor.MessageLines) line.clear();
  EntryPhase();
  CommandLoop();
}
