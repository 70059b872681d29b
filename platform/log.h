#pragma once
// The SysOp's record of visits and failures: the system log. Real (log.cc,
// syslog) or fake (fake/fake_log.cc, kept in memory for tests).

#include <string>

/// Names the program in every line that follows ("swapola", "swsysop").
void LogOpen(const char* ident);
/// One line of the program's ordinary course (a visit begins or ends, a purge).
void LogInfo(const std::string& text);
/// One line about a failure the program ends on or reports.
void LogError(const std::string& text);
