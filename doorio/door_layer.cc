#include "doorio/door_layer.h"

#include <string>

#include "doorio/drop_files.h"
#include "doorio/gateway.h"
#include "doorio/input.h"
#include "doorio/output.h"
#include "doorio/time_keeping.h"
#include "platform/dos.h"
#include "platform/fossil.h"
#include "platform/log.h"
#include "platform/screen.h"

namespace {

// The notice of a drop file the door cannot read, where its notices stand.
[[noreturn]] void DropFileNotice(DorinfoResult result) {
  std::string name = "Dorinfo" + std::to_string(Visit.Node) + ".def";
  std::string text = result == DorinfoResult::Missing      ? "Could not find " + name + "."
                     : result == DorinfoResult::Unreadable ? "Could not read " + name + "."
                                                           : name + " is incomplete.";
  text += "  Exiting back to BBS!";
  // The SysOp's record names the file as it was looked for.
  std::string logged = text;
  logged.replace(logged.find(name), name.size(),
                 DosResolve(Visit.DropFileDir, DorinfoName(Visit.Node)));
  LogError(logged);
  EndWithLocalNotice(text, 8, 16, 3, true, ExitStartFailed);
}

}  // namespace

void DoorStart() {
  ScreenSetWindow(&ConsoleScreen, 1, 1, ScreenRows, ScreenCols);
  ScreenClearWindow(&ConsoleScreen);
  DorinfoResult read = ReadDorinfo();
  if (read != DorinfoResult::Read) DropFileNotice(read);
  SetPortFromText(Visit.ComPortText);
  TimeKeeping.ClockStart = RoundedMinuteOfDay();
  if (DoorFossil(FossilInit, 0) != FossilSignature) {
    LogError("no driver for " + Visit.ComPortText + " (FOSSIL_LINE): visit of " + CallerName() +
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
  LogInfo("visit of " + CallerName() + " began: drop files in " + Visit.DropFileDir + ", " +
          Visit.ComPortText);
  CheckCarrier();
  DrawStatusLine();
  DoorCls();
}

void ResetDoorLayer() {
  ResetDropFiles();
  ResetGateway();
  ResetOutput();
  ResetTimeKeeping();
  ResetInput();
}
