#include "doorio/gateway.h"

#include <cstdio>
#include <cstdlib>

#include "doorio/colors.h"
#include "doorio/drop_files.h"
#include "doorio/input.h"
#include "doorio/output.h"
#include "doorio/sysop_keys.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/fossil.h"
#include "platform/log.h"
#include "platform/screen.h"
#include "platform/terminal.h"

int16_t PortNumber = 0;

namespace {

void ClearWholeLocalScreen() {
  ScreenSetWindow(&ConsoleScreen, 1, 1, ScreenRows, ScreenCols);
  ScreenClearWindow(&ConsoleScreen);
}

const char* EndText(VisitEnd why) {
  switch (why) {
    case VisitEnd::Orderly:
      return "orderly";
    case VisitEnd::SentBack:
      return "sent back by the SysOp (F8)";
    case VisitEnd::OutOfTime:
      return "out of time";
    case VisitEnd::Inactivity:
      return "inactivity";
    case VisitEnd::CarrierLost:
      return "carrier lost";
    case VisitEnd::DeadLine:
      return "dead line";
  }
  return "";
}

void ShowLocalScreen() {
  FossilFlush();
  if (TerminalIsOpen()) TerminalShow();
}

[[noreturn]] void ExitDoor(int status) {
  ShowLocalScreen();
  TerminalClose();
  std::fflush(stdout);
  std::exit(status);
}

}  // namespace

void ResetGateway() { PortNumber = 0; }

uint16_t DoorFossil(int function, int argument) {
  return FossilCall(function, argument, PortNumber);
}

void SetPortFromText(const std::string& comPort) {
  // Exact and case-sensitive: "COM1:" or "com1" leave the port as it was.
  if (comPort == "COM0") PortNumber = -1;
  if (comPort == "COM1") PortNumber = 0;
  if (comPort == "COM2") PortNumber = 1;
  if (comPort == "COM3") PortNumber = 2;
  if (comPort == "COM4") PortNumber = 3;
}

int IsLocal() { return ComPortText == "COM0" ? 1 : 0; }

void EndWithLocalNotice(const std::string& text, int row, int col, int pauseSeconds,
                        bool clearAfter, int status) {
  ClearWholeLocalScreen();
  ScreenGotoXY(&ConsoleScreen, row, col);
  ScreenWrite(&ConsoleScreen, text);
  std::string plain;
  for (char c : text) {
    if (c != '\r') plain.push_back(c);
  }
  if (plain.empty() || plain.back() != '\n') plain.push_back('\n');
  FossilLocalNotice(plain, PortNumber);
  ClockPause(pauseSeconds);
  if (clearAfter) ClearWholeLocalScreen();
  ExitDoor(status);
}

void LogVisitEnd(VisitEnd why) { LogInfo("visit of " + CallerName() + " ended: " + EndText(why)); }

void DoorStart() {
  ClearWholeLocalScreen();
  ReadDorinfo();
  ClockStart = RoundedMinuteOfDay();
  if (DoorFossil(FossilInit, 0) != FossilSignature) {
    LogError("no driver for " + ComPortText + " (FOSSIL_LINE): visit of " + CallerName() +
             " not started");
    EndWithLocalNotice(
        "\r\n\r\n                                ATTENTION!\r\n\r\n"
        "  There is no fossil driver present, or you may not have set it up properly.\r\n"
        "  This program requires a Fossil driver (ie: X00.SYS) to run.\r\n"
        "  Install one per instructions provided with Fossil driver and reboot.\r\n\r\n",
        1, 1, 0, false, ExitNoDriver);
  }
  // Nobody could type in a local visit without a console: the node would be
  // held for ever.
  if (IsLocal() && !FossilHasConsole()) {
    LogError("local visit of " + CallerName() + " not started: no console (FOSSIL_CONSOLE)");
    EndWithLocalNotice(
        "\r\n\r\n  A local visit needs the SysOp's console, and there is none.\r\n"
        "  Run the door in a terminal, or name one in FOSSIL_CONSOLE.\r\n",
        1, 1, 0, false, ExitNoConsole);
  }
  LogInfo("visit of " + CallerName() + " began: drop files in " + DropFileDir + ", " + ComPortText);
  CheckCarrier();
  DrawStatusLine();
  DoorCls();
}

void CheckCarrier() {
  if (IsLocal()) return;
  if ((DoorFossil(FossilStatus, 0) & FossilCarrier) != 0) return;
  CarrierLost();
}

void CarrierLost(VisitEnd why) {
  LogVisitEnd(why);
  // The caller is gone: nothing more is sent, the driver is left as it is.
  EndWithLocalNotice("\r\n\r\n                    Carrier lost -- Returning to the BBS.\r\n", 1, 1,
                     2, true, ExitCarrierLost);
}

void ReturnToBbs(VisitEnd why) {
  DoorCls();
  if (AnsiEnabled()) {
    DoorPrint(std::string(HiBlue) + " Returning to " + HiYellow + BbsName() + HiBlue + " ....." +
              Grey);
  } else {
    DoorPrint("Returning to " + BbsName() + " .....");
  }
  ClockPause(2);
  // The local screen is cleared before the release, which hands the console
  // terminal back: so that terminal is left showing the cleared screen.
  ScreenSetWindow(&ConsoleScreen, 1, 1, ScreenRows, ScreenCols);
  ScreenSetColor(&ConsoleScreen, 7, 0);
  ScreenClearWindow(&ConsoleScreen);
  DoorFossil(FossilDeinit, 0);
  LogVisitEnd(why);
  ExitDoor(ExitOrderly);
}
