#include "platform/log.h"

#include <fcntl.h>
#include <syslog.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

bool Opened = false;
const char* Ident = "swapola";
std::string FilePath;
int Node = 1;
bool FileFailing = false;  // the last write to the file failed, and syslog was told

// One line of the file: "YYYY-MM-DD HH:MM:SS node N ident[pid]: text". The
// text keeps no control code (C0, DEL, C1): a caller's name in it cannot act
// on the terminal the SysOp reads the file in.
std::string FileLine(const std::string& text) {
  time_t now = time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  char stamp[32];
  strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  std::string line = std::string(stamp) + " node " + std::to_string(Node) + " " + Ident + "[" +
                     std::to_string(getpid()) + "]: ";
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 32 && u != 127 && (u < 128 || u > 159)) line.push_back(c);
  }
  return line + "\n";
}

// Appends one whole line in one write, so that nodes sharing the file never
// mix their lines. Opened for each line: a file moved away by log rotation is
// made again, and no shell of the SysOp's inherits it.
bool AppendLine(const std::string& path, const std::string& line, std::string* err) {
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) {
    *err = path + ": " + std::strerror(errno);
    return false;
  }
  ssize_t n = 0;
  do {
    n = write(fd, line.data(), line.size());
  } while (n < 0 && errno == EINTR);
  bool ok = n == static_cast<ssize_t>(line.size());
  std::string reason = n < 0 ? std::strerror(errno) : "line cut short";
  if (close(fd) != 0 && ok) {
    ok = false;
    reason = std::strerror(errno);
  }
  if (!ok) *err = path + ": " + reason;
  return ok;
}

void Write(int priority, const std::string& text) {
  if (!Opened) LogOpen("swapola");
  // Never as the format: a name from a drop file may hold a percent sign.
  syslog(priority, "%s", text.c_str());
  if (FilePath.empty()) return;
  std::string err;
  if (AppendLine(FilePath, FileLine(text), &err)) {
    FileFailing = false;
  } else if (!FileFailing) {
    // Told once until it works again: a full disk must not double every line.
    FileFailing = true;
    syslog(LOG_ERR, "log file %s", err.c_str());
  }
}

}  // namespace

void LogOpen(const char* ident) {
  // The ident is kept by pointer: only string literals are passed.
  openlog(ident, LOG_PID, LOG_USER);
  Ident = ident;
  Opened = true;
}

void LogInfo(const std::string& text) { Write(LOG_INFO, text); }

void LogError(const std::string& text) { Write(LOG_ERR, text); }

bool LogToFile(const std::string& path, std::string* err) {
  FilePath = path;
  FileFailing = false;
  if (path.empty()) return true;
  // Tried now, so that the SysOp hears at the start that the file is no good.
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) {
    *err = path + ": " + std::strerror(errno);
    FileFailing = true;
    return false;
  }
  close(fd);
  return true;
}

void LogSetNode(int node) { Node = node; }
