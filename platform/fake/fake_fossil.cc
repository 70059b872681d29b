/*
 * Answers driver calls from one global state that a test scripts beforehand and inspects
 * afterwards. FossilCall logs each request, then serves a key, collects a sent byte or draws a
 * console byte on ConsoleScreen. FossilWaitForInput moves the fake clock instead of sleeping and
 * then releases the caller's later keys. The state outlives a test, so FakeFossilReset has to run
 * before the next one; it leaves the clock alone.
 */
#include "platform/fake/fake_fossil.h"

#include <unistd.h>

#include <cstdio>

#include "platform/console_screen.h"
#include "platform/fake/exit_guard.h"
#include "platform/fake/fake_clock.h"
#include "platform/fossil.h"
#include "platform/log.h"
#include "platform/screen.h"

FakeFossilState FakeFossil;

namespace {

// _exit skips the atexit handlers, so the exit guard cannot replace the status that tells a
// missing caller key (98) from a missing console key (97).
[[noreturn]] void NoScriptedKey(const char* what, int status) {
  std::fprintf(stderr, "fake driver: no %s key scripted\n", what);
  std::fflush(stderr);
  _exit(status);
}

}  // namespace

void FakeFossilReset() {
  FakeExitGuardInstall();
  FakeFossil = FakeFossilState{};
  // ConsoleScreen lies outside FakeFossilState, so the fresh state above does not clear it.
  ScreenReset(&ConsoleScreen);
}

std::vector<FossilRecord> FakeFossilCallsOf(int function) {
  std::vector<FossilRecord> out;
  for (const FossilRecord& r : FakeFossil.Calls) {
    if (r.function == function) out.push_back(r);
  }
  return out;
}

uint16_t FossilCall(int function, int argument, int16_t port) {
  // Recorded before the switch, so refused transmits and unknown functions appear in the log too.
  FakeFossil.Calls.push_back({function, argument, port});
  switch (function) {
    case FossilTransmitWait:
      FakeFossil.CallerReceived.push_back(static_cast<char>(argument));
      return 1;
    case FossilReceiveWait: {
      if (FakeFossil.CallerKeys.empty()) NoScriptedKey("caller", 98);
      unsigned char c = FakeFossil.CallerKeys.front();
      FakeFossil.CallerKeys.pop_front();
      return c;
    }
    case FossilStatus:
      return FakeFossil.Carrier ? FossilCarrier : 0;
    case FossilInit:
      return FakeFossil.InitResult;
    case FossilDeinit:
      return 0;
    case FossilTransmitNoWait:
      // A refused byte is not collected. With RefuseTransmits at 2, two calls return 0 and the
      // third stores its byte.
      if (FakeFossil.RefuseTransmits > 0) {
        --FakeFossil.RefuseTransmits;
        return 0;
      }
      FakeFossil.CallerReceived.push_back(static_cast<char>(argument));
      return 1;
    case FossilPeek:
      return FakeFossil.CallerKeys.empty() ? FossilNothing : FakeFossil.CallerKeys.front();
    case FossilKeyTest:
      return FakeFossil.ConsoleKeys.empty() ? FossilNothing : FakeFossil.ConsoleKeys.front();
    case FossilKeyWait: {
      if (FakeFossil.ConsoleKeys.empty()) NoScriptedKey("console", 97);
      uint16_t k = FakeFossil.ConsoleKeys.front();
      FakeFossil.ConsoleKeys.pop_front();
      return k;
    }
    case FossilScreenWrite:
      FakeFossil.ConsoleWritten.push_back(static_cast<char>(argument));
      AnsiPut(&FakeFossil.ConsoleAnsi, &ConsoleScreen, static_cast<unsigned char>(argument));
      return 0;
    default:
      return 0;
  }
}

void FossilFlush() {}

// Nobody types while a test's keys are all used up: the wait takes its whole
// time, on the fake clock, and the keys scripted for later arrive at its end.
void FossilWaitForInput(int16_t, int timeoutMs) {
  // A key waiting on either side ends the wait at once: no time passes, Waits stays as it was and
  // CallerKeysLater is kept for a later wait.
  if (!FakeFossil.CallerKeys.empty() || !FakeFossil.ConsoleKeys.empty()) return;
  ++FakeFossil.Waits;
  FakeClockAdvance(timeoutMs / 1000.0);
  FakeFossil.CallerKeys.insert(FakeFossil.CallerKeys.end(), FakeFossil.CallerKeysLater.begin(),
                               FakeFossil.CallerKeysLater.end());
  // Without this the same keys would arrive again at the next wait.
  FakeFossil.CallerKeysLater.clear();
}

// No console terminal here: the notice goes to standard error, where death
// tests read it.
void FossilLocalNotice(const std::string& plain, int16_t port) {
  FakeFossil.NoticePort = port;
  std::fputs(plain.c_str(), stderr);
  std::fflush(stderr);
}

bool FossilHasConsole() { return FakeFossil.HasConsole; }

bool FossilLineUsable(int16_t, std::string*) { return true; }

void FossilNotice(const std::string& text, int16_t) { LogError(text); }

void FossilFindCharset(int16_t, bool) {}

void FossilChooseOutput(int16_t, bool, long) {}

void FossilShutdown() {}

int FossilShell() {
  ++FakeFossil.Shells;
  return 0;
}

void FossilEndProgram() {}
