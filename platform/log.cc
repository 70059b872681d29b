#include "platform/log.h"

#include <syslog.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/dos.h"
#include "platform/utf8.h"

namespace {

bool Opened = false;
const char* Ident = "swapola";
std::string FilePath;
int Node = 1;
bool FileFailing = false;  // the last write to the file failed, and syslog was told

// One line of the file: "YYYY-MM-DD HH:MM:SS node N ident[pid]: text", the
// text made printable already.
std::string FileLine(const std::string& text) {
  time_t now = time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  char stamp[32];
  strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  std::string line = std::string(stamp) + " node " + std::to_string(Node) + " " + Ident + "[" +
                     std::to_string(getpid()) + "]: ";
  return line + text + "\n";
}

// A new log file is for the SysOp and the group to read: it names callers.
constexpr int LogFileMode = 0640;

// Appends one whole line in one write, so that nodes sharing the file never
// mix their lines. Opened for each line: a file moved away by log rotation is
// made again, and no shell of the SysOp's inherits it. Opened as every file
// the SysOp names is: a named pipe never holds the door, and a link another
// user planted is not followed.
bool AppendLine(const std::string& path, const std::string& line, std::string* err) {
  int fd = DosOpenAppend(path, LogFileMode, err);
  if (fd < 0) return false;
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

// The length of the well-formed UTF-8 character at `at`; 0 when none starts there.
size_t Utf8CharAt(const std::string& text, size_t at, char32_t* u) {
  size_t length = Utf8LeadLength(static_cast<unsigned char>(text[at]));
  if (length == 0 || at + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return 0;
  }
  return Utf8CodePoint(text.data() + at, length, u) ? length : 0;
}

// A log line keeps no control code a terminal showing the log would obey: C0,
// DEL and C1, as bytes 128-159 (an 8-bit terminal's CSI and the like; in a
// caller's name they are CP437 letters, for the screen only) or as UTF-8.
// Other UTF-8 (a path) and other bytes stay as they are.
std::string Printable(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    char32_t u = 0;
    size_t length = c >= 0x80 ? Utf8CharAt(text, i, &u) : 0;
    if (length > 0) {
      if (u > 0x9F) out.append(text, i, length);
      i += length - 1;
    } else if ((c >= 32 && c < 127) || c > 159) {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

void Write(int priority, const std::string& text) {
  if (!Opened) LogOpen("swapola");
  // Never as the format: a name from a drop file may hold a percent sign.
  std::string printable = Printable(text);
  syslog(priority, "%s", printable.c_str());
  if (FilePath.empty()) return;
  std::string err;
  if (AppendLine(FilePath, FileLine(printable), &err)) {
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
  int fd = DosOpenAppend(path, LogFileMode, err);
  if (fd < 0) {
    FileFailing = true;
    return false;
  }
  close(fd);
  return true;
}

void LogSetNode(int node) { Node = node; }
