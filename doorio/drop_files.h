#pragma once
// Drop files and the caller's visit values: the configuration values the door
// layer needs, the DOOR.SYS and DOOR32.SYS converters, the DORINFO1.DEF reader
// (DORINFO<N>.DEF for node N), the file test.

#include <string>
#include <vector>

/// The visit values (owned by this unit; others only read them, but for the
/// time keeping, which re-bases MinutesLeftText at midnight).
struct VisitValues {
  std::string DropFileDir;      ///< configuration line 1, or the door's -d
  int Node = 1;                 ///< the door's -n: DORINFO<Node>.DEF is read
  std::string DorinfoFile;      ///< the DORINFO file the BBS named (--drop-file); "" for Node's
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
/// into DropFileDir and BbsNameText, and its first six lines into `lines` when
/// given (none when the file cannot be read). False with `err` when it cannot
/// be read, is longer than a configuration file ever is (64 KiB) or has fewer
/// than six lines.
bool ReadDoorConfig(const std::string& configPath, std::string* err,
                    std::vector<std::string>* lines = nullptr);
/// A full name split at its first blank, blanks at the ends of either part
/// dropped ("Sam Q Sysop" -> "Sam", "Q Sysop"), as the reader takes them
/// back; a name of one word is a first name alone.
void SplitName(const std::string& name, std::string* first, std::string* last);
/// Whose name the caller is where a drop file holds two (the door's --name):
/// the real name (DOOR32.SYS line 6, DOOR.SYS line 10) or the handle
/// (DOOR32.SYS line 7, DOOR.SYS line 36). Where the one chosen is empty, or
/// a DOOR.SYS has no line 36, the other stands in. DORINFO1.DEF has one name.
enum class CallerNames { Real, Handle };
/// "DORINFO1.DEF" for node 1, "DORINFO2.DEF" for node 2 ...
std::string DorinfoName(int node);
/// The name DOS hosts give node `node`'s file where the number has no one
/// digit: "DORINFO0.DEF" for node 10, "DORINFOA.DEF" to "DORINFOZ.DEF" for
/// nodes 11 to 36; DorinfoName for every other node.
std::string DorinfoDosName(int node);
/// The kinds of drop file the door reads.
enum class DropFileType { Dorinfo, DoorSys, Door32 };
/// The kind a drop file's name tells, in any letter case: DOOR32.SYS,
/// DOOR.SYS, DORINFO*.DEF. False for any other name.
bool DropFileTypeOfName(const std::string& name, DropFileType* type);
/// The node a DORINFO file's name tells ("DORINFO3.DEF" 3, "DORINFO0.DEF" 10,
/// "DORINFOb.DEF" 12, "DORINFO17.DEF" 17); 1 when it tells none.
int DorinfoNodeOfName(const std::string& name);
/// Writes DORINFO<node>.DEF from DOOR.SYS in `dropDir`, the caller named as
/// `names` says. False with `err` when DOOR.SYS is missing, cannot be read
/// (as every drop file: no plain file, a link another user made, longer than
/// 64 KiB) or has fewer than 31 lines, or the write fails.
bool ConvertDoorSys(const std::string& dropDir, int node, const std::string& sysopFirst,
                    const std::string& sysopLast, const std::string& bbsName, CallerNames names,
                    std::string* err);
/// What DOOR32.SYS says of the caller's line.
struct Door32Line {
  int commType = 0;  ///< 0 local, 1 serial, 2 telnet
  /// The descriptor the door inherited (comm types 1 and 2); -1: the door's
  /// standard input and output, where the BBS has done the telnet part.
  int handle = -1;
  bool handleRead = false;  ///< line 2 is a handle (-1 or a descriptor number)
};
/// Writes DORINFO<node>.DEF from DOOR32.SYS in `dropDir` (found ignoring
/// letter case), the caller named as `names` says, and tells its line.
/// False with `err` when DOOR32.SYS is
/// missing, cannot be read (as DOOR.SYS), has fewer than 11 lines, names a
/// comm type other than 0, 1 or 2 or, where the SysOp set no line, a handle
/// that is neither -1 nor a descriptor number, or the write fails.
bool ConvertDoor32Sys(const std::string& dropDir, int node, const std::string& sysopFirst,
                      const std::string& sysopLast, const std::string& bbsName, CallerNames names,
                      Door32Line* line, std::string* err);
/// Reads Visit.DorinfoFile, or else DORINFO<Visit.Node>.DEF (or the node's
/// DOS name) from Visit.DropFileDir, into the visit values. A file missing or
/// empty (then deleted), unreadable or short sets nothing; why one is
/// unreadable goes into `why`, when given.
DorinfoResult ReadDorinfo(std::string* why = nullptr);
/// The door's file test, of the configuration, drop, data and scratch files:
/// true only for a file of at least one byte. A missing file stays missing;
/// an empty one is deleted, under the data files' lock and only while it is
/// still empty (a link to an empty file is kept). False for an empty path.
bool FileHasData(const std::string& path);

/// Names as the door shows them: first character kept, the rest A-Z lowered.
std::string CallerFirstName();
std::string CallerLastName();
std::string SysopFirstName();
/// CallerFirstName + " " + CallerLastName; only the one of them that is there
/// when the other is empty.
std::string CallerName();
/// CallerName as the log writes it: in single quotes, a quote inside written
/// '\'' as a shell reads it, so that a line pasted into a shell never runs
/// what a caller's name holds.
std::string CallerNameLogged();
/// The name the door greets the caller by: the first name, or the one word of
/// a caller who has no first name.
std::string CallerGreetingName();
/// The configured BBS name.
std::string BbsName();
/// The caller's line speed in bps as the drop file gives it (2400 of "2400
/// BAUD"); 0 where it gives none ("     Local", a text without a number).
long CallerBps();
/// The name casing rule ("JOHN" -> "John", "VAN DER BERG" -> "Van der berg").
std::string NameCase(const std::string& name);
