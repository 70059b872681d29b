#include "doorio/door_layer.h"

#include <string>

#include "doorio/console.h"
#include "doorio/drop_files.h"
#include "doorio/gateway.h"
#include "doorio/input.h"
#include "doorio/output.h"
#include "doorio/time_keeping.h"
#include "platform/dos.h"
#include "platform/fossil.h"
#include "platform/log.h"

namespace {

// The notice of a drop file the door cannot read, where its notices stand.
[[noreturn]] void DropFileNotice(DorinfoResult result, const std::string& why) {
  std::string name =
      !Visit.DorinfoFile.empty() ? Visit.DorinfoFile : NameCase(DorinfoName(Visit.Node));
  std::string text = result == DorinfoResult::Missing      ? "Could not find " + name + "."
                     : result == DorinfoResult::Unreadable ? "Could not read " + name + "."
                                                           : name + " is incomplete.";
  text += "  Exiting back to BBS!";
  // The SysOp's record names the file as it was looked for.
  std::string logged = text;
  logged.replace(logged.find(name), name.size(),
                 DosResolve(Visit.DropFileDir, DorinfoName(Visit.Node)));
  LogError(why.empty() ? logged : logged + " (" + why + ")");
  EndWithLocalNotice({.text = text,
                      .row = 8,
                      .col = 16,
                      .pauseSeconds = 3,
                      .clearAfter = true,
                      .status = ExitFailure});
}

}  // namespace

void DoorTakeSettings(const DriverSettings& given, int node) {
  DriverSettings& now = DriverSettingsNow();
  for (auto field : {&DriverSettings::Line, &DriverSettings::Telnet, &DriverSettings::Console,
                     &DriverSettings::Charset, &DriverSettings::Keys, &DriverSettings::Log,
                     &DriverSettings::Output}) {
    if (!(given.*field).empty()) now.*field = given.*field;
  }
  LogSetNode(node);
  std::string err;
  // Port 0: nothing is known of the visit yet, so the caller may be on any line.
  if (!LogToFile(now.Log, &err)) FossilNotice("log file " + err + ": the system log only", 0);
}

bool DoorTakeDoor32Line(const Door32Line& line, std::string* err) {
  if (line.commType == 0) return true;
  DriverSettings& now = DriverSettingsNow();
  // What the SysOp set wins over any handle, whether it is any good or not.
  if (now.Line.empty()) {
    if (!line.handleRead) {
      *err = "DOOR32.SYS line 2 is no handle (a descriptor number, or -1)";
      return false;
    }
    now.Line = line.handle == -1 ? "stdio" : "fd:" + std::to_string(line.handle);
    if (!FossilLineUsable(Gateway.PortNumber, err)) {
      *err = "DOOR32.SYS line 2: " + *err;
      return false;
    }
  }
  // On the door's standard input and output the BBS speaks telnet itself.
  bool stdio = line.handleRead && line.handle == -1;
  if (line.commType == 2 && !stdio && now.Telnet.empty()) now.Telnet = "1";
  return true;
}

void DoorStart() {
  ConsoleClearAll();
  std::string why;
  DorinfoResult read = ReadDorinfo(&why);
  if (read != DorinfoResult::Read) DropFileNotice(read, why);
  SetPortFromText(Visit.ComPortText);
  TimeKeeping.ClockStart = RoundedMinuteOfDay();
  if (DoorFossil(FossilInit, 0) != FossilSignature) {
    LogError("no driver for " + Visit.ComPortText + " (FOSSIL_LINE): visit of " +
             CallerNameLogged() + " not started");
    EndWithLocalNotice(
        {.text = "\r\n\r\n                                ATTENTION!\r\n\r\n"
                 "  There is no fossil driver present, or you may not have set it up properly.\r\n"
                 "  This program requires a Fossil driver (ie: X00.SYS) to run.\r\n"
                 "  Install one per instructions provided with Fossil driver and reboot.\r\n\r\n",
         .status = ExitNoDriver});
  }
  // Nobody could type in a local visit without a console: the node would be
  // held for ever.
  if (IsLocal() && !FossilHasConsole()) {
    LogError("local visit of " + CallerNameLogged() + " not started: no console (FOSSIL_CONSOLE)");
    EndWithLocalNotice(
        {.text = "\r\n\r\n  A local visit needs the SysOp's console, and there is none.\r\n"
                 "  Run the door in a terminal, or name one in FOSSIL_CONSOLE.\r\n",
         .status = ExitNoConsole});
  }
  FossilFindCharset(Gateway.PortNumber, AnsiEnabled() == 1);
  FossilChooseOutput(Gateway.PortNumber, AnsiEnabled() == 1, CallerBps());
  LogInfo("visit of " + CallerNameLogged() + " began: drop files in " + Visit.DropFileDir + ", " +
          Visit.ComPortText);
  CheckCarrier();
  DrawStatusLine();
  DoorCls();
}

void ResetDoorLayer() {
  ResetConsole();
  ResetDriverSettings();
  ResetDropFiles();
  ResetGateway();
  ResetOutput();
  ResetTimeKeeping();
  ResetInput();
}
