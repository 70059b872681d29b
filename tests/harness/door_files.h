#pragma once
// The files the tests give the door: its configuration, the drop files of a
// visit, and ads and messages built field by field.

#include <cstddef>
#include <string>
#include <vector>

/// The visit a door run is set up for.
struct Visit {
  std::string callerFirst = "JOHN";
  std::string callerLast = "SMITH";
  std::string comPort = "COM1";  ///< "COM0" is a local visit
  std::string baud = "2400 BAUD,N,8,1";
  std::string graphics = "1";  ///< "1" ANSI
  std::string minutes = "60";
  std::string bbsName = "Nimbulon BBS";
  std::string sysopName = "Sam Sysop";
  std::string city = "Boston, MA";
  std::string security = "100";
};
/// Writes swapola.cfg and DORINFO1.DEF for `v` into directory `dir`.
void WriteDoorSetup(const std::string& dir, const Visit& v);

/// The eleven lines of a DOOR32.SYS for Jane Doe (comm type, handle, minutes
/// left and emulation as given), CR LF ended.
std::string Door32Bytes(const std::string& commType, const std::string& handle,
                        const std::string& minutes = "45", const std::string& emulation = "1");
/// The 31 lines of a DOOR.SYS for Jane Doe on COM1 with ANSI, 45 minutes
/// left, CR LF ended.
std::string DoorSysBytes();

/// `text` cut or padded with blanks to `width`, as a record field holds it.
std::string Field(const std::string& text, size_t width);
/// The 367 bytes of an ad, built field by field (missing lines blank).
std::string ItemBytes(const std::string& by, const std::string& date, const std::string& name,
                      const std::vector<std::string>& lines = {});
/// Ad `n` of a board of numbered ads: "Item number N", entered by `by` on
/// 01-15-1991, its first line "Line one of item N".
std::string NumberedItem(int n, const std::string& by = "John Smith");
/// Ads 1 to `count` of that board, all entered by `by`.
std::string NumberedItems(int count, const std::string& by = "John Smith");
/// The 830 bytes of a message, built field by field (missing lines blank).
std::string MessageBytes(const std::string& date, const std::string& from, const std::string& to,
                         const std::string& subject, const std::vector<std::string>& lines = {});
