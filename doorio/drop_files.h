#pragma once
// Drop files and the caller's visit values: the configuration values the door
// layer needs, the DOOR.SYS and DOOR32.SYS converters, the DORINFO1.DEF reader
// (DORINFO<N>.DEF for node N), the file test.

#include <string>

/// The visit values (owned by this unit; others only read them, but for the
/// time keeping, which re-bases MinutesLeftText at midnight).
struct VisitValues {
  std::string DropFileDir;      ///< configuration line 1, or the door's -d
  int Node = 1;                 ///< the door's -n: DORINFO<Node>.DEF is read
  std::string BbsNameText;      ///< configuration line 2
  std::string SysopFirstText;   ///< DORINFO1.DEF item 2, as read
  std::string SysopLastText;    ///< item 3, as read
  std::string ComPortText;      ///< item 4
  std::string BaudText;         ///< item 5; "     Local" for "0 BAUD"
  std::string CallerFirstText;  ///< item 10, as read
  std::string CallerLastText;   ///< item 11, as read
  std::string CallerCity;       ///< line 9, whole
  std::string GraphicsFlag;     ///< item 14; "2" stored as "1"
  std::string SecurityText;     ///< item 15
  std::string MinutesLeftText;  ///< item 16; re-based at midnight by the time keeping
};
extern VisitValues Visit;

/// How reading DORINFO1.DEF went.
enum class DorinfoResult { Read, Missing, Unreadable, Incomplete };

/// Back to program start: every visit value empty.
void ResetDropFiles();
/// Clears the local screen and reads lines 1 and 2 of the configuration file
/// into DropFileDir and BbsNameText. False with `err` when it has fewer lines.
bool ReadDoorConfig(const std::string& configPath, std::string* err);
/// A full name split at its first blank: the first name keeps that blank
/// ("Sam Q Sysop" -> "Sam ", "Q Sysop"); a name of one word is all last name.
void SplitName(const std::string& name, std::string* first, std::string* last);
/// "DORINFO1.DEF" for node 1, "DORINFO2.DEF" for node 2 ...
std::string DorinfoName(int node);
/// Writes DORINFO<node>.DEF from DOOR.SYS in `dropDir`. False with `err` when
/// DOOR.SYS is missing or has fewer than 31 lines, or the write fails.
bool ConvertDoorSys(const std::string& dropDir, int node, const std::string& sysopFirst,
                    const std::string& sysopLast, const std::string& bbsName, std::string* err);
/// What DOOR32.SYS says of the caller's line.
struct Door32Line {
  int commType = 0;  ///< 0 local, 1 serial, 2 telnet
  int handle = -1;   ///< the descriptor the door inherited (comm types 1 and 2)
};
/// Writes DORINFO<node>.DEF from DOOR32.SYS in `dropDir` (found ignoring
/// letter case) and tells its line. False with `err` when DOOR32.SYS is
/// missing, has fewer than 11 lines, names a comm type other than 0, 1 or 2 or
/// a handle that is no descriptor number, or the write fails.
bool ConvertDoor32Sys(const std::string& dropDir, int node, const std::string& sysopFirst,
                      const std::string& sysopLast, const std::string& bbsName, Door32Line* line,
                      std::string* err);
/// Reads DORINFO<Visit.Node>.DEF from Visit.DropFileDir into the visit
/// values. A file missing or empty (then deleted), unreadable or short sets
/// nothing.
DorinfoResult ReadDorinfo();
/// The door's file test: a missing file is created and deleted again, an empty
/// one deleted (a link to an empty file is kept); sets *flag to 1 only for a
/// file of at least one byte. An empty path leaves the flag untouched.
void FileHasData(const std::string& path, int* flag);

/// Names as the door shows them: first character kept, the rest A-Z lowered.
std::string CallerFirstName();
std::string CallerLastName();
std::string SysopFirstName();
/// CallerFirstName + " " + CallerLastName; only the one of them that is there
/// when the other is empty.
std::string CallerName();
/// The name the door greets the caller by: the first name, or the one word of
/// a caller who has no first name.
std::string CallerGreetingName();
/// The configured BBS name.
std::string BbsName();
/// The name casing rule ("JOHN" -> "John", "VAN DER BERG" -> "Van der berg").
std::string NameCase(const std::string& name);
