/*
 * Exercises the drop file layer through real files in the test's own directory: the DOOR.SYS and
 * DOOR32.SYS converters, the DORINFO reader, the configuration reader and the file test.
 * Conversion checks compare the DORINFO file written byte for byte, while the caller name checks
 * go the whole way, from converter to ReadDorinfo to CallerName. The converters take the directory
 * as an argument, but ReadDorinfo takes it from Visit.DropFileDir, so a test that reads back must
 * set that first. Visit is shared state that the name, speed and local mode functions look at, and
 * some tests fill it directly, without a file.
 */
#include "doorio/drop_files.h"

#include <fstream>
#include <vector>

#include "doorio/test_fixture.h"

namespace {

using DropFilesTest = DoorLayerTest;

// A DOOR.SYS of 31 lines (or up to the last one set), LF ended, with the
// given lines set (by number from 1).
void WriteDoorSys(const std::string& path, std::vector<std::pair<int, std::string>> set) {
  std::vector<std::string> lines(31, "x");
  for (auto& [n, text] : set) {
    if (static_cast<size_t>(n) > lines.size()) lines.resize(static_cast<size_t>(n), "x");
    lines[static_cast<size_t>(n - 1)] = text;
  }
  WriteBytes(path, DosLines(lines, "\n"));
}

TEST_F(DropFilesTest, DoorSysConvertsLineByLine) {
  struct Row {
    std::vector<std::pair<int, std::string>> doorSys;
    std::string dorinfo;
  } rows[] = {
      {{{1, "COM0:"},
        {2, "2400"},
        {3, " 8"},
        {10, "JOHN SMITH"},
        {11, "Boston, MA"},
        {15, "30"},
        {19, "45"},
        {20, "GR"}},
       "Nimbulon BBS\r\nSam\r\nSysop\r\nCOM0\r\n0 BAUD,N,8,1\r\n0\r\nJOHN\r\nSMITH\r\n"
       "Boston, MA\r\n1\r\n30\r\n45\r\n"},
      {{{1, "COM2:"}, {2, "14400"}, {3, "8"}, {10, "CHER"}, {20, "7E"}},
       "Nimbulon BBS\r\nSam\r\nSysop\r\nCOM2\r\n14400 BAUD,N,8,1\r\n0\r\nCHER\r\n\r\n"
       "x\r\n0\r\nx\r\nx\r\n"},
      {{{1, "COM1"}, {2, "9600"}, {10, "ANN LEE JONES"}, {20, "gr"}},
       "Nimbulon BBS\r\nSam\r\nSysop\r\nCOM1\r\n9600 BAUD,N,x,1\r\n0\r\nANN\r\nLEE JONES\r\n"
       "x\r\n0\r\nx\r\nx\r\n"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.dorinfo);
    WriteDoorSys("door.sys", r.doorSys);  // found whatever its case
    std::string err;
    ASSERT_TRUE(ConvertDoorSys(dir_, 1, "Sam", "Sysop", "Nimbulon BBS", CallerNames::Real, &err))
        << err;
    EXPECT_EQ(r.dorinfo, ReadBytes("DORINFO1.DEF"));
  }
}

// Only the first blank parts the name, so "Sam Q Sysop" keeps "Q Sysop" together. Further blanks
// at the split belong to neither part: "JOHN  SMITH " gives "SMITH", not " SMITH ".
TEST_F(DropFilesTest, NamesSplitAsTheReaderTakesThemBack) {
  struct Row {
    const char* name;
    const char* first;
    const char* last;
  } rows[] = {
      {"Sam Q Sysop", "Sam", "Q Sysop"},
      {"JOHN  SMITH ", "JOHN", "SMITH"},
      {"  CHER  ", "CHER", ""},
      {"", "", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string first, last;
    SplitName(r.name, &first, &last);
    EXPECT_EQ(r.first, first);
    EXPECT_EQ(r.last, last);
  }
}

// DOOR32.SYS and DOOR.SYS carry a real name and a handle; the SysOp chooses.
TEST_F(DropFilesTest, CallerIsTheRealNameOrTheHandleAsChosen) {
  struct Row {
    const char* name;
    CallerNames names;
    std::string real, handle;
    const char* caller;
  } rows[] = {
      {"real", CallerNames::Real, "JANE DOE", "zed", "Jane Doe"},
      {"handle", CallerNames::Handle, "JANE DOE", "zed", "zed"},
      {"handle of two words", CallerNames::Handle, "JANE DOE", "DARK STAR", "Dark Star"},
      {"no handle: the real name", CallerNames::Handle, "JANE DOE", " ", "Jane Doe"},
      {"no real name: the handle", CallerNames::Real, "", "zed", "zed"},
  };
  // ReadDorinfo looks here for the file the converters write into dir_.
  Visit.DropFileDir = dir_;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string err;
    WriteBytes("DOOR32.SYS",
               DosLines({"2", "-1", "38400", "BBS", "7", r.real, r.handle, "30", "45", "1", "1"}));
    Door32Line line;
    ASSERT_TRUE(ConvertDoor32Sys(dir_, 1, "Sam", "Sysop", "BBS", r.names, &line, &err)) << err;
    ASSERT_EQ(DorinfoResult::Read, ReadDorinfo());
    // The name has passed through NameCase by now: "JANE DOE" is shown as "Jane Doe", but "zed"
    // stays "zed", because a first character is kept and not raised.
    EXPECT_EQ(r.caller, CallerName());
    WriteDoorSys("DOOR.SYS", {{10, r.real}, {36, r.handle}});
    ASSERT_TRUE(ConvertDoorSys(dir_, 1, "Sam", "Sysop", "BBS", r.names, &err)) << err;
    ASSERT_EQ(DorinfoResult::Read, ReadDorinfo());
    EXPECT_EQ(r.caller, CallerName());
  }
  // A DOOR.SYS of 31 lines has no handle: the real name stands in.
  WriteDoorSys("DOOR.SYS", {{10, "JANE DOE"}});
  std::string err;
  ASSERT_TRUE(ConvertDoorSys(dir_, 1, "Sam", "Sysop", "BBS", CallerNames::Handle, &err)) << err;
  ASSERT_EQ(DorinfoResult::Read, ReadDorinfo());
  EXPECT_EQ("Jane Doe", CallerName());
}

TEST_F(DropFilesTest, DoorSysMissingOrShortIsAnError) {
  std::string err;
  EXPECT_FALSE(ConvertDoorSys(dir_, 1, "Sam", "Sysop", "BBS", CallerNames::Real, &err));
  EXPECT_NE(std::string::npos, err.find("DOOR.SYS"));
  // Thirty lines is one short of the least a DOOR.SYS may have, so this holds the limit at its
  // edge.
  std::string thirty;
  for (int i = 0; i < 30; ++i) thirty += "line\r\n";
  WriteBytes("DOOR.SYS", thirty);
  // Emptied so that the text looked for next can only come from the second call.
  err.clear();
  EXPECT_FALSE(ConvertDoorSys(dir_, 1, "Sam", "Sysop", "BBS", CallerNames::Real, &err));
  EXPECT_NE(std::string::npos, err.find("fewer than 31 lines"));
  EXPECT_FALSE(std::filesystem::exists("DORINFO1.DEF"));
}

// Builds a DORINFO file of twelve lines. The blanks around JOHN and 45 and after the city are
// there on purpose: names and minutes must lose them, the city must keep its own. The comma in the
// last name checks that a name line is not cut at commas, as the speed line is.
std::string Dorinfo(const std::string& comPort, const std::string& speed,
                    const std::string& graphics) {
  return "Nimbulon BBS\r\nSAM\r\nSYSOP\r\n" + comPort + "\r\n" + speed +
         "\r\n0\r\n  JOHN \r\nMCDONALD, JR.\r\nBoston, MA \r\n" + graphics + "\r\n30\r\n 45 \r\n";
}

TEST_F(DropFilesTest, DorinfoItemsAndNormalising) {
  Visit.DropFileDir = dir_;
  WriteBytes("dorinfo1.def", Dorinfo("COM3", "0 BAUD,N,8,1", "2"));
  EXPECT_EQ(DorinfoResult::Read, ReadDorinfo());
  EXPECT_EQ("COM3", Visit.ComPortText);
  // Local mode hangs on the port text alone. COM3 with "0 BAUD" is therefore no local visit, even
  // though the speed text reads "     Local".
  EXPECT_EQ(0, IsLocal());
  EXPECT_EQ("     Local", Visit.BaudText);
  EXPECT_EQ("1", Visit.GraphicsFlag);
  // The file says graphics 2, which the reader stores as 1, and that turns ANSI on.
  EXPECT_EQ(1, AnsiEnabled());
  EXPECT_EQ("Boston, MA ", Visit.CallerCity);
  EXPECT_EQ("30", Visit.SecurityText);
  EXPECT_EQ("45", Visit.MinutesLeftText);
  EXPECT_EQ("John Mcdonald, jr.", CallerName());
  EXPECT_EQ("Sam", SysopFirstName());
}

// A caller known by one word is that word, wherever the drop file put it.
TEST_F(DropFilesTest, CallerNameJoinsOnlyNamesThatAreThere) {
  const struct {
    const char* first;
    const char* last;
    const char* name;
    const char* greeting;
  } rows[] = {
      {"JOHN", "SMITH", "John Smith", "John"},
      {"ZAPHOD", "", "Zaphod", "Zaphod"},
      {"", "ZAPHOD", "Zaphod", "Zaphod"},
      {"", "", "", ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.first) + "/" + r.last);
    // The names are set straight into Visit, so this tests the joining alone. A plain join with a
    // blank would give " Zaphod" or "Zaphod " when one part is empty.
    Visit.CallerFirstText = r.first;
    Visit.CallerLastText = r.last;
    EXPECT_EQ(r.name, CallerName());
    EXPECT_EQ(r.greeting, CallerGreetingName());
  }
}

TEST_F(DropFilesTest, DorinfoSpeedAndGraphicsAsWritten) {
  Visit.DropFileDir = dir_;
  // LF line ends are read as well.
  std::string lf;
  // Takes every CR out of the sample, leaving the same twelve lines ended by LF alone.
  for (char c : Dorinfo("COM0", "2400 BAUD,N,8,1", "3")) {
    if (c != '\r') lf.push_back(c);
  }
  WriteBytes("DORINFO1.DEF", lf);
  EXPECT_EQ(DorinfoResult::Read, ReadDorinfo());
  // The speed item ends at the first comma, so "N,8,1" is not part of it.
  EXPECT_EQ("2400 BAUD", Visit.BaudText);
  EXPECT_EQ("3", Visit.GraphicsFlag);
  // Graphics 3 is kept as written, unlike 2, and does not turn ANSI on.
  EXPECT_EQ(0, AnsiEnabled());
  EXPECT_EQ(1, IsLocal());
}

// Leading blanks are skipped and the number ends where the digits do, so "  9600 BAUD" gives 9600.
// Text without a number and a negative speed both give 0, the value for no speed known.
TEST_F(DropFilesTest, CallerSpeedAsTheDropFileGivesIt) {
  struct Row {
    std::string baud;
    long bps;
  } rows[] = {{"2400 BAUD", 2400}, {"19200", 19200}, {"  9600 BAUD", 9600},
              {"     Local", 0},   {"", 0},          {"fast", 0},
              {"-300 BAUD", 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.baud);
    Visit.BaudText = r.baud;
    EXPECT_EQ(r.bps, CallerBps());
  }
}

TEST_F(DropFilesTest, DorinfoMissingEmptyOrShortIsReadAsNothing) {
  Visit.DropFileDir = dir_;
  EXPECT_EQ(DorinfoResult::Missing, ReadDorinfo());
  WriteBytes("DORINFO1.DEF", "");
  // An empty file counts as a missing one and is deleted by the reading, which the next check
  // confirms.
  EXPECT_EQ(DorinfoResult::Missing, ReadDorinfo());
  EXPECT_FALSE(std::filesystem::exists("DORINFO1.DEF"));
  WriteBytes("DORINFO1.DEF", "BBS\r\nSAM\r\nSYSOP\r\nCOM1\r\n");
  EXPECT_EQ(DorinfoResult::Incomplete, ReadDorinfo());
  EXPECT_EQ("COM1", Visit.ComPortText);  // as the fixture set it: nothing was taken
}

// The first character is kept, not raised, so "mcDONALD" becomes "mcdonald". Only A-Z is lowered,
// and the byte 8E passes unchanged. Its literal is split in two because a hex escape takes in
// every hex digit that follows, and the D and A of "DAM" are hex digits.
TEST_F(DropFilesTest, NameCasing) {
  struct Row {
    std::string in, out;
  } rows[] = {{"JOHN", "John"},
              {"mcDONALD", "mcdonald"},
              {"VAN DER BERG", "Van der berg"},
              {"", ""},
              {"\x8e"
               "DAM",
               "\x8e"
               "dam"}};
  for (const Row& r : rows) EXPECT_EQ(r.out, NameCase(r.in)) << r.in;
}

// A single digit is the node itself, except that 0 means 10. A single letter counts on from 11 in
// either case: b is 11 + 1 = 12, Z is 11 + 25 = 36. A sign, a blank, two letters or nothing at all
// tell no node and give 1.
TEST_F(DropFilesTest, NodeOfADorinfoName) {
  struct Row {
    const char* name;
    int node;
  } rows[] = {{"DORINFO3.DEF", 3},  {"dorinfo0.def", 10},  {"DORINFOb.DEF", 12},
              {"DORINFOZ.DEF", 36}, {"DORINFO17.DEF", 17}, {"DORINFO-9.DEF", 1},
              {"DORINFO 9.DEF", 1}, {"DORINFO.DEF", 1},    {"DORINFOAB.DEF", 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.node, DorinfoNodeOfName(r.name));
  }
}

TEST_F(DropFilesTest, FileHasData) {
  EXPECT_FALSE(FileHasData("missing"));
  EXPECT_FALSE(std::filesystem::exists("missing"));
  WriteBytes("empty", "");
  EXPECT_FALSE(FileHasData("empty"));
  EXPECT_FALSE(std::filesystem::exists("empty"));
  WriteBytes("one", "x");
  // The file is made read-only for its owner: the test for data must not depend on being able to
  // write to it.
  std::filesystem::permissions("one", std::filesystem::perms::owner_read);
  EXPECT_TRUE(FileHasData("one"));
  EXPECT_FALSE(FileHasData(""));
  std::filesystem::create_directory("adir");
  EXPECT_FALSE(FileHasData("adir"));
  // A path through a directory that does not exist is simply no data, not an error.
  EXPECT_FALSE(FileHasData("adir/none/x.cfg"));
  // A link to an empty file is no data, and stays a link.
  WriteBytes("adir/shared", "");
  std::filesystem::create_symlink("adir/shared", "link");
  EXPECT_FALSE(FileHasData("link"));
  EXPECT_TRUE(std::filesystem::is_symlink("link"));
  EXPECT_TRUE(std::filesystem::exists("adir/shared"));
}

// Blanks at the ends of a configuration line are part of the value, and empty lines count towards
// the six needed. The short file has five lines, and its error must name the file.
TEST_F(DropFilesTest, ConfigLinesTakenWholeAndSixNeeded) {
  WriteBytes("door.cfg", " /drop dir \r\n My BBS \r\n\r\nSam Sysop\r\n\r\nDORINFO\r\n");
  std::string err;
  ASSERT_TRUE(ReadDoorConfig("door.cfg", &err)) << err;
  EXPECT_EQ(" /drop dir ", Visit.DropFileDir);
  EXPECT_EQ(" My BBS ", BbsName());
  WriteBytes("short.cfg", "a\nb\nc\nd\ne\n");
  EXPECT_FALSE(ReadDoorConfig("short.cfg", &err));
  EXPECT_NE(std::string::npos, err.find("short.cfg"));
}

TEST_F(DropFilesTest, NamesAndBbsNameKeepNoControlCodes) {
  // Every code 0-31 and 127 goes, CP437 letters above 127 stay. (Ctrl-Z
  // ends a DOS text file, CR and LF end its lines.)
  std::string controls;
  // Leaves 29 of the 32 codes, the zero byte among them, which a std::string holds like any other.
  for (int c = 0; c < 32; ++c) {
    if (c != '\n' && c != '\r' && c != 26) controls.push_back(static_cast<char>(c));
  }
  controls.push_back('\x7f');
  WriteBytes("swapola.cfg", "dir\r\nNim" + controls + "bulon\r\n\r\nSam Sysop\r\n\r\n\r\n");
  std::string err;
  ASSERT_TRUE(ReadDoorConfig("swapola.cfg", &err)) << err;
  EXPECT_EQ("Nimbulon", BbsName());
  Visit.DropFileDir = dir_;
  WriteBytes("DORINFO1.DEF",
             "BBS\r\nS\x1b[2JAM\r\nSY\x07SOP\r\nCOM1\r\n2400 BAUD,N,8,1\r\n0\r\n"
             "J\x1b]0;x\x07OHN\r\nSM\x9bITH\x1b\r\nBoston\r\n1\r\n30\r\n60\r\n");
  ReadDorinfo();
  // Only the control codes go, not the printable rest of a sequence: without its ESC, "S\x1b[2JAM"
  // is stored as "S[2JAM", and the name casing then gives "S[2jam".
  EXPECT_EQ("S[2jam", SysopFirstName());
  EXPECT_EQ("SYSOP", Visit.SysopLastText);
  EXPECT_EQ("J]0;xohn Sm\x9bith", CallerName());
}

TEST_F(DropFilesTest, Door32SysConvertsLineByLine) {
  const std::string head = "Nimbulon BBS\r\nSam\r\nSysop\r\n";
  struct Row {
    const char* name;
    std::string door32;
    int node;
    std::string dorinfo;
    int commType, handle;
  } rows[] = {
      {"telnet",
       DosLines({"2", "3", "38400", "Mystic 1.12", "7", "JANE DOE", "jd", "30", "45", "1", "2"}), 1,
       head + "COM1\r\n38400 BAUD,N,8,1\r\n0\r\nJANE\r\nDOE\r\n\r\n1\r\n30\r\n45\r\n", 2, 3},
      {"local, LF ended, no last line end",
       DosLines({"0", "0", "0", "BBS", "1", "SAM SYSOP", "", "255", "600", "0", "1"}, "\n")
           .substr(0, DosLines({"0", "0", "0", "BBS", "1", "SAM SYSOP", "", "255", "600", "0", "1"},
                               "\n")
                              .size() -
                          1),
       2, head + "COM0\r\n0 BAUD,N,8,1\r\n0\r\nSAM\r\nSYSOP\r\n\r\n0\r\n255\r\n600\r\n", 0, -1},
      {"serial, alias for an empty name, Avatar as ANSI",
       DosLines({"1", " 5 ", "2400", "BBS", "1", "", "CHER", "10", "9", "2", "1"}), 1,
       head + "COM1\r\n2400 BAUD,N,8,1\r\n0\r\nCHER\r\n\r\n\r\n1\r\n10\r\n9\r\n", 1, 5},
      {"the door's standard input and output, as hosts that run doors on a pty write it",
       DosLines({"2", "-1", "38400", "BBS", "1", "A B", "", "1", "546", "1", "3"}), 1,
       head + "COM1\r\n38400 BAUD,N,8,1\r\n0\r\nA\r\nB\r\n\r\n1\r\n1\r\n546\r\n", 2, -1},
      {"emulation unknown: no ANSI",
       DosLines({"2", "4", "0", "BBS", "1", "A B", "", "1", "1", "7", "1"}), 1,
       head + "COM1\r\n0 BAUD,N,8,1\r\n0\r\nA\r\nB\r\n\r\n0\r\n1\r\n1\r\n", 2, 4},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    WriteBytes("door32.sys", r.door32);  // found whatever its case
    Door32Line line;
    std::string err;
    ASSERT_TRUE(ConvertDoor32Sys(dir_, r.node, "Sam", "Sysop", "Nimbulon BBS", CallerNames::Real,
                                 &line, &err))
        << err;
    EXPECT_EQ(r.dorinfo, ReadBytes(DorinfoName(r.node)));
    EXPECT_EQ(r.commType, line.commType);
    EXPECT_EQ(r.handle, line.handle);
    // Removed so that a later row cannot pass on a file left by an earlier one.
    std::filesystem::remove(DorinfoName(r.node));
  }
}

TEST_F(DropFilesTest, Door32SysBadOrShortIsAnErrorAndWritesNothing) {
  const std::vector<std::string> good = {"2",  "3",  "38400", "BBS", "7", "JANE DOE",
                                         "jd", "30", "45",    "1",   "2"};
  // Gives the good file with line n, counted from 1, replaced, so each such row has one fault
  // only.
  auto with = [&](int n, const std::string& text) {
    std::vector<std::string> lines = good;
    lines[static_cast<size_t>(n - 1)] = text;
    return DosLines(lines);
  };
  struct Row {
    const char* name;
    std::string door32;  // "-" for none at all
    std::string err;
  } rows[] = {
      {"missing", "-", "DOOR32.SYS: No such file or directory"},
      {"ten lines", DosLines(std::vector<std::string>(good.begin(), good.end() - 1)),
       "door32.sys: fewer than 11 lines"},
      {"comm type not a number", with(1, "two"), "door32.sys: line 1 is no comm type"},
      {"comm type 3", with(1, "3"), "door32.sys: line 1 is no comm type"},
      {"handle not a number", with(2, "x3"), "door32.sys: line 2 is no handle"},
      {"negative handle", with(2, "-2"), "door32.sys: line 2 is no handle"},
      {"huge handle", with(2, "99999999999"), "door32.sys: line 2 is no handle"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // The "missing" row needs the file gone. The others write it anew in small letters, which is
    // why their errors name "door32.sys" while the missing one names "DOOR32.SYS".
    std::filesystem::remove("door32.sys");
    if (r.door32 != "-") WriteBytes("door32.sys", r.door32);
    Door32Line line;
    std::string err;
    EXPECT_FALSE(ConvertDoor32Sys(dir_, 1, "Sam", "Sysop", "BBS", CallerNames::Real, &line, &err));
    EXPECT_NE(std::string::npos, err.find(r.err)) << err;
    EXPECT_FALSE(std::filesystem::exists("DORINFO1.DEF"));
  }
  // A line the SysOp set wins over any handle: it is not even read.
  DriverSettingsNow().Line = "stdio";
  // The first two are handles refused in the table above; with the line set they must pass.
  for (const char* handle : {"x3", "-2", ""}) {
    SCOPED_TRACE(handle);
    WriteBytes("door32.sys", with(2, handle));
    Door32Line line;
    std::string err;
    EXPECT_TRUE(ConvertDoor32Sys(dir_, 1, "Sam", "Sysop", "BBS", CallerNames::Real, &line, &err))
        << err;
    EXPECT_FALSE(line.handleRead);
    std::filesystem::remove("DORINFO1.DEF");
  }
  // Without this the set line would stay in force and the conversion below would skip its handle.
  ResetDriverSettings();
  // A name of 10,000 characters is taken as it is: the reader cuts nothing, the
  // records cut it to their field.
  std::string longName(10000, 'N');
  // The name has no blank, so all of it is the first name.
  WriteBytes("door32.sys", with(6, longName));
  Door32Line line;
  std::string err;
  ASSERT_TRUE(ConvertDoor32Sys(dir_, 1, "Sam", "Sysop", "BBS", CallerNames::Real, &line, &err))
      << err;
  Visit.DropFileDir = dir_;
  EXPECT_EQ(DorinfoResult::Read, ReadDorinfo());
  EXPECT_EQ(longName, Visit.CallerFirstText);
}

}  // namespace
