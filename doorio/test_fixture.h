#pragma once
// The door layer's unit-test fixture: a fresh temporary directory, every
// state of the door layer back to its start, the fake driver, clock and log
// reset, and a remote ANSI caller, John Smith, on COM1 with 60 minutes, started
// at noon.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "doorio/doorio.h"
#include "platform/console_screen.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_fossil.h"
#include "platform/fake/fake_log.h"
#include "platform/fake/temp_dir_test.h"
#include "platform/fossil.h"
#include "platform/screen.h"

class DoorLayerTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ResetDoorLayer();
    FakeFossilReset();
    FakeClockReset();
    FakeLogReset();
    Visit.ComPortText = "COM1";
    SetPortFromText(Visit.ComPortText);
    Visit.GraphicsFlag = "1";
    Visit.MinutesLeftText = "60";
    Visit.CallerFirstText = "JOHN";
    Visit.CallerLastText = "SMITH";
    Visit.SysopFirstText = "SAM";
    Visit.BaudText = "2400 BAUD";
    Visit.BbsNameText = "Nimbulon BBS";
    TimeKeeping.ClockStart = RoundedMinuteOfDay();
    TimeKeeping.TimeLeft = 60;
  }
};

/// Only the arguments of the calls of one function, as text.
inline std::string ArgsOf(int function) {
  std::string out;
  for (const FossilRecord& r : FakeFossilCallsOf(function))
    out.push_back(static_cast<char>(r.argument));
  return out;
}

/// Caller keys to come, as one text.
inline void CallerTypes(const std::string& keys) {
  for (char c : keys) FakeFossil.CallerKeys.push_back(static_cast<unsigned char>(c));
}

/// At exit (inside an EXPECT_EXIT child): what the caller received (printable
/// bytes, others as '.'), whether the driver was released, console rows 1-25,
/// so that the death test's pattern can match them on standard error.
inline void DumpAtExit() {
  std::string caller;
  for (char c : FakeFossil.CallerReceived) caller.push_back(c >= 32 && c < 127 ? c : '.');
  std::fprintf(stderr, "caller=[%s]\n", caller.c_str());
  std::fprintf(stderr, "deinit=%zu\n", FakeFossilCallsOf(FossilDeinit).size());
  std::fprintf(stderr, "seconds=%d\n", static_cast<int>(FakeSeconds));
  for (int row = 1; row <= ScreenRows; ++row) {
    std::fprintf(stderr, "row%d=[%s]\n", row, ScreenRowText(ConsoleScreen, row).c_str());
  }
  std::fprintf(stderr, "waits=%d\n", FakeFossil.Waits);
}

/// Bytes as DumpAtExit shows them: printable ones kept, others as '.'.
inline std::string Printable(const std::string& bytes) {
  std::string out;
  for (char c : bytes) out.push_back(c >= 32 && c < 127 ? c : '.');
  return out;
}

/// `text` as a death test's pattern that matches exactly that text.
inline std::string Quoted(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (std::string_view(".[]()*+?{}|^$\\").find(c) != std::string_view::npos) out.push_back('\\');
    out.push_back(c);
  }
  return out;
}
