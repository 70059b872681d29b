/*
 * Builds the input files for a door run as byte strings. Text files are put together by DosLines
 * from a list of lines, while item and message records are Field results joined without
 * separators, so a field's offset is the sum of the widths before it. Only WriteDoorSetup writes
 * to disk; the other functions hand their bytes back.
 */
#include "tests/harness/door_files.h"

#include "platform/fake/test_files.h"

void WriteDoorSetup(const std::string& dir, const Visit& v) {
  // The split is at the first blank: "Sam Sysop" gives "Sam" and "Sysop". A name without a blank
  // goes whole into the last name.
  size_t blank = v.sysopName.find(' ');
  std::string sysopFirst = blank == std::string::npos ? "" : v.sysopName.substr(0, blank);
  std::string sysopLast = blank == std::string::npos ? v.sysopName : v.sysopName.substr(blank + 1);
  WriteBytes(dir + "/swapola.cfg", DosLines({dir, v.bbsName, "", v.sysopName, "", "DORINFO"}));
  WriteBytes(dir + "/DORINFO1.DEF",
             DosLines({v.bbsName, sysopFirst, sysopLast, v.comPort, v.baud, "0", v.callerFirst,
                       v.callerLast, v.city, v.graphics, v.security, v.minutes}));
}

std::string Door32Bytes(const std::string& commType, const std::string& handle,
                        const std::string& minutes, const std::string& emulation) {
  return DosLines({commType, handle, "38400", "Test BBS 1.0", "7", "JANE DOE", "jd", "30", minutes,
                   emulation, "1"});
}

std::string DoorSysBytes() {
  // Indexes count from 0, so lines[18] is the file's 19th line; entries not set below stay as
  // empty lines.
  std::vector<std::string> lines(31, "");
  lines[0] = "COM1:";
  lines[1] = "38400";
  lines[2] = "8";
  lines[9] = "JANE DOE";
  lines[10] = "Springfield";
  lines[14] = "30";
  lines[18] = "45";
  lines[19] = "GR";
  return DosLines(lines);
}

std::string Field(const std::string& text, size_t width) {
  // substr only cuts and resize only pads. Widths count bytes.
  std::string f = text.substr(0, width);
  f.resize(width, ' ');
  return f;
}

std::string ItemBytes(const std::string& by, const std::string& date, const std::string& name,
                      const std::vector<std::string>& lines) {
  std::string r = Field(by, 35) + Field(date, 10) + Field(name, 58);
  // 103 bytes of header and 4 * 66 make 367; lines past the fourth are dropped.
  for (size_t i = 0; i < 4; ++i) r += Field(i < lines.size() ? lines[i] : "", 66);
  return r;
}

std::string NumberedItem(int n, const std::string& by) {
  return ItemBytes(by, "01-15-1991", "Item number " + std::to_string(n),
                   {"Line one of item " + std::to_string(n)});
}

std::string NumberedItems(int count, const std::string& by) {
  std::string bytes;
  for (int n = 1; n <= count; ++n) bytes += NumberedItem(n, by);
  return bytes;
}

std::string MessageBytes(const std::string& date, const std::string& from, const std::string& to,
                         const std::string& subject, const std::vector<std::string>& lines) {
  std::string r = Field(date, 10) + Field(from, 35) + Field(to, 35) + Field(subject, 50);
  // 130 + 10 * 70 = 830 bytes.
  for (size_t i = 0; i < 10; ++i) r += Field(i < lines.size() ? lines[i] : "", 70);
  return r;
}
