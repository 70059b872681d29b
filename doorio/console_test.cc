#include "doorio/console.h"

#include <gtest/gtest.h>

#include <string>

#include "doorio/test_fixture.h"
#include "platform/console_screen.h"
#include "platform/screen.h"

namespace {

using ConsoleTest = DoorLayerTest;

std::string Row(int row) { return ScreenRowText(ConsoleScreen, row); }

// The window shows the caller's screen as it changes: the console's own notes
// stay until it does, and a console cleared gets it whole again at once.
TEST_F(ConsoleTest, WindowFollowsTheCallersScreen) {
  Screen caller;
  ScreenReset(&caller);
  ScreenWrite(&caller, "the caller's");
  ConsoleShowCaller(caller);
  EXPECT_EQ(0u, Row(1).find("the caller's "));
  ConsoleNote("\r\nthe console's own");
  ConsoleShowCaller(caller);
  EXPECT_EQ(0u, Row(2).find("the console's own"));
  ConsoleClearAll();
  ConsoleShowCaller(caller);
  EXPECT_EQ(0u, Row(1).find("the caller's "));
  EXPECT_EQ(0, ConsoleScreen.cursorRow);
  EXPECT_EQ(12, ConsoleScreen.cursorCol);
  ConsoleNote("\r\nthe console's own");
  ScreenWrite(&caller, " screen");
  ConsoleShowCaller(caller);
  EXPECT_EQ(0u, Row(1).find("the caller's screen "));
  EXPECT_EQ(std::string(80, ' '), Row(2));
}

}  // namespace
