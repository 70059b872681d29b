#pragma once
// The SysOp's record of visits and failures: the system log, and a file of the
// SysOp's choice beside it. Real (log.cc, syslog) or fake (fake/fake_log.cc,
// kept in memory for tests).

#include <string>

/// Names the program in every line that follows ("swapola", "swsysop").
void LogOpen(const char* ident);
/// One line of the program's ordinary course (a visit begins or ends, a purge).
void LogInfo(const std::string& text);
/// One line about a failure the program ends on or reports.
void LogError(const std::string& text);
/// From now on every line also goes to the end of the file `path` ("" for
/// none), with the local time and the node, control codes removed. False with
/// `err` ("path: reason") when it cannot be written; the system log goes on,
/// and the file is tried again at the next line.
bool LogToFile(const std::string& path, std::string* err);
/// The node the file's lines name (the door's -n).
void LogSetNode(int node);
