// Data files holding escape sequences and other control bytes (damaged, or
// written by another program): every screen of the door that shows a stored
// field sends the caller none of them, on a CP437 and on a UTF-8 line, and
// the files stay as they are.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "common/records.h"
#include "tests/harness/door_fixture.h"
#include "tests/harness/harness.h"

namespace {

const std::vector<std::string> Clock = FakeTimeEnv("@1991-01-15 12:00:00 x10");

// The door's own sequences: ESC [ digits and semicolons, then one of the
// finals it sends. Anything else that starts with ESC came from a file.
std::string ForeignControl(const std::string& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == 27) {
      size_t j = i + 1;
      if (j >= bytes.size() || bytes[j] != '[') return bytes.substr(i, 12);
      ++j;
      while (j < bytes.size() && (isdigit(static_cast<unsigned char>(bytes[j])) || bytes[j] == ';'))
        ++j;
      if (j >= bytes.size() || std::string("mHJKsu").find(bytes[j]) == std::string::npos) {
        return bytes.substr(i, 12);
      }
      i = j;
    } else if ((c < 32 && c != '\r' && c != '\n') || c == 127) {
      return bytes.substr(i > 8 ? i - 8 : 0, 16);
    }
  }
  return "";
}

// A code point of the C1 controls (U+0080 to U+009F) in UTF-8 output.
bool HasC1(const std::string& utf8) {
  for (size_t i = 0; i + 1 < utf8.size(); ++i) {
    if (utf8[i] == '\xC2' && static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
      return true;
    }
  }
  return false;
}

class StoredControls : public DoorProgramTest {};

TEST_F(StoredControls, NeverReachTheCaller) {
  const std::string items =
      ItemBytes(
          "Ann\x1b[2J\x1b"
          "c",
          "01-15\x1b[H91", "Lamp\x1b[31;5mRED\x7f\x08\x0c",
          {"one\x1b[6n", "\r\nfake line",
           "\x9b"
           "31m cents",
           "\xC2\x9B"
           "2J"}) +
      ItemBytes("John Smith", "01-15-1991", "Mine\x1b]0;PWN\x07", {"\x1bP+q\x1b\\"});
  const std::string messages =
      MessageBytes("01-14-1991", "Eve\x1b]0;PWN\x07", "John Smith", "Hi\x1b[6n",
                   {"\x1b[2J\x1b[Hcleared", std::string("\x7f\x08\x08\0", 4)});
  const struct {
    const char* name;
    std::vector<std::string> env;
  } rows[] = {
      {"CP437 line", {}},
      {"UTF-8 line", {"FOSSIL_CHARSET=utf-8"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    WriteItemFile(items);
    WriteBytes(dir.path + "/" + MessageFileName, messages);
    Start(Plus(Clock, r.env));
    ASSERT_TRUE(WaitCaller(&door, PressEnter));
    SendCaller(&door, "\r");
    // The mailbox.
    ASSERT_TRUE(WaitCaller(&door, "Do you wish to delete this message (Y/n)?"));
    SendCaller(&door, "n\r");
    ASSERT_TRUE(WaitCaller(&door, MenuFooter));
    // Browsing.
    SendCaller(&door, "b");
    ASSERT_TRUE(WaitCaller(&door, "(Max = 2): "));
    SendCaller(&door, "1\r");
    ASSERT_TRUE(WaitCaller(&door, "[B]ack,  [N]ext,  [Q]uit: "));
    if (r.env.empty()) {
      // Each control byte a blank: the box keeps its right edge.
      EXPECT_EQ(Utf8("\xBA  Name of Item: " + Field("Lamp [31;5mRED   ", 58) + "\xBA"),
                EmulatorRow(door.caller, 5).substr(0, Utf8("\xBA").size() * 2 + 74));
    }
    SendCaller(&door, "q");
    ASSERT_TRUE(WaitCaller(&door, MenuFooter));
    // The fast list.
    SendCaller(&door, "f");
    ASSERT_TRUE(WaitCaller(&door, PressEnter));
    SendCaller(&door, "\r");
    ASSERT_TRUE(WaitCaller(&door, MenuFooter));
    // A search by item name.
    SendCaller(&door, "s");
    ASSERT_TRUE(WaitCaller(&door, "Please enter the field you wish to search by:"));
    SendCaller(&door, "i");
    ASSERT_TRUE(WaitCaller(&door, "Enter the string to search for in the Item Names."));
    SendCaller(&door, "Lamp\r");
    ASSERT_TRUE(WaitCaller(&door, "Do you wish to keep searching (Y/n)? "));
    SendCaller(&door, "n");
    ASSERT_TRUE(WaitCaller(&door, "Please enter the field you wish to search by:"));
    SendCaller(&door, "q");
    ASSERT_TRUE(WaitCaller(&door, MenuFooter));
    // The erase listing of the caller's own ad.
    SendCaller(&door, "e");
    ASSERT_TRUE(WaitCaller(&door, "  2. Mine ]0;PWN "));
    SendCaller(&door, "\r");
    QuitAtMenu();

    EXPECT_EQ("", ForeignControl(door.callerBytes));
    if (!r.env.empty()) {
      EXPECT_FALSE(HasC1(door.callerBytes));
    }
    EXPECT_EQ(std::string::npos, door.callerBytes.find("\x1b[Hcleared"));
    EXPECT_EQ(items, ItemFileBytes());
    EXPECT_EQ(messages, ReadBytes(dir.path + "/" + MessageFileName));
  }
}

}  // namespace
