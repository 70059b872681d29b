#include "platform/fake/fake_fossil.h"

#include <unistd.h>

#include <cstdio>

#include "platform/console_screen.h"
#include "platform/fake/exit_guard.h"
#include "platform/fake/fake_clock.h"
#include "platform/fossil.h"
#include "platform/log.h"
#include "platform/screen.h"

std::vector<FossilRecord> FakeFossilCalls;
std::deque<unsigned char> FakeCallerKeys;
std::deque<uint16_t> FakeConsoleKeys;
std::string FakeCallerReceived;
std::string FakeConsoleWritten;
bool FakeCarrier = true;
uint16_t FakeInitResult = FossilSignature;
int FakeRefuseTransmits = 0;
AnsiState FakeConsoleAnsi;
bool FakeHasConsole = true;
int FakeNoticePort = 0;
int FakeWaits = 0;
std::deque<unsigned char> FakeCallerKeysLater;
int FakeShells = 0;

namespace {

[[noreturn]] void NoScriptedKey(const char* what, int status) {
  std::fprintf(stderr, "fake driver: no %s key scripted\n", what);
  std::fflush(stderr);
  _exit(status);
}

}  // namespace

void FakeFossilReset() {
  FakeExitGuardInstall();
  FakeFossilCalls.clear();
  FakeCallerKeys.clear();
  FakeConsoleKeys.clear();
  FakeCallerReceived.clear();
  FakeConsoleWritten.clear();
  FakeCarrier = true;
  FakeInitResult = FossilSignature;
  FakeRefuseTransmits = 0;
  AnsiReset(&FakeConsoleAnsi);
  FakeHasConsole = true;
  FakeNoticePort = 0;
  FakeWaits = 0;
  FakeCallerKeysLater.clear();
  FakeShells = 0;
  ScreenReset(&ConsoleScreen);
}

std::vector<FossilRecord> FakeFossilCallsOf(int function) {
  std::vector<FossilRecord> out;
  for (const FossilRecord& r : FakeFossilCalls) {
    if (r.function == function) out.push_back(r);
  }
  return out;
}

uint16_t FossilCall(int function, int argument, int16_t port) {
  FakeFossilCalls.push_back({function, argument, port});
  switch (function) {
    case FossilTransmitWait:
      FakeCallerReceived.push_back(static_cast<char>(argument));
      return 1;
    case FossilReceiveWait: {
      if (FakeCallerKeys.empty()) NoScriptedKey("caller", 98);
      unsigned char c = FakeCallerKeys.front();
      FakeCallerKeys.pop_front();
      return c;
    }
    case FossilStatus:
      return FakeCarrier ? FossilCarrier : 0;
    case FossilInit:
      return FakeInitResult;
    case FossilDeinit:
      return 0;
    case FossilTransmitNoWait:
      if (FakeRefuseTransmits > 0) {
        --FakeRefuseTransmits;
        return 0;
      }
      FakeCallerReceived.push_back(static_cast<char>(argument));
      return 1;
    case FossilPeek:
      return FakeCallerKeys.empty() ? FossilNothing : FakeCallerKeys.front();
    case FossilKeyTest:
      return FakeConsoleKeys.empty() ? FossilNothing : FakeConsoleKeys.front();
    case FossilKeyWait: {
      if (FakeConsoleKeys.empty()) NoScriptedKey("console", 97);
      uint16_t k = FakeConsoleKeys.front();
      FakeConsoleKeys.pop_front();
      return k;
    }
    case FossilScreenWrite:
      FakeConsoleWritten.push_back(static_cast<char>(argument));
      AnsiPut(&FakeConsoleAnsi, &ConsoleScreen, static_cast<unsigned char>(argument));
      return 0;
    default:
      return 0;
  }
}

void FossilFlush() {}

// Nobody types while a test's keys are all used up: the wait takes its whole
// time, on the fake clock, and the keys scripted for later arrive at its end.
void FossilWaitForInput(int16_t, int timeoutMs) {
  if (!FakeCallerKeys.empty() || !FakeConsoleKeys.empty()) return;
  ++FakeWaits;
  FakeClockAdvance(timeoutMs / 1000.0);
  FakeCallerKeys.insert(FakeCallerKeys.end(), FakeCallerKeysLater.begin(),
                        FakeCallerKeysLater.end());
  FakeCallerKeysLater.clear();
}

// No console terminal here: the notice goes to standard error, where death
// tests read it.
void FossilLocalNotice(const std::string& plain, int16_t port) {
  FakeNoticePort = port;
  std::fputs(plain.c_str(), stderr);
  std::fflush(stderr);
}

bool FossilHasConsole() { return FakeHasConsole; }

bool FossilLineUsable(int16_t, std::string*) { return true; }

void FossilNotice(const std::string& text, int16_t) { LogError(text); }

void FossilFindCharset(int16_t, bool) {}

void FossilChooseOutput(int16_t, bool, long) {}

void FossilShutdown() {}

int FossilShell() {
  ++FakeShells;
  return 0;
}

void FossilEndProgram() {}
