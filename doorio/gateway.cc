#include "doorio/gateway.h"

#include <cstdio>
#include <cstdlib>

#include "doorio/console.h"
#include "doorio/drop_files.h"
#include "platform/clock.h"
#include "platform/fossil.h"
#include "platform/log.h"

GatewayState Gateway;

namespace {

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

}  // namespace

void ResetGateway() { Gateway = GatewayState{}; }

uint16_t DoorFossil(int function, int argument) {
  return FossilCall(function, argument, Gateway.PortNumber);
}

void SetPortFromText(const std::string& comPort) {
  // Exact and case-sensitive: "COM1:" or "com1" leave the port as it was.
  if (comPort == "COM0") Gateway.PortNumber = -1;
  if (comPort == "COM1") Gateway.PortNumber = 0;
  if (comPort == "COM2") Gateway.PortNumber = 1;
  if (comPort == "COM3") Gateway.PortNumber = 2;
  if (comPort == "COM4") Gateway.PortNumber = 3;
}

int IsLocal() { return Visit.ComPortText == "COM0" ? 1 : 0; }

ExitStatus VisitExitStatus(VisitEnd why) {
  switch (why) {
    case VisitEnd::Orderly:
    case VisitEnd::SentBack:
    case VisitEnd::OutOfTime:
    case VisitEnd::Inactivity:
      return ExitOrderly;
    case VisitEnd::CarrierLost:
    case VisitEnd::DeadLine:
      break;
  }
  return ExitCarrierLost;
}

void ExitDoor(ExitStatus status) {
  FossilEndProgram();
  std::fflush(stdout);
  std::exit(status);
}

void EndWithLocalNotice(const LocalNotice& notice) {
  ConsoleNotice(notice.text, notice.row, notice.col);
  std::string plain;
  for (char c : notice.text) {
    if (c != '\r') plain.push_back(c);
  }
  if (plain.empty() || plain.back() != '\n') plain.push_back('\n');
  FossilLocalNotice(plain, Gateway.PortNumber);
  DoorPause(notice.pauseSeconds);
  if (notice.clearAfter) ConsoleClearAll();
  ExitDoor(notice.status);
}

// The driver holds output back for speed; a pause must not hide it.
void DoorPause(int seconds) {
  FossilFlush();
  ClockPause(seconds);
}

void LogVisitEnd(VisitEnd why) {
  LogInfo("visit of " + CallerNameLogged() + " ended: " + EndText(why));
}

// A local visit's carrier is its console (the driver's 03h on port -1).
void CheckCarrier() {
  if ((DoorFossil(FossilStatus, 0) & FossilCarrier) != 0) return;
  CarrierLost();
}

void CarrierLost(VisitEnd why) {
  LogVisitEnd(why);
  // The caller is gone: nothing more is sent, the driver is left as it is.
  EndWithLocalNotice(
      {.text = "\r\n\r\n                    Carrier lost -- Returning to the BBS.\r\n",
       .pauseSeconds = 2,
       .clearAfter = true,
       .status = VisitExitStatus(why)});
}
