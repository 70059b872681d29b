#include "doorio/sysop_keys.h"

#include <unistd.h>

#include <string>

#include "doorio/colors.h"
#include "doorio/drop_files.h"
#include "doorio/gateway.h"
#include "doorio/input.h"
#include "doorio/output.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/fossil.h"
#include "platform/keys.h"
#include "platform/log.h"
#include "platform/screen.h"
#include "platform/terminal.h"

namespace {

// Longer texts are cut, so that each status row keeps its 80 columns.
std::string Field(const std::string& text, size_t width) {
  std::string f = text.substr(0, width);
  f.resize(width, ' ');
  return f;
}

}  // namespace

void ResetSysopKeys() {}

void DrawStatusLine() {
  CheckCarrier();
  if (LocalScreenOff == 1) return;
  SendToConsole("\x1b[s");  // ESC[s: keep the console cursor
  RecomputeTimeLeft(true);
  std::string name = Field(" " + CallerFirstName() + " " + CallerLastName(), 28);
  std::string row24 =
      name + "   * Swapola v2.2 *                      " + Field(BaudText, 10) + " ";
  std::string row25 = " Time left:" + TimeFieldText(TimeLeft) + " " +
                      "  [F5=Dos Shell] [F8=BBS] [F9=Screen] [F10=Chat] [ESC=End Chat] ";
  ScreenSetWindow(&ConsoleScreen, 24, 1, 25, ScreenCols);
  ConsoleWriteAt(24, 1, row24, 14, 1);
  ConsoleWriteAt(25, 1, row25, 12, 1);
  ScreenSetWindow(&ConsoleScreen, 1, 1, 23, ScreenCols);
  ScreenSetColor(&ConsoleScreen, 7, 0);
  SendToConsole("\x1b[u");  // ESC[u: the cursor back where it stood
  RunTimeChecks();
}

void HandleSysopKey(uint16_t key) {
  switch (key) {
    case KeyAltF1:
      ShowCredits();
      break;
    case KeyF10:
      if (InChat == 0) SysopChat();
      break;
    case KeyF9:
      ToggleLocalScreen();
      break;
    case KeyF8:
      ReturnToBbs(VisitEnd::SentBack);  // does not return
    case KeyF5:
      SysopShell();
      break;
    default:
      break;
  }
}

void SysopChat() {
  InChat = 1;
  ClearLocalCursor();
  DoorAnsi(HiGreen);
  DoorBlankLines(2);
  DoorPrint("Hi " + CallerFirstName() + ", this is " + SysopFirstName() + " ... ");
  DoorBlankLines(2);
  std::string line;
  for (;;) {
    ShowLocalCursor();
    int k = DoorGetKey();
    if (k == 27) break;
    if (k == 13) {
      ClearLocalCursor();
      line.clear();
      ClearLocalCursor();
      DoorPrint(DoorNewline());
      continue;
    }
    if (k == 8) {
      if (!line.empty()) {
        DoorBackspace(1);
        line.pop_back();
      }
      continue;
    }
    line.push_back(static_cast<char>(k));
    if (line.size() > 68 && k == ' ') {
      // Word wrap: the blank itself is not shown.
      line.clear();
      ClearLocalCursor();
      DoorPrint(DoorNewline());
    } else if (line.size() > 78) {
      ClearLocalCursor();
      DoorPrint(DoorNewline());
      DoorPrint(std::string(1, static_cast<char>(k)));
      line.clear();
    } else if (k != 0) {
      EchoKey(k);
    }
  }
  ClearLocalCursor();
  DoorAnsi(HiRed);
  DoorBlankLines(2);
  DoorPrint("* Chat mode ended. *");
  DoorBlankLines(1);
  DoorAnsi(HiWhite);
  InChat = 0;
}

void ToggleLocalScreen() {
  if (LocalScreenOff != 1) {
    ScreenSetWindow(&ConsoleScreen, 1, 1, ScreenRows, ScreenCols);
    ScreenSetColor(&ConsoleScreen, 0, 0);
    ScreenClearWindow(&ConsoleScreen);
    LocalScreenOff = 1;
  } else {
    ScreenSetWindow(&ConsoleScreen, 1, 1, ScreenRows, ScreenCols);
    ScreenSetColor(&ConsoleScreen, 7, 0);
    ScreenClearWindow(&ConsoleScreen);
    LocalScreenOff = 0;
  }
}

void SysopShell() {
  DoorBlankLines(2);
  DoorAnsi(HiGreen);
  DoorPrint("The Sysop has Shelled to DOS, please wait....");
  ClockPause(1);
  ScreenSetWindow(&ConsoleScreen, 1, 1, ScreenRows, ScreenCols);
  ScreenClearWindow(&ConsoleScreen);
  FossilFlush();  // the cleared console is what the terminal shows when released
  // Kept past the release, which hands the console terminal back.
  int consoleFd = TerminalIsOpen() ? dup(TerminalFd()) : -1;
  DoorFossil(FossilDeinit, 0);
  if (DosGetEnv("PROMPT").size() >= 35) {
    DosSetEnv("PROMPT", "Type `EXIT' to return to Door.$_$p >");
  }
  // On the console terminal only: the door's own standard input and output may
  // be the caller's line, and a caller must never get a shell. Without a
  // console terminal no shell is run.
  if (consoleFd >= 0) {
    DosRunShell(consoleFd);
    close(consoleFd);
  }
  ScreenClearWindow(&ConsoleScreen);
  if (DoorFossil(FossilInit, 0) != FossilSignature) {
    LogError("the driver did not answer after the SysOp's shell: visit of " + CallerName() +
             " ended");
    EndWithLocalNotice(
        "\r\n\r\n     An error occured while trying to reinitialize\r\n"
        "     the game.  Returning to the BBS!\r\n",
        1, 1, 2, false, ExitShellFailed);
  }
  DoorAnsi(HiCyan);
  DoorBlankLines(1);
  DoorPrint("The Sysop has returned from DOS, thanks for waiting.");
  DoorBlankLines(1);
  CheckCarrier();
  DrawStatusLine();
}

void ShowCredits() {
  ScreenWrite(&ConsoleScreen, "Swapola v2.2 - a classified-ads trading post for BBS callers.\r\n");
}
