/*
 * Puts the severity before each text and appends it to one shared vector; the open, file and node
 * calls do nothing.
 */
#include "platform/fake/fake_log.h"

#include "platform/log.h"

std::vector<std::string> FakeLogLines;

void FakeLogReset() { FakeLogLines.clear(); }

void LogOpen(const char*) {}

void LogInfo(const std::string& text) { FakeLogLines.push_back("info: " + text); }

void LogError(const std::string& text) { FakeLogLines.push_back("error: " + text); }

bool LogToFile(const std::string&, std::string*) { return true; }

void LogSetNode(int) {}
