// Preloaded into a program under test: its system log lines go to the file
// named by SWAPOLA_TEST_LOG, one "ident: text" line each, so that a test can
// read what the SysOp would find in the log. Nothing else is changed.

#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace {

std::string Ident = "?";

void Record(const char* format, va_list args) {
  const char* path = getenv("SWAPOLA_TEST_LOG");
  if (path == nullptr) return;
  char text[4096];
  vsnprintf(text, sizeof text, format, args);
  std::string line = Ident + ": " + text + "\n";
  int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return;
  ssize_t n = write(fd, line.data(), line.size());
  (void)n;
  close(fd);
}

}  // namespace

extern "C" {

void openlog(const char* ident, int, int) { Ident = ident != nullptr ? ident : "?"; }

void closelog() {}

void vsyslog(int, const char* format, va_list args) { Record(format, args); }

void syslog(int priority, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vsyslog(priority, format, args);
  va_end(args);
}

void __vsyslog_chk(int priority, int, const char* format, va_list args) {
  vsyslog(priority, format, args);
}

void __syslog_chk(int priority, int, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vsyslog(priority, format, args);
  va_end(args);
}
}
