#pragma once
// The door layer's unit-test fixture: a fresh temporary directory, every
// program-wide state back to its start, the fake driver and clock reset, and a
// remote ANSI caller on COM1 with 60 minutes, started at noon.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "doorio/doorio.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_fossil.h"
#include "platform/fossil.h"
#include "platform/screen.h"

class DoorioTest : public testing::Test {
 protected:
  void SetUp() override {
    oldCwd_ = std::filesystem::current_path();
    char tmpl[] = "/tmp/doorio_test_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    dir_ = tmpl;
    std::filesystem::current_path(dir_);
    ResetDropFiles();
    ResetGateway();
    ResetOutput();
    ResetInput();
    ResetSysopKeys();
    FakeFossilReset();
    FakeClockReset();
    ComPortText = "COM1";
    GraphicsFlag = "1";
    MinutesLeftText = "60";
    CallerFirstText = "JOHN";
    CallerLastText = "SMITH";
    SysopFirstText = "SAM";
    BaudText = "2400 BAUD";
    BbsNameText = "Nimbulon BBS";
    ClockStart = RoundedMinuteOfDay();
    TimeLeft = 60;
  }
  void TearDown() override {
    std::filesystem::current_path(oldCwd_);
    std::filesystem::remove_all(dir_);
  }
  std::string dir_;
  std::filesystem::path oldCwd_;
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
  for (char c : keys) FakeCallerKeys.push_back(static_cast<unsigned char>(c));
}

/// At exit (inside an EXPECT_EXIT child): what the caller received (printable
/// bytes, others as '.'), whether the driver was released, console rows 1-25,
/// so that the death test's pattern can match them on standard error.
inline void DumpAtExit() {
  std::string caller;
  for (char c : FakeCallerReceived) caller.push_back(c >= 32 && c < 127 ? c : '.');
  std::fprintf(stderr, "caller=[%s]\n", caller.c_str());
  std::fprintf(stderr, "deinit=%zu\n", FakeFossilCallsOf(FossilDeinit).size());
  std::fprintf(stderr, "seconds=%d\n", static_cast<int>(FakeSeconds));
  for (int row = 1; row <= ScreenRows; ++row) {
    std::fprintf(stderr, "row%d=[%s]\n", row, ScreenRowText(ConsoleScreen, row).c_str());
  }
  std::fprintf(stderr, "waits=%d\n", FakeWaits);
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
