#include "platform/log.h"

#include <syslog.h>

namespace {

bool Opened = false;

void Write(int priority, const std::string& text) {
  if (!Opened) LogOpen("swapola");
  // Never as the format: a name from a drop file may hold a percent sign.
  syslog(priority, "%s", text.c_str());
}

}  // namespace

void LogOpen(const char* ident) {
  // The ident is kept by pointer: only string literals are passed.
  openlog(ident, LOG_PID, LOG_USER);
  Opened = true;
}

void LogInfo(const std::string& text) { Write(LOG_INFO, text); }

void LogError(const std::string& text) { Write(LOG_ERR, text); }
