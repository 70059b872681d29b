#include "platform/log.h"

#include <syslog.h>

#include "platform/utf8.h"

namespace {

bool Opened = false;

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
  syslog(priority, "%s", Printable(text).c_str());
}

}  // namespace

void LogOpen(const char* ident) {
  // The ident is kept by pointer: only string literals are passed.
  openlog(ident, LOG_PID, LOG_USER);
  Opened = true;
}

void LogInfo(const std::string& text) { Write(LOG_INFO, text); }

void LogError(const std::string& text) { Write(LOG_ERR, text); }
