/*
 * Brings the door layer up against a fake driver and a fake clock, and checks what a visit starts
 * with or how it is refused. The settings tests call DoorTakeDoor32Line and DoorTakeSettings
 * directly. The start tests point Visit at the temporary directory, put a DORINFO1.DEF there where
 * the case has one, and call DoorStart. Starts that end the program run in a child process, so
 * they are judged by its exit code and the text it prints.
 */
#include "doorio/door_layer.h"

#include "doorio/test_fixture.h"
#include "platform/console_screen.h"

namespace {

using DoorLayerStartTest = DoorLayerTest;

void WriteDorinfo(const std::string& comPort) {
  WriteBytes("DORINFO1.DEF", DosLines({"Nimbulon BBS", "SAM", "SYSOP", comPort, "2400 BAUD,N,8,1",
                                       "0", "JOHN", "SMITH", "Boston", "1", "30", "60"}));
}

// A setting is filled in only while it is empty, and line and telnet are decided apart: with fd:5
// set, comm type 2 still turns telnet on. An unreadable handle passes when a line is set, because
// the handle is then not needed.
TEST_F(DoorLayerStartTest, Door32LineGivesWayToTheSysopsSettings) {
  struct Row {
    const char* name;
    int commType, handle;
    bool handleRead;
    std::string line, telnet;  // the SysOp's, before
    std::string lineAfter, telnetAfter;
  } rows[] = {
      {"local: nothing", 0, -1, true, "", "", "", ""},
      {"telnet socket", 2, 3, true, "", "", "fd:3", "1"},
      {"serial descriptor", 1, 4, true, "", "", "fd:4", ""},
      {"handle -1: standard I/O, no telnet", 2, -1, true, "", "", "stdio", ""},
      {"the SysOp's line wins, telnet from the comm type", 2, 3, true, "fd:5", "", "fd:5", "1"},
      {"the SysOp's line wins over a bad handle", 2, -1, false, "stdio", "", "stdio", "1"},
      {"the SysOp's telnet wins", 2, 3, true, "", "0", "fd:3", "0"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ResetDriverSettings();
    DriverSettingsNow().Line = r.line;
    DriverSettingsNow().Telnet = r.telnet;
    Door32Line line;
    line.commType = r.commType;
    line.handle = r.handle;
    line.handleRead = r.handleRead;
    std::string err;
    EXPECT_TRUE(DoorTakeDoor32Line(line, &err)) << err;
    EXPECT_EQ(r.lineAfter, DriverSettingsNow().Line);
    EXPECT_EQ(r.telnetAfter, DriverSettingsNow().Telnet);
  }
}

TEST_F(DoorLayerStartTest, CommandLineSettingsWinOverTheVariables) {
  setenv("FOSSIL_LINE", "fd:7", 1);
  setenv("FOSSIL_CHARSET", "utf-8", 1);
  ResetDriverSettings();
  setenv("FOSSIL_OUTPUT", "exact", 1);
  DriverSettings given;
  given.Line = "stdio";
  given.Output = "compact";
  DoorTakeSettings(given, 3);
  // Cleared before the checks, so the charset can only come from settings already taken, and later
  // tests in this process do not inherit the variables.
  unsetenv("FOSSIL_LINE");
  unsetenv("FOSSIL_CHARSET");
  unsetenv("FOSSIL_OUTPUT");
  EXPECT_EQ("stdio", DriverSettingsNow().Line);
  EXPECT_EQ("compact", DriverSettingsNow().Output);
  EXPECT_EQ("utf-8", DriverSettingsNow().Charset);  // read once: the variable as it was
}

TEST_F(DoorLayerStartTest, StartUsesTheDropFilePortOnEveryCall) {
  ResetDropFiles();
  Visit.DropFileDir = dir_;
  Visit.BbsNameText = "Nimbulon BBS";
  WriteDorinfo("COM3");
  DoorStart();
  ASSERT_FALSE(FakeFossil.Calls.empty());
  // COM3 becomes port 2, as ports count from 0. The driver's initialisation has to be the first
  // call, before anything is sent.
  EXPECT_EQ((FossilRecord{0x04, 0, 2}), FakeFossil.Calls[0]);
  for (const FossilRecord& r : FakeFossil.Calls) EXPECT_EQ(2, r.port);
  EXPECT_EQ(720, TimeKeeping.ClockStart);
  // The clear screen is all the caller gets; the status rows go to the console alone.
  EXPECT_EQ("\x1b[2J\x1b[H", FakeFossil.CallerReceived);
  EXPECT_EQ(0, ScreenRowText(ConsoleScreen, 24).find(" John Smith "));
}

TEST_F(DoorLayerStartTest, NoDriverShowsAttentionAndDrawsNothing) {
  ResetDropFiles();
  Visit.DropFileDir = dir_;
  WriteDorinfo("COM1");
  FakeFossil.InitResult = 0;
  // The exit handler is registered inside the statement, so it runs in the child, whose screen and
  // counters the parent cannot see.
  EXPECT_EXIT(
      {
        std::atexit(DumpAtExit);
        DoorStart();
      },
      testing::ExitedWithCode(ExitNoDriver),
      "\n\n                                ATTENTION!\n\n  There is no fossil driver present, or "
      "you may not have set it up properly.\n.*caller=\\[\\]\ndeinit=0\n.*row24=\\[ +\\]");
}

// The fake still answers initialisation, so DoorStart gets past the driver check and stops at
// CheckCarrier.
TEST_F(DoorLayerStartTest, CarrierLostAtStartEndsAfterDriverCheck) {
  ResetDropFiles();
  Visit.DropFileDir = dir_;
  WriteDorinfo("COM2");
  FakeFossil.Carrier = false;
  EXPECT_EXIT(DoorStart(), testing::ExitedWithCode(ExitCarrierLost),
              "Carrier lost -- Returning to the BBS.");
}

// The starting minute is rounded, so that a visit begun late in a minute keeps
// the minutes its drop file gave.
TEST_F(DoorLayerStartTest, StartMinuteIsTheNearestWholeMinute) {
  struct Row {
    double seconds;
    int start;
  } rows[] = {
      {43229, 720},  // 12:00:29
      {43230, 720},  // the half minute goes to the even one
      {43240, 721},  // 12:00:40
      {43290, 722},  // 721.5 to the even 722
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.seconds);
    FakeFossilReset();
    ResetInput();
    ResetDropFiles();
    // Set after ResetDropFiles, which empties the whole of Visit.
    Visit.DropFileDir = dir_;
    WriteDorinfo("COM1");
    FakeSeconds = r.seconds;
    DoorStart();
    EXPECT_EQ(r.start, TimeKeeping.ClockStart);
    // 43240 seconds starts the visit at minute 721, which is 20 seconds ahead of the clock, and
    // the full 60 minutes must still show.
    EXPECT_EQ(60, TimeKeeping.TimeLeft);
    EXPECT_EQ(" Time left: 60  ", ScreenRowText(ConsoleScreen, 25).substr(0, 16));
  }
}

// The whole console at the end: the eight lines of the notice and nothing
// else, shown without a pause.
TEST_F(DoorLayerStartTest, NoDriverNoticeIsTheWholeConsoleAtOnce) {
  ResetDropFiles();
  Visit.DropFileDir = dir_;
  WriteDorinfo("COM1");
  FakeFossil.InitResult = 0;
  std::string lines[ScreenRows] = {
      "",
      "",
      std::string(32, ' ') + "ATTENTION!",
      "",
      "  There is no fossil driver present, or you may not have set it up properly.",
      "  This program requires a Fossil driver (ie: X00.SYS) to run.",
      "  Install one per instructions provided with Fossil driver and reboot.",
  };
  std::string screen;
  for (int row = 1; row <= ScreenRows; ++row) {
    // Rows without a text are empty strings; padded to full width, they make leftovers anywhere on
    // the screen fail the match.
    std::string text = lines[row - 1];
    text.resize(ScreenCols, ' ');
    screen += "row" + std::to_string(row) + "=\\[" + Quoted(text) + "\\]\n";
  }
  EXPECT_EXIT(
      {
        std::atexit(DumpAtExit);
        DoorStart();
      },
      testing::ExitedWithCode(ExitNoDriver), "caller=\\[\\]\ndeinit=0\nseconds=43200\n" + screen);
}

// An empty file counts as missing because FileHasData deletes it; four lines out of twelve count
// as incomplete. The row without a file must stay first, since files written by later rows remain
// in the directory. The clock ends at 43203, the noon start of 43200 plus the notice's
// three-second pause.
TEST_F(DoorLayerStartTest, DropFileMissingEmptyOrShortEndsWithItsNotice) {
  struct Row {
    const char* dorinfo;  // nullptr: none
    const char* notice;
  } rows[] = {
      {nullptr, "Could not find Dorinfo1.def.  Exiting back to BBS!"},
      {"", "Could not find Dorinfo1.def.  Exiting back to BBS!"},
      {"BBS\r\nSAM\r\nSYSOP\r\nCOM1\r\n", "Dorinfo1.def is incomplete.  Exiting back to BBS!"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.notice);
    Visit.DropFileDir = dir_;
    if (r.dorinfo != nullptr) WriteBytes("DORINFO1.DEF", r.dorinfo);
    EXPECT_EXIT(
        {
          std::atexit(DumpAtExit);
          DoorStart();
        },
        testing::ExitedWithCode(ExitFailure),
        std::string(r.notice) + "\ncaller=\\[\\]\ndeinit=0\nseconds=43203\n");
  }
}

// The driver answers here, so the later console check is what ends the visit, with its own exit
// code.
TEST_F(DoorLayerStartTest, LocalVisitWithoutAConsoleEndsAtStart) {
  Visit.DropFileDir = dir_;
  WriteDorinfo("COM0");
  FakeFossil.HasConsole = false;
  EXPECT_EXIT(DoorStart(), testing::ExitedWithCode(ExitNoConsole),
              "A local visit needs the SysOp's console, and there is none.");
}

}  // namespace
