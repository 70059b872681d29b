#pragma once
// The fixture of the whole-program door tests: a temporary directory, a visit,
// the door run, and at the end no sanitizer report from the door.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/file_names.h"
#include "tests/harness/harness.h"

/// Passes the door's introduction (Enter) and waits for the main menu.
inline void ToMainMenu(Program* p) {
  ASSERT_TRUE(WaitCaller(p, PressEnter)) << EmulatorText(p->caller);
  SendCaller(p, "\r");
  ASSERT_TRUE(WaitCaller(p, MenuFooter)) << EmulatorText(p->caller);
}

/// Once the main menu shows, posts an ad whose name is typed as `typed`, with
/// `firstLine` as its first line of description and the rest left empty,
/// saves it and waits for the main menu again.
inline void PostAd(Program* p, const std::string& typed, const std::string& firstLine = "") {
  ASSERT_TRUE(WaitCaller(p, MenuFooter)) << EmulatorText(p->caller);
  SendCaller(p, "p");
  ASSERT_TRUE(WaitCaller(p, "Name of Item [58]: ")) << EmulatorText(p->caller);
  SendCaller(p, typed + "\r" + firstLine + "\r\r\r\r");
  ASSERT_TRUE(WaitCaller(p, "(Y/n)? ")) << EmulatorText(p->caller);
  SendCaller(p, "y");
  ASSERT_TRUE(WaitCaller(p, MenuFooter)) << EmulatorText(p->caller);
}

class DoorProgramTest : public testing::Test {
 protected:
  TempDir dir;
  Visit visit;
  Program door;

  void SetUp() override { TempDirMake(&dir); }

  void TearDown() override {
    Pump(&door, 0);
    Stop(&door);
    // A sanitizer report on the door's standard error is a fault of its own.
    EXPECT_EQ("", SanitizerReport(door));
    TempDirRemove(&dir);
  }

  /// Writes the set-up files of `visit` and starts the door on them.
  void Start(const std::vector<std::string>& env = {}) {
    WriteDoorSetup(dir.path, visit);
    StartDoor(&door, dir.path, env);
  }

  /// Passes the introduction to the main menu.
  void ToMenu() { ToMainMenu(&door); }

  /// The item file of the test's directory, as it stands.
  std::string ItemFileBytes() { return ReadBytes(dir.path + "/" + ItemFileName); }
  /// Writes the item file of the test's directory.
  void WriteItemFile(const std::string& bytes) { WriteBytes(dir.path + "/" + ItemFileName, bytes); }

  /// Row `row` (1-based) of the caller's screen.
  std::string Row(int row) { return EmulatorRow(door.caller, row); }

  /// Waits until the caller's screen shows `text` at the start of `row`.
  bool RowStarts(int row, const std::string& text, int ms = 5000) {
    for (int waited = 0; waited <= ms; waited += 50) {
      if (Row(row).rfind(text, 0) == 0) return true;
      Pump(&door, 50);
    }
    ADD_FAILURE() << "row " << row << " is \"" << Row(row) << "\", not \"" << text << "\"";
    return false;
  }

  /// Waits until the caller's screen shows the main menu.
  bool AtMenu() { return WaitCaller(&door, MenuFooter); }

  /// Waits for the main menu, quits ("q") and expects the door's orderly end.
  void QuitAtMenu() {
    ASSERT_TRUE(AtMenu());
    SendCaller(&door, "q");
    ASSERT_TRUE(WaitExit(&door));
    EXPECT_EQ(0, door.exitStatus);
    EXPECT_EQ("", SanitizerReport(door));
  }
};
