// Compact output (FOSSIL_OUTPUT=compact): the caller sees at every wait what
// the door's own bytes would have shown, cell for cell, colour for colour and
// the cursor where it stands, on a CP437 line, a UTF-8 one and a telnet one;
// typed keys still show at once; auto chooses by the drop file's speed.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/harness/harness.h"
#include "tests/harness/typical_visit.h"

namespace {

const std::vector<std::string> Clock = FakeTimeEnv("@1991-01-15 12:00:00 x10");

// The caller's data bytes of a telnet line: commands taken out, 255 undoubled.
// States: 0 data, 1 after IAC, 2 an option byte to skip, 3 in a
// subnegotiation, 4 after an IAC in it.
struct TelnetData {
  int state = 0;
  std::string Take(const std::string& wire) {
    std::string data;
    for (unsigned char c : wire) {
      switch (state) {
        case 0:
          if (c == 255) {
            state = 1;
          } else {
            data += static_cast<char>(c);
          }
          break;
        case 1:
          state = c == 255 ? 0 : c >= 251 ? 2 : c == 250 ? 3 : 0;
          if (c == 255) data += static_cast<char>(c);
          break;
        case 2:
          state = 0;
          break;
        case 3:
          if (c == 255) state = 4;
          break;
        default:
          state = c == 240 ? 0 : 3;
          break;
      }
    }
    return data;
  }
};

// One door run and the caller's terminal, fed with what reaches it.
struct DoorRun {
  TempDir dir;
  Program door;
  Emulator shown;
  bool telnet = false;
  TelnetData tn;
  size_t fed = 0;

  void Feed() {
    std::string wire = door.callerBytes.substr(fed);
    fed = door.callerBytes.size();
    EmulatorFeed(&shown, telnet ? tn.Take(wire) : wire);
  }
  // Pumps until the caller's terminal shows `text`; false after `ms`.
  bool Shows(const std::string& text, int ms = 5000) {
    for (long long deadline = NowMs() + ms; NowMs() < deadline; Pump(&door, 20)) {
      Feed();
      if (EmulatorText(shown).find(text) != std::string::npos) return true;
    }
    return false;
  }
};

// Pumps both runs until neither has sent anything for a while.
void Settle(DoorRun* a, DoorRun* b) {
  long long quietSince = NowMs(), deadline = NowMs() + 15000;
  while (NowMs() - quietSince < 200 && NowMs() < deadline) {
    size_t before = a->door.callerBytes.size() + b->door.callerBytes.size();
    Pump(&a->door, 10);
    Pump(&b->door, 10);
    if (a->door.callerBytes.size() + b->door.callerBytes.size() != before) quietSince = NowMs();
  }
  a->Feed();
  b->Feed();
}

// What the caller sees: each cell's character and colours (of a blank only
// its background), and the cursor.
std::string Look(const Emulator& e) {
  std::string look;
  for (int r = 1; r <= 25; ++r) {
    std::string text = EmulatorRow(e, r);
    int col = 1;
    for (size_t i = 0; i < text.size(); ++col) {
      size_t n = 1;
      while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
      std::string ch = text.substr(i, n);
      i += n;
      int fg = 0, bg = 0;
      EmulatorCellColor(e, r, col, &fg, &bg);
      look += ch;
      look += ch == " " ? "[" + std::to_string(bg) + "]"
                        : "[" + std::to_string(fg) + "/" + std::to_string(bg) +
                              (EmulatorCellBlinks(e, r, col) ? "b]" : "]");
    }
    look += '\n';
  }
  int row = 0, col = 0;
  EmulatorCursor(e, &row, &col);
  return look + "cursor " + std::to_string(row) + "," + std::to_string(col);
}

// Where two looks first part.
std::string FirstDifference(const std::string& a, const std::string& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  size_t line = std::count(a.begin(), a.begin() + static_cast<long>(i), '\n') + 1;
  return "row " + std::to_string(line) + ": " + a.substr(i, 40) + " | " + b.substr(i, 40);
}

class CompactOutput : public testing::Test {
 protected:
  DoorRun exact, compact;

  void TearDown() override {
    for (DoorRun* r : {&exact, &compact}) {
      Pump(&r->door, 0);
      Stop(&r->door);
      EmulatorClose(&r->shown);
      EXPECT_EQ("", SanitizerReport(r->door));
      TempDirRemove(&r->dir);
    }
  }

  void Start(DoorRun* r, const std::string& output, const std::vector<std::string>& env, bool utf8,
             bool telnet, const Visit& visit = Visit{},
             const std::vector<std::string>& clock = Clock) {
    TempDirMake(&r->dir);
    WriteDoorSetup(r->dir.path, visit);
    WriteTypicalVisitData(r->dir.path);
    r->telnet = telnet;
    EmulatorOpen(&r->shown, !utf8);
    StartDoor(&r->door, r->dir.path, Plus(Plus(clock, env), {"FOSSIL_OUTPUT=" + output}));
  }

  // The screens of both runs, compared; a screen still changing in either
  // (a notice's pause) gets a while more.
  void ExpectSameScreen(const std::string& where) {
    std::string a, b;
    for (int round = 0; round < 10; ++round) {
      Settle(&exact, &compact);
      a = Look(exact.shown);
      b = Look(compact.shown);
      if (a == b) return;
    }
    ADD_FAILURE() << where << ": " << FirstDifference(a, b) << "\nexact:\n"
                  << EmulatorText(exact.shown) << "\ncompact:\n"
                  << EmulatorText(compact.shown);
  }

  // The visit in both runs, key by key, `steps` ending with the one that
  // quits.
  void RunVisit(const std::vector<std::string>& env, bool utf8, bool telnet,
                const std::vector<VisitStep>& steps = TypicalVisit()) {
    Start(&exact, "exact", env, utf8, telnet);
    Start(&compact, "compact", env, utf8, telnet);
    for (const VisitStep& s : steps) {
      for (size_t i = 0; i < s.keys.size(); ++i) {
        for (DoorRun* r : {&exact, &compact}) SendCaller(&r->door, s.keys.substr(i, 1));
        ExpectSameScreen(s.name + ", after " + testing::PrintToString(s.keys.substr(0, i + 1)));
      }
      if (s.keys.empty()) ExpectSameScreen(s.name);
      if (!s.shows.empty()) {
        ASSERT_TRUE(compact.Shows(s.shows)) << s.name << "\n" << EmulatorText(compact.shown);
        ExpectSameScreen(s.name + ", showing " + s.shows);
      }
      if (HasFailure()) return;
    }
    // Quit: the closing screen, then the return notice.
    for (DoorRun* r : {&exact, &compact}) {
      ASSERT_TRUE(WaitExit(&r->door));
      EXPECT_EQ(0, r->door.exitStatus);
      r->Feed();
    }
    EXPECT_EQ(Look(exact.shown), Look(compact.shown)) << "the return notice";
    // Less than half the bytes for the same pictures.
    EXPECT_LT(compact.door.callerBytes.size() * 2, exact.door.callerBytes.size());
  }
};

TEST_F(CompactOutput, TheVisitShowsTheSameScreens) { RunVisit({}, false, false); }

TEST_F(CompactOutput, TheVisitShowsTheSameScreensToAUtf8Caller) {
  RunVisit({"FOSSIL_CHARSET=utf-8"}, true, false);
}

TEST_F(CompactOutput, TheVisitShowsTheSameScreensOnATelnetLine) {
  RunVisit({"FOSSIL_TELNET=1"}, false, true);
}

// The door's other screens: a message deleted, an ad posted and erased, a
// search's matches, browse from the last ad back, a message listed and saved.
TEST_F(CompactOutput, TheOtherScreensShowTheSame) {
  RunVisit({}, false, false,
           {
               {"introduction", "", PressEnter},
               {"mailbox", "\r", "(Y/n)? "},
               {"message deleted", "y\r", MenuFooter},
               {"posting form", "p", "Name of Item [58]: "},
               {"item name", "Lamp\r", " 1: "},
               {"description", "Old\r\r\r\r", "Is this what you want saved (Y/n)? "},
               {"saved", "y", MenuFooter},
               {"erase listing", "e", "Press any key to view the next page;"},
               {"erase listing, page 2", " ", "Press any key to view the next page;"},
               {"erase listing, page 3", " ", "46. Lamp"},
               {"erase question", "46\r", "(y/N)? "},
               {"erased", "y\r", MenuFooter},
               {"search menu", "s", "Please enter the field you wish to search by:"},
               {"item name search", "i", "Enter the string to search for in the Item Names."},
               {"first match", "bike\r", "Do you wish to keep searching (Y/n)? "},
               {"next match", "y", "Item 2 mountain bike"},
               {"search menu again", "n", "Please enter the field you wish to search by:"},
               {"main menu", "q", MenuFooter},
               {"browse: where to start", "b", "(Max = 45)"},
               {"the last ad", "45\r", "[B]ack,  [N]ext,  [Q]uit: "},
               {"the one before", "b", "Item 44 "},
               {"main menu again", "q", MenuFooter},
               {"message editor", "l", "  To: "},
               {"addressee and subject", "Jo\rLamp\r", "   1: "},
               {"two lines", "Ok?\rTom\r", "   3: "},
               {"its menu", "\r", "[S]ave : "},
               {"the message listed", "l", ""},
               {"saved", "s", MenuFooter},
               {"closing screen", "q", ""},
           });
}

// The bytes of the main menu drawn again after the posting form, with the
// drop file's line 5 `baud` and FOSSIL_OUTPUT `output`.
size_t MenuAgainBytes(const std::string& output, const std::string& baud) {
  TempDir dir;
  TempDirMake(&dir);
  Visit visit;
  visit.baud = baud;
  WriteDoorSetup(dir.path, visit);
  Program door;
  StartDoor(&door, dir.path, Plus(Clock, {"FOSSIL_OUTPUT=" + output}));
  size_t bytes = 0;
  if (WaitCaller(&door, PressEnter)) {
    SendCaller(&door, "\r");
    WaitCaller(&door, MenuFooter);
    SendCaller(&door, "p");
    WaitCaller(&door, "Name of Item [58]: ");
    PumpUntilQuiet(&door, 200);
    size_t before = door.callerBytes.size();
    SendCaller(&door, "\r");
    WaitCaller(&door, MenuFooter);
    PumpUntilQuiet(&door, 200);
    bytes = door.callerBytes.size() - before;
    SendCaller(&door, "q");
    WaitExit(&door);
  }
  EXPECT_EQ(0, door.exitStatus);
  EXPECT_EQ("", SanitizerReport(door));
  Stop(&door);
  TempDirRemove(&dir);
  return bytes;
}

TEST(CompactOutputAuto, ChosenBelow19200Bps) {
  size_t exact = MenuAgainBytes("exact", "2400 BAUD,N,8,1");
  ASSERT_GT(exact, 1000u);
  struct Row {
    const char* output;
    const char* baud;
    bool compact;
  } rows[] = {
      {"auto", "2400 BAUD,N,8,1", true},     {"auto", "9600 BAUD,N,8,1", true},
      {"AUTO", "14400 BAUD,N,8,1", true},    {"auto", "19200 BAUD,N,8,1", false},
      {"auto", "38400 BAUD,N,8,1", false},   {"auto", "0 BAUD,N,8,1", false},
      {"compact", "38400 BAUD,N,8,1", true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.output) + " " + r.baud);
    size_t bytes = MenuAgainBytes(r.output, r.baud);
    if (r.compact) {
      EXPECT_LT(bytes * 2, exact);
    } else {
      EXPECT_EQ(exact, bytes);
    }
  }
}

// The two-minute warning puts the cursor back with ESC[u, which terminals
// take differently: it goes as it came, and so does what follows until the
// next clear in known colours.
TEST_F(CompactOutput, TheTimeWarningAndTheEndOfTimeShowAsTheyDoExactly) {
  Visit visit;
  visit.minutes = "3";
  const std::vector<std::string> fast = FakeTimeEnv("@2025-03-02 10:00:00 x20");
  Start(&exact, "exact", {}, false, false, visit, fast);
  Start(&compact, "compact", {}, false, false, visit, fast);
  struct {
    std::string keys, shows;
  } steps[] = {
      {"\r", "(Y/n)? "},
      {"n\r", "WARNING: You only have 2 minutes remaining!"},
      {"p", "Name of Item [58]: "},
      {"\r", MenuFooter},
      {"", "Returning to Nimbulon BBS"},
  };
  ASSERT_TRUE(compact.Shows(PressEnter));
  for (const auto& s : steps) {
    for (DoorRun* r : {&exact, &compact}) SendCaller(&r->door, s.keys);
    for (DoorRun* r : {&exact, &compact}) {
      ASSERT_TRUE(r->Shows(s.shows, 15000)) << s.shows << "\n" << EmulatorText(r->shown);
    }
    ExpectSameScreen(s.shows);
  }
  for (DoorRun* r : {&exact, &compact}) {
    ASSERT_TRUE(WaitExit(&r->door));
    r->Feed();
  }
  EXPECT_EQ(Look(exact.shown), Look(compact.shown));
}

TEST_F(CompactOutput, ATypedKeyShowsAtOnceAsOneCell) {
  Start(&compact, "compact", {}, false, false);
  ASSERT_TRUE(compact.Shows(PressEnter));
  SendCaller(&compact.door, "\r");
  ASSERT_TRUE(compact.Shows("(Y/n)? "));
  SendCaller(&compact.door, "n\r");
  ASSERT_TRUE(compact.Shows(MenuFooter));
  SendCaller(&compact.door, "p");
  ASSERT_TRUE(compact.Shows("Name of Item [58]: "));
  PumpUntilQuiet(&compact.door, 200);
  int row = 0, col = 0;
  EmulatorCursor(compact.shown, &row, &col);
  std::string typed;
  for (char key : std::string("Red bike")) {
    size_t before = compact.door.callerBytes.size();
    typed += key;
    int want = col + static_cast<int>(typed.size());
    SendCaller(&compact.door, std::string(1, key));
    // At once: no later screen brings it, and only the key comes (the
    // first with its colour).
    int r = 0, c = 0;
    for (long long deadline = NowMs() + 2000; NowMs() < deadline && c != want;) {
      Pump(&compact.door, 10);
      compact.Feed();
      EmulatorCursor(compact.shown, &r, &c);
    }
    EXPECT_EQ(want, c);
    EXPECT_NE(std::string::npos,
              EmulatorRow(compact.shown, row).find("Name of Item [58]: " + typed));
    std::string sent = compact.door.callerBytes.substr(before);
    if (typed.size() == 1) {
      EXPECT_EQ(key, sent.back());
      EXPECT_LE(sent.size(), 8u) << testing::PrintToString(sent);
    } else {
      EXPECT_EQ(std::string(1, key), sent);
    }
  }
}

}  // namespace
