#pragma once
// Drop files and the caller's visit values: the configuration values the door
// layer needs, the DOOR.SYS converter, the DORINFO1.DEF reader, the file test.

#include <string>

// Visit values, owned by this unit; others only read them.
extern std::string DropFileDir;      ///< configuration line 1
extern std::string BbsNameText;      ///< configuration line 2
extern std::string SysopFirstText;   ///< DORINFO1.DEF item 2, as read
extern std::string SysopLastText;    ///< item 3, as read
extern std::string ComPortText;      ///< item 4
extern std::string BaudText;         ///< item 5; "     Local" for "0 BAUD"
extern std::string CallerFirstText;  ///< item 10, as read
extern std::string CallerLastText;   ///< item 11, as read
extern std::string CallerCity;       ///< line 9, whole
extern std::string GraphicsFlag;     ///< item 14; "2" stored as "1"
extern std::string SecurityText;     ///< item 15
extern std::string MinutesLeftText;  ///< item 16; re-based at midnight by the time keeping

/// Back to program start: every visit value empty.
void ResetDropFiles();
/// Clears the local screen and reads lines 1 and 2 of the configuration file
/// into DropFileDir and BbsNameText. False with `err` when it has fewer lines.
bool ReadDoorConfig(const std::string& configPath, std::string* err);
/// Writes DORINFO1.DEF from DOOR.SYS in `dropDir`. False with `err` when
/// DOOR.SYS is missing or has fewer than 31 lines, or the write fails.
bool ConvertDoorSys(const std::string& dropDir, const std::string& sysopFirst,
                    const std::string& sysopLast, const std::string& bbsName, std::string* err);
/// Reads DORINFO1.DEF from DropFileDir and sets the visit values and
/// PortNumber; ends the program with its notice when the file is missing,
/// empty or short.
void ReadDorinfo();
/// The door's file test: a missing file is created and deleted again, an empty
/// one deleted (a link to an empty file is kept); sets *flag to 1 only for a
/// file of at least one byte. An empty path leaves the flag untouched.
void FileHasData(const std::string& path, int* flag);

/// Names as the door shows them: first character kept, the rest A-Z lowered.
std::string CallerFirstName();
std::string CallerLastName();
std::string SysopFirstName();
/// CallerFirstName + " " + CallerLastName.
std::string CallerName();
/// The configured BBS name.
std::string BbsName();
/// The name casing rule ("JOHN" -> "John", "VAN DER BERG" -> "Van der berg").
std::string NameCase(const std::string& name);
