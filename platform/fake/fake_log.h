#pragma once
// The fake system log for unit tests: every line kept in order.

#include <string>
#include <vector>

extern std::vector<std::string> FakeLogLines;  ///< "info: text" or "error: text"

void FakeLogReset();
