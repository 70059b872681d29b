#include "doorio/drop_files.h"

#include <fstream>
#include <vector>

#include "doorio/test_fixture.h"

namespace {

using DropFilesTest = DoorioTest;

void WriteText(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A DOOR.SYS of 31 lines, LF ended, with the given lines set (by number from 1).
void WriteDoorSys(const std::string& path, std::vector<std::pair<int, std::string>> set) {
  std::vector<std::string> lines(31, "x");
  for (auto& [n, text] : set) lines[static_cast<size_t>(n - 1)] = text;
  std::string bytes;
  for (const std::string& l : lines) bytes += l + "\n";
  WriteText(path, bytes);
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
       "Nimbulon BBS\r\nSam \r\nSysop\r\nCOM0\r\n0 BAUD,N,8,1\r\n0\r\nJOHN \r\nSMITH\r\n"
       "Boston, MA\r\n1\r\n30\r\n45\r\n"},
      {{{1, "COM2:"}, {2, "14400"}, {3, "8"}, {10, "CHER"}, {20, "7E"}},
       "Nimbulon BBS\r\nSam \r\nSysop\r\nCOM2\r\n14400 BAUD,N,8,1\r\n0\r\n\r\nCHER\r\n"
       "x\r\n0\r\nx\r\nx\r\n"},
      {{{1, "COM1"}, {2, "9600"}, {10, "ANN LEE JONES"}, {20, "gr"}},
       "Nimbulon BBS\r\nSam \r\nSysop\r\nCOM1\r\n9600 BAUD,N,x,1\r\n0\r\nANN \r\nLEE JONES\r\n"
       "x\r\n0\r\nx\r\nx\r\n"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.dorinfo);
    WriteDoorSys("door.sys", r.doorSys);  // found whatever its case
    std::string err;
    ASSERT_TRUE(ConvertDoorSys(dir_, "Sam ", "Sysop", "Nimbulon BBS", &err)) << err;
    EXPECT_EQ(r.dorinfo, ReadText("DORINFO1.DEF"));
  }
}

TEST_F(DropFilesTest, DoorSysMissingOrShortIsAnError) {
  std::string err;
  EXPECT_FALSE(ConvertDoorSys(dir_, "Sam ", "Sysop", "BBS", &err));
  EXPECT_NE(std::string::npos, err.find("DOOR.SYS"));
  std::string thirty;
  for (int i = 0; i < 30; ++i) thirty += "line\r\n";
  WriteText("DOOR.SYS", thirty);
  err.clear();
  EXPECT_FALSE(ConvertDoorSys(dir_, "Sam ", "Sysop", "BBS", &err));
  EXPECT_NE(std::string::npos, err.find("fewer than 31 lines"));
  EXPECT_FALSE(std::filesystem::exists("DORINFO1.DEF"));
}

std::string Dorinfo(const std::string& comPort, const std::string& speed,
                    const std::string& graphics) {
  return "Nimbulon BBS\r\nSAM\r\nSYSOP\r\n" + comPort + "\r\n" + speed +
         "\r\n0\r\n  JOHN \r\nMCDONALD, JR.\r\nBoston, MA \r\n" + graphics + "\r\n30\r\n 45 \r\n";
}

TEST_F(DropFilesTest, DorinfoItemsAndNormalising) {
  DropFileDir = dir_;
  WriteText("dorinfo1.def", Dorinfo("COM3", "0 BAUD,N,8,1", "2"));
  ReadDorinfo();
  EXPECT_EQ("COM3", ComPortText);
  EXPECT_EQ(2, PortNumber);
  EXPECT_EQ(0, IsLocal());
  EXPECT_EQ("     Local", BaudText);
  EXPECT_EQ("1", GraphicsFlag);
  EXPECT_EQ(1, AnsiEnabled());
  EXPECT_EQ("Boston, MA ", CallerCity);
  EXPECT_EQ("30", SecurityText);
  EXPECT_EQ("45", MinutesLeftText);
  EXPECT_EQ("John Mcdonald, jr.", CallerName());
  EXPECT_EQ("Sam", SysopFirstName());
}

TEST_F(DropFilesTest, DorinfoSpeedAndGraphicsAsWritten) {
  DropFileDir = dir_;
  // LF line ends are read as well.
  std::string lf;
  for (char c : Dorinfo("COM0", "2400 BAUD,N,8,1", "3")) {
    if (c != '\r') lf.push_back(c);
  }
  WriteText("DORINFO1.DEF", lf);
  ReadDorinfo();
  EXPECT_EQ("2400 BAUD", BaudText);
  EXPECT_EQ("3", GraphicsFlag);
  EXPECT_EQ(0, AnsiEnabled());
  EXPECT_EQ(-1, PortNumber);
  EXPECT_EQ(1, IsLocal());
}

TEST_F(DropFilesTest, DorinfoMissingEmptyOrShortEndsTheProgram) {
  DropFileDir = dir_;
  EXPECT_EXIT(ReadDorinfo(), testing::ExitedWithCode(ExitStartFailed),
              "Could not find Dorinfo1.def.  Exiting back to BBS!");
  WriteText("DORINFO1.DEF", "");
  EXPECT_EXIT(ReadDorinfo(), testing::ExitedWithCode(ExitStartFailed),
              "Could not find Dorinfo1.def");
  EXPECT_FALSE(std::filesystem::exists("DORINFO1.DEF"));
  WriteText("DORINFO1.DEF", "BBS\r\nSAM\r\nSYSOP\r\nCOM1\r\n");
  EXPECT_EXIT(ReadDorinfo(), testing::ExitedWithCode(ExitStartFailed),
              "Dorinfo1.def is incomplete");
}

TEST_F(DropFilesTest, PortTable) {
  struct Row {
    std::string text;
    int port;
  } rows[] = {{"COM0", -1}, {"COM1", 0}, {"COM2", 1},  {"COM3", 2}, {"COM4", 3},
              {"COM5", 7},  {"com1", 7}, {"COM1:", 7}, {"", 7}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    PortNumber = 7;
    SetPortFromText(r.text);
    EXPECT_EQ(r.port, PortNumber);
  }
}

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

TEST_F(DropFilesTest, FileHasData) {
  int flag = 0;
  FileHasData("missing", &flag);
  EXPECT_EQ(0, flag);
  EXPECT_FALSE(std::filesystem::exists("missing"));
  WriteText("empty", "");
  FileHasData("empty", &flag);
  EXPECT_EQ(0, flag);
  EXPECT_FALSE(std::filesystem::exists("empty"));
  WriteText("one", "x");
  std::filesystem::permissions("one", std::filesystem::perms::owner_read);
  FileHasData("one", &flag);
  EXPECT_EQ(1, flag);
  flag = 5;
  FileHasData("", &flag);
  EXPECT_EQ(5, flag);
  std::filesystem::create_directory("adir");
  flag = 0;
  FileHasData("adir", &flag);
  EXPECT_EQ(0, flag);
  // A link to an empty file is no data, and stays a link.
  WriteText("adir/shared", "");
  std::filesystem::create_symlink("adir/shared", "link");
  FileHasData("link", &flag);
  EXPECT_EQ(0, flag);
  EXPECT_TRUE(std::filesystem::is_symlink("link"));
  EXPECT_TRUE(std::filesystem::exists("adir/shared"));
}

TEST_F(DropFilesTest, ConfigLinesTakenWholeAndSixNeeded) {
  WriteText("door.cfg", " /drop dir \r\n My BBS \r\n\r\nSam Sysop\r\n\r\nDORINFO\r\n");
  std::string err;
  ASSERT_TRUE(ReadDoorConfig("door.cfg", &err)) << err;
  EXPECT_EQ(" /drop dir ", DropFileDir);
  EXPECT_EQ(" My BBS ", BbsName());
  WriteText("short.cfg", "a\nb\nc\nd\ne\n");
  EXPECT_FALSE(ReadDoorConfig("short.cfg", &err));
  EXPECT_NE(std::string::npos, err.find("short.cfg"));
}

TEST_F(DropFilesTest, NamesAndBbsNameKeepNoControlCodes) {
  // Every code 0-31 and 127 goes, CP437 letters above 127 stay. (Ctrl-Z
  // ends a DOS text file, CR and LF end its lines.)
  std::string controls;
  for (int c = 0; c < 32; ++c) {
    if (c != '\n' && c != '\r' && c != 26) controls.push_back(static_cast<char>(c));
  }
  controls.push_back('\x7f');
  WriteText("swapola.cfg", "dir\r\nNim" + controls + "bulon\r\n\r\nSam Sysop\r\n\r\n\r\n");
  std::string err;
  ASSERT_TRUE(ReadDoorConfig("swapola.cfg", &err)) << err;
  EXPECT_EQ("Nimbulon", BbsName());
  DropFileDir = dir_;
  WriteText("DORINFO1.DEF",
            "BBS\r\nS\x1b[2JAM\r\nSY\x07SOP\r\nCOM1\r\n2400 BAUD,N,8,1\r\n0\r\n"
            "J\x1b]0;x\x07OHN\r\nSM\x9bITH\x1b\r\nBoston\r\n1\r\n30\r\n60\r\n");
  ReadDorinfo();
  EXPECT_EQ("S[2jam", SysopFirstName());
  EXPECT_EQ("SYSOP", SysopLastText);
  EXPECT_EQ("J]0;xohn Sm\x9bith", CallerName());
}

}  // namespace
