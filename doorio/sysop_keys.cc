#include "doorio/sysop_keys.h"

#include <string>

#include "doorio/colors.h"
#include "doorio/console.h"
#include "doorio/drop_files.h"
#include "doorio/gateway.h"
#include "doorio/output.h"
#include "doorio/time_keeping.h"
#include "platform/dos.h"
#include "platform/fossil.h"
#include "platform/log.h"
#include "platform/screen.h"

void ToggleLocalScreen() {
  if (Output.LocalScreenOff != 1) {
    ConsoleSetColor(PcBlack, PcBlack);
    ConsoleClearAll();
    Output.LocalScreenOff = 1;
  } else {
    ConsoleSetColor(PcGrey, PcBlack);
    ConsoleClearAll();
    Output.LocalScreenOff = 0;
    // Back at once with the caller's screen as it stands and the status rows,
    // not only from the next clear on.
    DrawStatusLine();
    ShowCallerOnConsole();
  }
}

void SysopShell() {
  DoorBlankLines(2);
  DoorAnsi(HiGreen);
  DoorPrint("The Sysop has Shelled to DOS, please wait....");
  DoorPause(1);
  ConsoleClearAll();
  FossilFlush();  // the cleared console is what the terminal shows when released
  DoorFossil(FossilDeinit, 0);
  if (DosGetEnv("PROMPT").size() >= 35) {
    DosSetEnv("PROMPT", "Type `EXIT' to return to Door.$_$p >");
  }
  // On the console terminal only: the door's own standard input and output may
  // be the caller's line, and a caller must never get a shell.
  FossilShell();
  ConsoleClearAll();
  if (DoorFossil(FossilInit, 0) != FossilSignature) {
    LogError("the driver did not answer after the SysOp's shell: visit of " + CallerNameLogged() +
             " ended");
    EndWithLocalNotice({.text = "\r\n\r\n     An error occured while trying to reinitialize\r\n"
                                "     the game.  Returning to the BBS!\r\n",
                        .pauseSeconds = 2,
                        .status = ExitShellFailed});
  }
  DoorAnsi(HiCyan);
  DoorBlankLines(1);
  DoorPrint("The Sysop has returned from DOS, thanks for waiting.");
  DoorBlankLines(1);
  CheckCarrier();
  DrawStatusLine();
}

void ShowCredits() {
  ConsoleNote("Swapola v2.2 - a classified-ads trading post for BBS callers.\r\n");
}
